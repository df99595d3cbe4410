// The web page's benchmark (docs/benchmarks.md, "Web page"): the download
// sizes, the time from navigation to the first frame on localhost, and the
// frames per second of the real-time page in headless chromium on the title,
// level 3 and the level 8 tracing (paced by the display's 60 Hz), with the
// mean time the game's frame takes in the page.
//
//   NODE_PATH=build-web/web-tests/node_modules node bench/web_page.cjs [build-web/site] [--loads N] [--size WxH]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');
const { serve, openPage } = require('../tests/web/page.cjs');

const args = process.argv.slice(2);
const option = (name) => (args.includes(name) ? args[args.indexOf(name) + 1] : undefined);
const site = args.find((a, i) => !a.startsWith('--') && !(i > 0 && args[i - 1].startsWith('--'))) || 'build-web/site';
const loads = Number(option('--loads')) || 5;
const [width, height] = (option('--size') || '1920x1080').split('x').map(Number);
const size = { width, height };

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function downloadSizes() {
  const rows = [];
  for (const name of ['index.wasm', 'index.js', 'index.html', 'page.js', 'packs.js', 'packs.json', 'page.css']) {
    const bytes = fs.readFileSync(path.join(site, name));
    rows.push({ name, bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length });
  }
  return rows;
}

async function browserWith(extra = []) {
  const { execFileSync } = require('child_process');
  return chromium.launch({
    executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', ...extra],
  });
}

// Each load in a fresh context: nothing cached, an empty store.
async function firstFrameTimes(browser, base) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext({ viewport: size });
    const page = await openPage(browser, base, '', { context });
    await page.waitForFunction(() => window.cradle.firstFrameAt, null, { timeout: 60000 });
    times.push(await page.evaluate(() => window.cradle.firstFrameAt));
    await context.close();
  }
  return times;
}

// Frames per second over `seconds`, and the mean time of the game's frame.
async function framesPerSecond(page, seconds = 5) {
  return page.evaluate((span) => new Promise((resolve) => {
    let frames = 0;
    window.cradle.takeFrameWork();
    const start = performance.now();
    const count = (now) => {
      ++frames;
      if (now - start < span * 1000) requestAnimationFrame(count);
      else resolve({ fps: frames / ((now - start) / 1000), work: window.cradle.takeFrameWork() });
    };
    requestAnimationFrame(count);
  }), seconds);
}

async function tapImage(page, image) {
  const at = await page.evaluate((name) => window.cradle.locate(name), image);
  if (!at) throw new Error('nothing shows ' + image);
  await page.mouse.click(at.x, at.y);
}

// The three screens in the real-time page, each measured after it settled.
async function screenRates(browser, base) {
  const rates = {};
  let page = await openPage(browser, base, '', size);
  await page.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
  await page.waitForTimeout(1500);
  rates.title = await framesPerSecond(page);
  await page.context().close();

  page = await openPage(browser, base, 'level=3', size);
  await page.waitForTimeout(3000);
  rates['level 3 (' + (await page.evaluate(() => window.cradle.scene())) + ')'] = await framesPerSecond(page);
  await page.context().close();

  // Level 8's area 3 opens the tracing once its video is granted (at once,
  // in the ad-free page).
  page = await openPage(browser, base, 'level=8', size);
  await page.waitForTimeout(2500);
  await tapImage(page, 'BP_PlayArea3.png');
  await page.waitForTimeout(800);
  await tapImage(page, 'VideoPopupWatchButton.png');
  await page.waitForTimeout(4500);
  const shown = await page.waitForFunction(() => window.cradle.locate('BP_T_Number1.png'), null, { timeout: 10000 })
    .catch(() => null);
  if (!shown) {
    if (process.env.CRADLE_WEB_SHOTS) await page.screenshot({ path: path.join(process.env.CRADLE_WEB_SHOTS, 'no-tracing.png') });
    throw new Error('the level 8 tracing did not open');
  }
  if (process.env.CRADLE_WEB_SHOTS) await page.screenshot({ path: path.join(process.env.CRADLE_WEB_SHOTS, 'tracing.png') });
  rates['level 8 tracing'] = await framesPerSecond(page);
  await page.context().close();
  return rates;
}

async function main() {
  const server = await serve(site);
  const lines = ['Download sizes:'];
  for (const row of downloadSizes())
    lines.push(`  ${row.name.padEnd(11)} ${(row.bytes / 1024).toFixed(0).padStart(6)} KB  (${(row.gzipped / 1024).toFixed(0)} KB gzipped)`);

  const browser = await browserWith();
  const times = await firstFrameTimes(browser, server.url);
  lines.push(`Navigation to the first frame (${loads} loads, nothing cached): median ${median(times).toFixed(0)} ms, ` +
             `range ${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)} ms`);
  const rates = await screenRates(browser, server.url);
  await browser.close();
  server.close();

  lines.push(`At ${width}x${height}: frames per second, and the mean time of the game's frame in the page:`);
  for (const [name, rate] of Object.entries(rates))
    lines.push(`  ${name.padEnd(28)} ${rate.fps.toFixed(1).padStart(5)} fps  ${rate.work.toFixed(2).padStart(6)} ms`);
  console.log(lines.join('\n'));
}

main().catch((error) => {
  console.error('web_page: ' + error.message);
  process.exit(1);
});
