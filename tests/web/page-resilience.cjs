// Browser tests of what the page does when things go wrong (docs/web.md):
//
//   node page-resilience.cjs SITE store CASE       two tabs, a full disk, a damaged entry, no IndexedDB
//   node page-resilience.cjs SITE loading CASE     servers that compress, chunk, cut short or miss a file
//   node page-resilience.cjs SITE messages CASE    what a family (or a visitor of a test link) reads
//   node page-resilience.cjs SITE drawing-lost     a lost WebGL context comes back with the same picture
//   node page-resilience.cjs SITE hidden-silence   a hidden tab plays no sound
//   node page-resilience.cjs SITE console          the game's own lines only with ?log
//
// SITE is build-web/site. Exit status 0 when the test passed.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { openPage, command, differingPixels, runTests } = require('./page.cjs');

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// A command that must answer: a jammed store must not hang the page.
async function answerOf(page, line, seconds = 20) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`"${line}" got no answer in ${seconds} s`)), seconds * 1000);
  });
  try {
    return await Promise.race([command(page, line), late]);
  } finally {
    clearTimeout(timer);
  }
}

async function expectOk(page, line) {
  const answer = await answerOf(page, line);
  check(answer[answer.length - 1] === 'ok', `${line}: ${answer.join(' | ')}`);
  return answer.slice(0, -1);
}

// The console lines of a page, as "type: text".
function collectConsole(page) {
  const lines = [];
  page.on('console', (message) => lines.push(`${message.type()}: ${message.text()}`));
  return lines;
}

async function newPage(context, { consoleLines } = {}) {
  const page = await context.newPage();
  const lines = collectConsole(page);
  if (consoleLines) consoleLines.push(lines);
  page.on('pageerror', (error) => lines.push('pageerror: ' + error.message));
  return { page, lines };
}

// --- The store ---------------------------------------------------------------

// Unlocks playroom area 1 or 2 in an ?automation&store=saved page on the
// playroom: the lock, its offer, a watched video.
const AREA_LOCKS = { 1: [258, 398], 2: [895, 496] };
async function unlockArea(page, area) {
  await expectOk(page, 'wait 2.5');
  await expectOk(page, `tap ${AREA_LOCKS[area].join(' ')}`);
  await expectOk(page, 'wait 0.6');
  await expectOk(page, 'tap 676 101');
  await expectOk(page, 'reward');
  await expectOk(page, 'frames 2');
  await expectOk(page, `expect store WatchAdLevel${area} true`);
}
const PLAYROOM = 'automation&store=saved&size=1300x768&level=8';

// The tab's visibility as the browser reports it.
function setHidden(page, hidden) {
  return page.evaluate((state) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => state });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function expectStore(context, base, key, value, why) {
  const page = await openPage(null, base, 'automation&store=saved', { context });
  const answer = await answerOf(page, `expect store ${key} ${value}`);
  check(answer[answer.length - 1] === 'ok', `${why}: ${answer.join(' | ')}`);
  await page.close();
}

async function troubleShown(page) {
  return page.evaluate(() => !document.getElementById('store-trouble').hidden);
}

// Writes an entry for /data/store.json into the site's IndexedDB, as an
// earlier page (or a damaged browser profile) left it.
async function plantEntry(context, base, entry) {
  const page = await context.newPage();
  await page.goto(base + 'page.css');
  await page.evaluate((planted) => new Promise((resolve, reject) => {
    const request = indexedDB.open('/data', 21);
    request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA')
      .createIndex('timestamp', 'timestamp', { unique: false });
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const transaction = request.result.transaction('FILE_DATA', 'readwrite');
      transaction.objectStore('FILE_DATA').put({
        timestamp: planted.timestamp, mode: 33188, contents: new TextEncoder().encode(planted.text),
      }, '/data/store.json');
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
    };
  }), entry);
  await page.close();
}

async function storedEntry(context, base) {
  const page = await context.newPage();
  await page.goto(base + 'page.css');
  const entry = await page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/data', 21);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const get = request.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/store.json');
      get.onsuccess = () => resolve(get.result && {
        dated: get.result.timestamp instanceof Date, text: new TextDecoder().decode(get.result.contents),
      });
      get.onerror = () => reject(get.error);
    };
  }));
  await page.close();
  return entry;
}

