// The web page's start (docs/benchmarks.md, "Web page: the start"): the time
// from navigation to the title's first frame, cold (nothing cached) and warm
// (the same browser again), on localhost and over links slowed by chromium's
// network emulation; the bytes that came before the title; and each pack's
// size. The server compresses as web hosts do: gzip for the page, its
// scripts, packs.json and the wasm, with the compressed length in
// Content-Length, an ETag and ten minutes of max-age.
//
//   NODE_PATH=build-web/web-tests/node_modules node bench/web_start.cjs [build-web/site] [--loads N]
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { launch } = require('../tests/web/page.cjs');

const args = process.argv.slice(2);
const option = (name) => (args.includes(name) ? args[args.indexOf(name) + 1] : undefined);
const site = path.resolve(args.find((a, i) => !a.startsWith('--') && !(i > 0 && args[i - 1].startsWith('--'))) ||
                          'build-web/site');
const loads = Number(option('--loads')) || 3;

const LINKS = [
  { name: 'localhost', conditions: null },
  { name: '20 Mbit/s, 40 ms', conditions: { latency: 40, downloadThroughput: 20e6 / 8, uploadThroughput: 5e6 / 8 } },
  { name: '4 Mbit/s, 150 ms', conditions: { latency: 150, downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8 } },
];

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.wasm': 'application/wasm', '.png': 'image/png', '.txt': 'text/plain',
};
const COMPRESSED = new Set(['.html', '.js', '.css', '.json', '.wasm', '.txt']);

// The site as a web host serves it; each file is read and gzipped once.
function serveCompressing(root) {
  const files = new Map();
  function load(file) {
    if (!files.has(file)) {
      const raw = fs.readFileSync(file);
      const gzip = COMPRESSED.has(path.extname(file)) ? zlib.gzipSync(raw, { level: 6 }) : null;
      files.set(file, { raw, gzip, etag: '"' + crypto.createHash('sha1').update(raw).digest('hex').slice(0, 16) + '"' });
    }
    return files.get(file);
  }
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const { raw, gzip, etag } = load(file);
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', ETag: etag,
                      'Cache-Control': 'max-age=600', Vary: 'Accept-Encoding' };
    if (request.headers['if-none-match'] === etag) {
      response.writeHead(304, headers).end();
      return;
    }
    const body = gzip && /\bgzip\b/.test(request.headers['accept-encoding'] || '') ? gzip : raw;
    if (body === gzip) headers['Content-Encoding'] = 'gzip';
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ url: `http://127.0.0.1:${server.address().port}/`,
                                                 close: () => server.close() }));
  });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// One navigation: ms to the title's first frame, and the bytes on the wire
// (bodies as sent, compressed where they were) of what had come by then.
async function loadOnce(page, base) {
  await page.goto(base, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.cradle && window.cradle.firstFrameAt && window.cradle.scene &&
                                    window.cradle.scene() === 'MainScreen', null, { timeout: 120000, polling: 20 });
  return page.evaluate(() => {
    const at = window.cradle.firstFrameAt;
    const [navigation] = performance.getEntriesByType('navigation');
    let bytes = navigation.encodedBodySize || 0;
    for (const entry of performance.getEntriesByType('resource')) {
      if (entry.responseEnd <= at) bytes += entry.transferSize ? entry.encodedBodySize : 0;
    }
    return { ms: at, bytes };
  });
}

async function measure(browser, base, link) {
  const cold = [], warm = [];
  let bytes = 0;
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    if (link.conditions) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', { offline: false, ...link.conditions });
    }
    const first = await loadOnce(page, base);
    cold.push(first.ms);
    bytes = first.bytes;
    // The packs go on downloading after the title; the warm load comes once
    // they are in, as a player's second visit would.
    await page.waitForFunction((count) => window.cradlePacks.arrived().length === count, packCount(),
                               { timeout: 300000 });
    warm.push((await loadOnce(page, base)).ms);
    await context.close();
  }
  return { link: link.name, cold: median(cold), warm: median(warm), bytes, colds: cold };
}

function packCount() {
  return JSON.parse(fs.readFileSync(path.join(site, 'packs.json'), 'utf8')).packs.length;
}

function packSizes() {
  const index = JSON.parse(fs.readFileSync(path.join(site, 'packs.json'), 'utf8'));
  return index.packs.map((pack) => {
    const bytes = fs.readFileSync(path.join(site, pack.file));
    return { pack: pack.name, files: Object.keys(pack.files).length, bytes: bytes.length,
             gzipped: zlib.gzipSync(bytes, { level: 6 }).length };
  });
}

function siteSizes() {
  return ['index.html', 'page.js', 'packs.js', 'page.css', 'index.js', 'index.wasm', 'packs.json'].map((name) => {
    const bytes = fs.readFileSync(path.join(site, name));
    return { name, bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 6 }).length };
  });
}

async function main() {
  const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
  console.log('| file | bytes | gzipped |\n| --- | ---: | ---: |');
  for (const row of siteSizes()) console.log(`| ${row.name} | ${row.bytes} | ${row.gzipped} |`);
  console.log('\n| pack | files | bytes | gzipped |\n| --- | ---: | ---: | ---: |');
  for (const row of packSizes()) console.log(`| ${row.pack} | ${row.files} | ${row.bytes} | ${row.gzipped} |`);

  const server = await serveCompressing(site);
  const browser = await launch();
  try {
    console.log(`\n| link | title, cold (median of ${loads}) | title, warm | bytes before the title (cold) |`);
    console.log('| --- | ---: | ---: | ---: |');
    for (const link of LINKS) {
      const r = await measure(browser, server.url, link);
      console.log(`| ${r.link} | ${(r.cold / 1000).toFixed(2)} s | ${(r.warm / 1000).toFixed(2)} s | ` +
                  `${r.bytes} (${kb(r.bytes)}) |`);
      console.error(`  ${r.link}: cold loads ${r.colds.map((ms) => (ms / 1000).toFixed(2)).join(', ')} s`);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error('FAIL: ' + (error && error.stack || error));
  process.exit(1);
});
