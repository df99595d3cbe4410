// Serves the built page on 127.0.0.1 and opens it in Debian's chromium
// through playwright-core (tests/web/package-lock.json pins its version).
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
};

// A static server of `site` on a free port of 127.0.0.1; resolves with its
// base URL and close and stop functions.
function serve(site) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(path.resolve(site), name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(path.resolve(site) + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                                'Content-Length': bytes.length, 'Cache-Control': 'no-store' });
      response.end(bytes);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      // stop() also ends open connections: the site is gone, as offline.
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close(),
                stop: () => { server.close(); server.closeAllConnections(); } });
    });
  });
}

function chromiumOnPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// Headless chromium drawing WebGL in software (SwiftShader), as a CI
// machine without a GPU has it. The sandbox needs an ordinary user.
async function launch() {
  return chromium.launch({
    executablePath: chromiumOnPath(),
    headless: true,
    chromiumSandbox: typeof process.getuid === 'function' && process.getuid() !== 0,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
}

// Opens the page at `query` in a viewport of width x height CSS pixels and
// waits until the game has started. Console errors are passed on.
async function openPage(browser, base, query, { width = 1920, height = 1080, context } = {}) {
  const owner = context || await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1 });
  const page = await owner.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') console.error('page: ' + message.text());
  });
  page.on('pageerror', (error) => console.error('page error: ' + error.message));
  await page.goto(base + (query ? '?' + query : ''));
  await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 120000 });
  await page.evaluate(() => window.cradle.ready);
  return page;
}

// One line of the script language in an ?automation page: its printed lines.
function command(page, line) {
  return page.evaluate((text) => window.cradle.command(text), line);
}

// How many pixels of two PNGs (Buffers or data: URLs) differ by more than
// 8 in a colour, decoded in the page; `sizes` says when their sizes differ.
async function differingPixels(page, one, two) {
  const url = (png) => (Buffer.isBuffer(png) ? 'data:image/png;base64,' + png.toString('base64') : png);
  return page.evaluate(async ([a, b]) => {
    const pixels = async (source) => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height);
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.width !== y.width || x.height !== y.height)
      return { sizes: `${x.width}x${x.height} and ${y.width}x${y.height}` };
    let differing = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(x.data[i + c] - y.data[i + c]) > 8) {
          ++differing;
          break;
        }
      }
    }
    return { differing, total: x.width * x.height };
  }, [url(one), url(two)]);
}

// Runs the test the command line names (SITE NAME ARGS...) in a browser of
// its own, on the site served on localhost; a test gets the browser, the
// page's address, with `passSite` the site's folder, then ARGS. A failure
// ends the process with 1.
function runTests(script, tests, { passSite = false } = {}) {
  const main = async () => {
    const [site, name, ...rest] = process.argv.slice(2);
    if (!site || !tests[name]) throw new Error(`usage: ${script} SITE (${Object.keys(tests).join(' | ')}) ...`);
    const server = await serve(site);
    const browser = await launch();
    try {
      await tests[name](browser, server.url, ...(passSite ? [path.resolve(site)] : []), ...rest);
    } finally {
      await browser.close();
      server.close();
    }
  };
  main().catch((error) => {
    console.error('FAIL: ' + (error && error.message));
    process.exit(1);
  });
}

module.exports = { serve, launch, openPage, command, differingPixels, runTests };