const storeCases = {
  // A tab left on the title must not take back what a newer tab saved, and
  // two tabs saving keep both their changes; each takes the other's.
  async 'two-tabs'(browser, base) {
    let context = await browser.newContext({ viewport: { width: 1300, height: 768 } });
    const old = await openPage(browser, base, '', { context });
    await old.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
    const unlocking = await openPage(browser, base, PLAYROOM, { context });
    await unlockArea(unlocking, 1);
    await unlocking.close();
    await setHidden(old, true);
    await old.waitForTimeout(500);
    await old.close({ runBeforeUnload: true });
    await expectStore(context, base, 'WatchAdLevel1', true, 'a tab left on the title took back the unlock');
    await context.close();

    context = await browser.newContext({ viewport: { width: 1300, height: 768 } });
    const seed = await openPage(browser, base, '', { context });
    await seed.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
    await seed.close();
    const one = await openPage(browser, base, PLAYROOM, { context });
    const two = await openPage(browser, base, PLAYROOM, { context });
    await unlockArea(one, 1);
    await unlockArea(two, 2);
    // The first tab's game reads what the second saved.
    await one.waitForFunction(() => window.cradle.command('expect store WatchAdLevel2 true')
      .then((answer) => answer[answer.length - 1] === 'ok'), null, { timeout: 5000, polling: 250 })
      .catch(() => check(false, 'a tab did not take what another tab saved'));
    await one.close();
    await two.close();
    await expectStore(context, base, 'WatchAdLevel1', true, 'two tabs saving kept only the last');
    await expectStore(context, base, 'WatchAdLevel2', true, 'two tabs saving lost the second');
    await context.close();
  },

  // A full disk: the save settles, says why, shows the picture, and the
  // next save after room was made keeps everything.
  async quota(browser, base) {
    const context = await browser.newContext();
    const { page, lines } = await newPage(context);
    await page.goto(base + '?automation&store=saved');
    await page.evaluate(() => window.cradle.ready);
    const session = await context.newCDPSession(page);
    const origin = new URL(base).origin;
    await session.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    await expectOk(page, 'reward');
    await expectOk(page, 'expect store WatchAdShowSuccessFully true');
    check(await troubleShown(page), 'no notice that progress is not kept');
    check(lines.some((line) => /^error: cradle store: .*could not be saved.*quota/i.test(line)),
          'the console does not say why the save failed:\n  ' + lines.join('\n  '));
    await session.send('Storage.overrideQuotaForOrigin', { origin });
    await expectOk(page, 'expect store WatchAdShowSuccessFully true');
    check(!(await troubleShown(page)), 'the notice stayed after a save succeeded');
    await page.close();
    await expectStore(context, base, 'WatchAdShowSuccessFully', true, 'the save was not tried again');
    await context.close();
  },

  // An entry whose time is not a date (a number) is read, and the next save
  // replaces it with a sound one; nothing jams.
  async 'bad-entry'(browser, base) {
    const context = await browser.newContext();
    await plantEntry(context, base, { timestamp: Date.now(), text: '{"WatchAdLevel1": true, "IsFirstTime": true}' });
    const page = await openPage(browser, base, 'automation&store=saved', { context });
    await expectOk(page, 'expect store WatchAdLevel1 true');
    await expectOk(page, 'reward');
    check(!(await troubleShown(page)), 'a damaged entry was not replaced');
    await page.close();
    const entry = await storedEntry(context, base);
    check(entry && entry.dated, 'the entry still has no date');
    check(/"WatchAdShowSuccessFully": true/.test(entry.text) && /"WatchAdLevel1": true/.test(entry.text),
          'the entry lost values: ' + (entry && entry.text));
    await context.close();
  },

  // A store that cannot be read at the start (and answers again later) is
  // not overwritten by the defaults the game started from.
  async 'unreadable-at-start'(browser, base) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    await plantEntry(context, base, { timestamp: new Date(), text: '{"WatchAdLevel1": true, "IsFirstTime": true}' });
    await context.addInitScript(() => {
      if (sessionStorage.getItem('refused')) return;
      sessionStorage.setItem('refused', 'once');
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function (...args) {
        IDBFactory.prototype.open = open;
        const request = { error: new DOMException('busy', 'UnknownError') };
        setTimeout(() => request.onerror && request.onerror.call(request, { target: request, preventDefault() {} }));
        return request;
      };
    });
    const page = await openPage(browser, base, 'automation&store=saved', { context });
    await expectOk(page, 'expect store WatchAdLevel1 false');
    await expectOk(page, 'reward');
    check(await troubleShown(page), 'no notice that progress is not kept');
    await page.reload();
    await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 60000 });
    await expectOk(page, 'expect store WatchAdLevel1 true');
    await context.close();
  },

  // Without IndexedDB, or when it refuses to open: the game plays, with the
  // picture saying progress is not kept.
  async 'no-indexeddb'(browser, base) {
    await playsWithoutStore(browser, base, () => {
      Object.defineProperty(window, 'indexedDB', { configurable: true, value: undefined });
    });
  },
  async 'failing-open'(browser, base) {
    await playsWithoutStore(browser, base, () => {
      IDBFactory.prototype.open = function () {
        const request = { error: new DOMException('the profile is damaged', 'UnknownError') };
        setTimeout(() => request.onerror && request.onerror.call(request, { target: request, preventDefault() {} }));
        return request;
      };
    });
  },
};

