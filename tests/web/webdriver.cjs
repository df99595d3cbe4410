// A small client of classic (W3C) WebDriver over HTTP, enough for the
// WebKit tests: Debian's WebKitWebDriver drives its MiniBrowser, and the
// protocol is a handful of JSON requests (node's own fetch sends them).
'use strict';
const net = require('net');
const { spawn } = require('child_process');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
    this.timeout = 60000;
  }

  async request(method, path, body, timeout = this.timeout) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method, headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      // A page that never answers fails the test instead of holding it.
      signal: AbortSignal.timeout(timeout),
    });
    const answer = await response.json();
    if (!response.ok) {
      const { error, message } = answer.value || {};
      throw new Error(`WebDriver ${method} ${path}: ${error}: ${message}`);
    }
    return answer.value;
  }

  goto(url) {
    return this.request('POST', '/url', { url });
  }

  url() {
    return this.request('GET', '/url');
  }

  back() {
    return this.request('POST', '/back', {});
  }

  refresh() {
    return this.request('POST', '/refresh', {});
  }

  // Runs `body` (a function's source or a function) in the page with
  // `args`; an async function's promise is awaited there. A script sent as
  // the page changes may never answer: it fails after ten seconds, so that
  // a caller polling the page asks again.
  evaluate(body, ...args) {
    const source = typeof body === 'function' ? `return (${body}).apply(null, arguments);` : body;
    return this.request('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];
               Promise.resolve().then(() => (function () { ${source} }).apply(null, Array.from(arguments).slice(0, -1)))
                 .then((value) => done({ value }), (error) => done({ error: String(error && error.message || error) }));`,
      args,
    }, 10000).then((result) => {
      if (result && result.error !== undefined) throw new Error('in the page: ' + result.error);
      return result && result.value;
    });
  }

  // Polls `body` until it returns a truthy value; resolves with it.
  async waitFor(body, { timeout = 30000, interval = 100, args = [] } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(body, ...args).catch(() => null);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${String(body).slice(0, 120)}`);
      await sleep(interval);
    }
  }

  // A real click of the mouse at (x, y) CSS pixels of the viewport.
  async click(x, y) {
    await this.request('POST', '/actions', {
      actions: [{
        type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', duration: 0, x: Math.round(x), y: Math.round(y), origin: 'viewport' },
          { type: 'pointerDown', button: 0 },
          { type: 'pause', duration: 80 },
          { type: 'pointerUp', button: 0 },
        ],
      }],
    });
    await this.request('DELETE', '/actions');
  }

  // The viewport as a PNG.
  async screenshot() {
    return Buffer.from(await this.request('GET', '/screenshot'), 'base64');
  }

  setWindowRect(width, height) {
    return this.request('POST', '/window/rect', { width, height, x: 0, y: 0 });
  }

  async close() {
    await this.request('DELETE', '').catch(() => {});
  }
}

// Starts `driver` on a free port and opens a session with `capabilities`;
// resolves with the session, whose quit() also ends the driver.
async function startSession(driver, capabilities) {
  const port = await freePort();
  const child = spawn(driver, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  child.stderr.on('data', (chunk) => { log += chunk; });
  const base = `http://127.0.0.1:${port}`;
  const end = Date.now() + 20000;
  for (;;) {
    try {
      const status = await (await fetch(base + '/status')).json();
      if (status.value && status.value.ready !== false) break;
    } catch (e) {
      // Not listening yet.
    }
    if (Date.now() > end || child.exitCode !== null) throw new Error(`${driver} did not start: ${log}`);
    await sleep(100);
  }
  const response = await fetch(base + '/session', {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ capabilities: { alwaysMatch: capabilities } }),
  });
  const answer = await response.json();
  if (!response.ok) {
    child.kill();
    throw new Error(`no ${driver} session: ${JSON.stringify(answer.value)}`);
  }
  const session = new Session(base, answer.value.sessionId);
  session.quit = async () => {
    await session.close();
    child.kill();
  };
  return session;
}

module.exports = { startSession, freePort, sleep };