async function playsWithoutStore(browser, base, breakStore) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(breakStore);
  const { page, lines } = await newPage(context);
  await page.goto(base);
  await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 60000 })
    .catch(() => check(false, 'the game did not start:\n  ' + lines.join('\n  ')));
  await page.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
  await page.waitForFunction(() => !document.getElementById('store-trouble').hidden, null, { timeout: 5000 })
    .catch(() => check(false, 'no notice that progress is not kept'));
  check(lines.some((line) => /^error: cradle store: progress cannot be read or kept/.test(line)),
        'the console does not say the store is missing:\n  ' + lines.join('\n  '));
  await context.close();
}

// --- Loading -----------------------------------------------------------------

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png' };
// What the start waits for: the game's script, its wasm and the first pack
// of its pictures and sounds ("first pack" in the cases below).
const FIRST_PACK = 'first pack';
const gameFiles = (site) => ['index.js', 'index.wasm',
                             JSON.parse(fs.readFileSync(path.join(site, 'packs.json'), 'utf8')).packs[0].file];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const PIECES = 24;
// The file compressed in PIECES pieces, each flushed, so that what a piece
// unpacks to is known: [piece, the share of the file sent with it].
async function encodedPieces(bytes, encoding) {
  // A middling brotli level: the highest takes half a minute on a pack.
  const packer = encoding === 'br'
    ? zlib.createBrotliCompress({ params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 5 } })
    : zlib.createGzip();
  const out = [];
  packer.on('data', (data) => out.push(data));
  const ended = new Promise((resolve) => packer.on('end', resolve));
  const pieces = [];
  const size = Math.max(1, Math.ceil(bytes.length / PIECES));
  for (let at = 0; at < bytes.length; at += size) {
    const end = Math.min(bytes.length, at + size);
    packer.write(bytes.subarray(at, end));
    await new Promise((resolve) => packer.flush(() => setImmediate(resolve)));
    pieces.push([Buffer.concat(out.splice(0)), end / bytes.length]);
  }
  packer.end();
  await ended;
  pieces.push([Buffer.concat(out.splice(0)), 1]);
  return pieces;
}

// A server of the site that sends the game's files as `how` says: encoded
// (gzip or br) with the encoded length, chunked without a length, HEAD
// without a length, a file cut in half or missing; slowly, in pieces, so
// that the bar has steps to show. `sent` is its timeline: [time, the share
// of the game's bytes sent so far, each file weighed by its size unpacked].
function fixtureServer(site, how) {
  const GAME_FILES = gameFiles(site);
  const firstPack = GAME_FILES[2];
  const unpacked = Object.fromEntries(GAME_FILES.map((name) => [name, fs.statSync(path.join(site, name)).size]));
  const whole = GAME_FILES.reduce((sum, name) => sum + unpacked[name], 0);
  const shares = {};
  const sent = [[Date.now(), 0]];
  let fetchedAgain = 0;
  const note = (name, share) => {
    // A file sent again counts once, as far as it had come.
    shares[name] = Math.max(shares[name] || 0, share);
    sent.push([Date.now(), GAME_FILES.reduce((sum, file) => sum + (shares[file] || 0) * unpacked[file], 0) / whole]);
  };
  const server = http.createServer(async (request, response) => {
    const name = path.normalize(decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname))
      .replace(/^\/+/, '') || 'index.html';
    // The cases name the first pack by its part, not by its hashed name.
    const part = name === firstPack ? FIRST_PACK : name;
    const file = path.join(site, name);
    if (!fs.existsSync(file) || fs.statSync(file).isDirectory() || how.missing === part) {
      response.writeHead(404).end();
      return;
    }
    let bytes = fs.readFileSync(file);
    const headers = { 'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
                      'Cache-Control': 'no-store' };
    const game = GAME_FILES.includes(name);
    if (game && how.truncate === part) bytes = bytes.subarray(0, Math.floor(bytes.length / 2));
    // An old copy (one byte differs) unless asked past the caches.
    if (game && how.staleUnlessReload === part && request.method === 'GET') {
      if (request.headers['cache-control'] === 'no-cache') {
        ++fetchedAgain;
      } else {
        bytes = Buffer.from(bytes);
        bytes[bytes.length - 1] ^= 0xff;
      }
    }
    // Each piece to send, with the share of the file it holds unpacked.
    let pieces = null;
    if (game && how.encoding) {
      pieces = await encodedPieces(bytes, how.encoding);
      bytes = Buffer.concat(pieces.map(([piece]) => piece));
      headers['Content-Encoding'] = how.encoding;
    }
    if (!(game && how.chunked)) headers['Content-Length'] = bytes.length;
    if (request.method === 'HEAD') {
      if (how.headWithoutLength) delete headers['Content-Length'];
      response.writeHead(200, headers).end();
      return;
    }
    if (game && how.delay && how.delay[part]) await sleep(how.delay[part]);
    response.writeHead(200, headers);
    if (!game) {
      response.end(bytes);
      return;
    }
    if (!pieces) {
      const piece = Math.max(1, Math.ceil(bytes.length / PIECES));
      pieces = [];
      for (let at = 0; at < bytes.length; at += piece) {
        const end = Math.min(bytes.length, at + piece);
        pieces.push([bytes.subarray(at, end), end / bytes.length]);
      }
    }
    for (const [piece, share] of pieces) {
      // Noted before the bytes go: the page cannot have them earlier.
      note(name, share);
      response.write(piece);
      await sleep(how.pause && how.pause[part] || 15);
    }
    response.end();
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, sent, fetchedAgain: () => fetchedAgain,
                close: () => server.close() });
    });
  });
}

// The share of the bytes the server had sent at `time`.
function sentAt(sent, time) {
  let share = 0;
  for (const [at, value] of sent) if (at <= time) share = value;
  return share;
}

const CANNOT_LOAD = 'The game could not be loaded. Reload the page to try again.';
const loadingCases = {
  'gzip-length': { how: { encoding: 'gzip' }, starts: true },
  brotli: { how: { encoding: 'br' }, starts: true },
  // The pack comes quickly, the wasm slowly: a bar over the pack alone
  // would fill first and then fall back.
  chunked: { how: { chunked: true, headWithoutLength: true, pause: { 'index.wasm': 60 } }, starts: true },
  // The pack answers late: a bar over the wasm alone shows 99 % meanwhile.
  'no-head-length': { how: { headWithoutLength: true, delay: { [FIRST_PACK]: 1500 } }, starts: true },
  // A cache kept an old wasm beside the new files.json: fetched again.
  'stale-copy': { how: { staleUnlessReload: 'index.wasm' }, starts: true, fetchedAgain: 1 },
  truncated: { how: { truncate: FIRST_PACK }, starts: false, detail: /first-\w+\.pack: shorter than packs\.json says/ },
  'truncated-wasm': { how: { truncate: 'index.wasm' }, starts: false, detail: /index\.wasm has \d+ bytes, not the \d+/ },
  'missing-wasm': { how: { missing: 'index.wasm' }, starts: false, detail: /index\.wasm: 404/ },
};

async function loading(browser, site, name) {
  const { how, starts, detail, fetchedAgain = 0 } = loadingCases[name];
  check(loadingCases[name], `no loading case ${name}`);
  const server = await fixtureServer(site, how);
  try {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    // Every percentage the bar showed, in order.
    await context.addInitScript(() => {
      window.shownPercents = [];
      document.addEventListener('DOMContentLoaded', () => {
        const percent = document.getElementById('percent');
        new MutationObserver(() => window.shownPercents.push([Date.now(), parseInt(percent.textContent, 10)]))
          .observe(percent, { childList: true, characterData: true, subtree: true });
      });
    });
    const { page, lines } = await newPage(context);
    await page.goto(server.url, { waitUntil: 'commit' });
    const outcome = await page.waitForFunction(() => (window.cradle && window.cradle.startedAt && 'started') ||
      (!document.getElementById('problem').hidden && 'problem'), null, { timeout: 60000 })
      .then((handle) => handle.jsonValue(), () => 'nothing');
    const shown = await page.evaluate(() => window.shownPercents);
    const percents = shown.map(([, percent]) => percent);
    const problem = await page.evaluate(() => document.getElementById('problem-text').textContent);
    if (starts) {
      check(outcome === 'started', `the game did not start (${problem || outcome}):\n  ` + lines.join('\n  '));
      await page.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
      check(percents.length >= 3, `the bar showed no progress: ${percents.join(' ')}`);
      check(server.fetchedAgain() === fetchedAgain,
            `${server.fetchedAgain()} files were fetched again past the cache, not ${fetchedAgain}`);
    } else {
      check(outcome === 'problem', 'a broken download showed no message');
      check(problem === CANNOT_LOAD, `the message is not in plain words: "${problem}"`);
      check(lines.some((line) => /^error: /.test(line) && detail.test(line)),
            'the console does not say what went wrong:\n  ' + lines.join('\n  '));
      check(!(await page.evaluate(() => window.cradle && window.cradle.startedAt)), 'a broken game started');
    }
    for (let i = 1; i < percents.length; ++i)
      check(percents[i] >= percents[i - 1], `the bar went back: ${percents.join(' ')}`);
    // The bar over everything: never ahead of what has come.
    for (const [time, percent] of shown) {
      const share = Math.round(100 * sentAt(server.sent, time));
      check(percent <= share + 3, `the bar showed ${percent} % when ${share} % of the files had been sent`);
    }
    console.log(`ok: loading ${name} (${outcome}; bar ${percents.join(' ')})`);
    await context.close();
  } finally {
    server.close();
  }
}

// --- Messages ----------------------------------------------------------------

const messageCases = {
  // A visitor of a test link reads what the page is.
  'automation-visitor': { query: 'automation', box: 'automation-note', element: 'automation-note',
                          text: /driven by the game's automatic tests/ },
  'bad-automation-parameter': { query: 'automation&size=huge', box: 'problem', element: 'problem-text',
                                text: /^This test page could not start: its address has a setting/ },
};

async function messages(browser, base, name) {
  const { query, box, element, text } = messageCases[name];
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const { page, lines } = await newPage(context);
  await page.goto(base + '?' + query);
  await page.waitForFunction((id) => !document.getElementById(id).hidden, box, { timeout: 60000 })
    .catch(() => check(false, `#${box} is not shown:\n  ` + lines.join('\n  ')));
  const shown = await page.evaluate((id) => document.getElementById(id).textContent.replace(/\s+/g, ' ').trim(), element);
  check(text.test(shown), `#${element} says "${shown}"`);
  console.log(`ok: messages ${name}: "${shown}"`);
  await context.close();
}

// --- The drawing context -----------------------------------------------------

const loseContext = (page) => page.evaluate(() => {
  window.lostContext = document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
  window.lostContext.loseContext();
});
const restoreContext = (page) => page.evaluate(() => window.lostContext.restoreContext());
const pngOf = (dataUrl) => Buffer.from(dataUrl.replace(/^data:image\/png;base64,/, ''), 'base64');

// The same frame before the loss and after the restore, all but a few
// pixels: every texture uploaded again, render targets and the still made
// again. On the virtual clock of ?automation, so that nothing moves between.
const drawingCases = {
  title: { query: 'automation&size=1024x768', setup: ['wait 1.5'] },
  // The playroom's mini-game opens over a still of the playroom.
  'still-beneath-popup': { query: 'automation&size=1300x768&level=8',
                           setup: ['wait 2.5', 'tap 895 496', 'wait 0.6', 'tap 676 101', 'reward', 'frames 2', 'wait 2'],
                           popup: /^popup Shadow_Match/ },
  // The colouring page, coloured in two strokes, kept when the game went to
  // the background (where browsers drop a tab's context).
  'coloured-page': { query: 'automation&size=1300x768&level=8',
                     setup: ['wait 2.5', 'tap 1153 265', 'wait 0.6', 'tap 676 101', 'reward', 'frames 2', 'wait 4',
                             'drag 592.4 478.4 592.4 190.4 20', 'tap 990.2 275.9', 'wait 0.3',
                             'drag 551.9 334.4 767.9 334.4 20', 'wait 0.5', 'background', 'foreground'],
                     popup: /^popup V1Tracing/ },
};

async function drawingLost(browser, base, shots) {
  for (const [name, { query, setup, popup }] of Object.entries(drawingCases)) {
    const [width, height] = /size=(\d+)x(\d+)/.exec(query).slice(1).map(Number);
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1 });
    const page = await openPage(browser, base, query, { context });
    for (const line of setup) await expectOk(page, line);
    if (popup) check((await expectOk(page, 'popups')).some((line) => popup.test(line)), `${name}: no popup`);
    const [before] = await expectOk(page, 'screenshot before.png');
    await loseContext(page);
    await page.waitForTimeout(200);
    await restoreContext(page);
    await page.waitForTimeout(200);
    const [after] = await expectOk(page, 'screenshot after.png');
    if (shots) {
      fs.writeFileSync(path.join(shots, `${name}-before-loss.png`), pngOf(before));
      fs.writeFileSync(path.join(shots, `${name}-after-restore.png`), pngOf(after));
    }
    const { differing, total } = await differingPixels(page, pngOf(before), pngOf(after));
    console.log(`drawing-lost ${name}: ${differing} of ${total} pixels differ after the restore`);
    check(differing / total < 0.001, `${name}: the frame after the restore is not the frame before the loss`);
    await context.close();
  }

  // In real time: the game draws again (the title moves on meanwhile) and
  // plays on; a context that never comes back gives a message, and a
  // reload that keeps the store.
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: 1 });
  const { page, lines } = await newPage(context);
  await page.goto(base);
  await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 60000 });
  await page.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
  await page.waitForTimeout(2000);
  const before = await page.screenshot();
  await loseContext(page);
  await page.waitForTimeout(500);
  const lostAt = await page.evaluate(() => window.cradle.frames());
  await restoreContext(page);
  await page.waitForFunction((at) => window.cradle.frames() > at + 30, lostAt, { timeout: 10000 })
    .catch(() => check(false, 'the game did not go on after the restore'));
  const after = await page.screenshot();
  if (shots) fs.writeFileSync(path.join(shots, 'real-time-after-restore.png'), after);
  check(await page.evaluate(() => document.getElementById('problem').hidden),
        'a message was shown although the context came back');
  const { differing, total } = await differingPixels(page, before, after);
  console.log(`drawing-lost real time: ${differing} of ${total} pixels differ (the title moves)`);
  check(differing / total < 0.15, 'the title is not drawn again after the restore:\n  ' + lines.join('\n  '));

  await loseContext(page);
  await page.waitForFunction(() => !document.getElementById('problem-reload').hidden, null, { timeout: 20000 })
    .catch(() => check(false, 'no message when the context did not come back'));
  await Promise.all([page.waitForNavigation(), page.click('#problem-reload')]);
  await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 60000 });
  await page.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
  console.log('ok: a lost drawing context comes back with the same frame, or a reload is offered');
  await context.close();
}

// --- Sound in a hidden tab -----------------------------------------------------

async function hiddenSilence(browser, base) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await openPage(browser, base, '', { context });
  await page.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
  const play = await page.evaluate(() => window.cradle.locate('MainScreen_Play.png'));
  // A click lets sound play (and Play opens the level map, with its music).
  await page.mouse.click(play.x, play.y);
  // The loudest sample the page handed to the browser since the last call.
  await page.evaluate(() => {
    const node = window.Module.SDL2.audio.scriptProcessorNode;
    const playing = node.onaudioprocess;
    window.soundPeak = 0;
    node.onaudioprocess = (event) => {
      playing(event);
      for (let c = 0; c < event.outputBuffer.numberOfChannels; ++c) {
        for (const sample of event.outputBuffer.getChannelData(c)) window.soundPeak = Math.max(window.soundPeak, Math.abs(sample));
      }
    };
  });
  const peakOver = async (ms) => {
    await page.evaluate(() => { window.soundPeak = 0; });
    await page.waitForTimeout(ms);
    return page.evaluate(() => window.soundPeak);
  };
  const shown = await peakOver(1500);
  check(shown > 0.01, `no sound in a shown tab (peak ${shown})`);
  await setHidden(page, true);
  await page.waitForTimeout(300);
  const hidden = await peakOver(1500);
  check(hidden === 0, `sound plays in a hidden tab (peak ${hidden}, ${shown} when shown)`);
  await setHidden(page, false);
  const again = await peakOver(1500);
  check(again > 0.01, `no sound once the tab is shown again (peak ${again})`);
  console.log(`ok: peak ${shown.toFixed(3)} shown, ${hidden} hidden, ${again.toFixed(3)} shown again`);
  await context.close();
}

// --- The console -------------------------------------------------------------

async function consoleLines(browser, base) {
  const visit = async (query) => {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    const { page, lines } = await newPage(context);
    await page.goto(base + query);
    await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 60000 });
    await page.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
    await page.waitForTimeout(1500);
    const play = await page.evaluate(() => window.cradle.locate('MainScreen_Play.png'));
    await page.mouse.click(play.x, play.y);
    await page.waitForFunction(() => window.cradle.scene() === 'LevelScreen', null, { timeout: 10000 });
    await page.mouse.click(300, 300);
    await page.waitForTimeout(500);
    await context.close();
    return lines;
  };
  const quiet = await visit('');
  const game = quiet.filter((line) => /^(log|info|debug): (?!cradle)/.test(line));
  check(game.length === 0, `the game's own lines are printed without ?log:\n  ${game.join('\n  ')}`);
  const logged = await visit('?log');
  check(logged.some((line) => /^log: /.test(line)), 'with ?log the game\'s lines are not printed');
  console.log(`ok: ${quiet.length} console lines without ?log, ${logged.length} with`);
}

// -----------------------------------------------------------------------------

const tests = {
  store: (browser, base, site, name) => {
    check(storeCases[name], `no store case ${name} (${Object.keys(storeCases).join(' | ')})`);
    return storeCases[name](browser, base).then(() => console.log(`ok: store ${name}`));
  },
  loading: (browser, base, site, name) => loading(browser, site, name),
  messages: (browser, base, site, name) => messages(browser, base, name),
  'drawing-lost': (browser, base, site, shots) => drawingLost(browser, base, shots),
  'hidden-silence': (browser, base) => hiddenSilence(browser, base),
  console: (browser, base) => consoleLines(browser, base),
};

runTests('page-resilience.cjs', tests, { passSite: true });
