// The web page's benchmark (docs/benchmarks.md, "Web page"): the download
// sizes, the time from navigation to the first frame on localhost, and, for
// every scene (the title, the map, each level, the playroom's three
// mini-games, a popup of levels 1, 4, 7 and 9) at each size and on each
// number of cores, the real-time page's frames per second in headless
// chromium (paced by the display's 60 Hz), the share of frames over 20 ms and
// over 33 ms, the drawing buffer's size, the mean time the game's own frame
// takes in the page, and the page's memory (its renderer process, the GPU
// process, the wasm heap); beside them the native game's frame period and
// memory in a window (--profile, on a virtual display from Xvfb) on the same
// cores, in the same run.
//
//   NODE_PATH=build-web/web-tests/node_modules node bench/web_page.cjs [build-web/site]
//       [--sizes 1920x1080,1024x768] [--cores 4,2] [--cradle build-release/cradle]
//       [--scenes title,level3,...] [--loads N] [--seconds S] [--resolution auto|full|S]
//
// --cores N pins chromium (and the native game, with as many llvmpipe
// threads) to N cores with taskset, from the CPU list --cpus gives (4-7).
// Without --cradle, or when it is missing, the native figures are left out.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync, spawn } = require('child_process');
const { chromium } = require('playwright-core');
const { serve } = require('../tests/web/page.cjs');

const ROOT = path.dirname(__dirname);
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const site = args.find((a, i) => !a.startsWith('--') && !(i > 0 && args[i - 1].startsWith('--'))) || 'build-web/site';
const loads = Number(option('--loads', 3));
const seconds = Number(option('--seconds', 4));
const sizes = option('--sizes', '1920x1080,1024x768').split(',').map((s) => s.split('x').map(Number));
const coreCounts = option('--cores', '4,2').split(',').map(Number);
const cpuPool = cpuList(option('--cpus', '4-7'));
const cradle = option('--cradle', path.join(ROOT, 'build-release', 'cradle'));
const resolution = option('--resolution', null);
const only = option('--scenes', null);

function cpuList(text) {
  const cpus = [];
  for (const part of text.split(',')) {
    const [a, b] = part.split('-').map(Number);
    for (let c = a; c <= (b ?? a); ++c) cpus.push(c);
  }
  return cpus;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function downloadSizes() {
  const rows = [];
  for (const name of ['index.wasm', 'index.js', 'index.html', 'page.js', 'store.js', 'loader.js', 'packs.js',
                      'packs.json', 'resolution.js', 'install.js', 'page.css']) {
    const file = path.join(site, name);
    if (!fs.existsSync(file)) continue;
    const bytes = fs.readFileSync(file);
    rows.push({ name, bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length });
  }
  return rows;
}

// Chromium on `cpus` only: a wrapper that taskset starts, so that every
// process it forks (renderers, the GPU process) inherits the cores.
async function browserOn(cpus) {
  const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const wrapper = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'cradle-bench-')), 'chromium');
  fs.writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c ${cpus.join(',')} ${chromiumPath} "$@"\n`, { mode: 0o755 });
  return chromium.launch({
    executablePath: wrapper,
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
}

async function openPage(browser, base, query, [width, height]) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error: ' + error.message));
  const parameters = new URLSearchParams(query);
  if (resolution) parameters.set('resolution', resolution);
  await page.goto(base + '?' + parameters.toString());
  await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 120000 });
  await page.evaluate(() => window.cradle.ready);
  return page;
}

// Each load in a fresh context: nothing cached, an empty store.
async function firstFrameTimes(browser, base, size) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const page = await openPage(browser, base, '', size);
    await page.waitForFunction(() => window.cradle.firstFrameAt, null, { timeout: 60000 });
    times.push(await page.evaluate(() => window.cradle.firstFrameAt));
    await page.context().close();
  }
  return times;
}

const bufferOf = (page) => page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  return `${canvas.width}x${canvas.height}`;
});

// Until the drawing buffer has not changed for 2.5 s (at most 12 s).
async function settle(page) {
  const start = Date.now();
  let last = await bufferOf(page), since = Date.now();
  while (Date.now() - start < 12000 && Date.now() - since < 2500) {
    await page.waitForTimeout(250);
    const now = await bufferOf(page);
    if (now !== last) [last, since] = [now, Date.now()];
  }
}

// Frames per second over `span` seconds, the shares of frames over 20 and
// 33 ms, the buffer at the end (and every other it had), the game's own time.
async function framesPerSecond(page, span) {
  return page.evaluate((span) => new Promise((resolve) => {
    const canvas = document.getElementById('canvas');
    const buffers = new Set();
    const intervals = [];
    window.cradle.takeFrameWork();
    let start = null, last = null;
    const count = (now) => {
      buffers.add(`${canvas.width}x${canvas.height}`);
      if (start === null) start = now;
      else intervals.push(now - last);
      last = now;
      if (now - start < span * 1000) {
        requestAnimationFrame(count);
        return;
      }
      const over = (ms) => intervals.filter((i) => i > ms).length / intervals.length;
      resolve({ fps: intervals.length / ((now - start) / 1000), over20: over(20), over33: over(33),
                work: window.cradle.takeFrameWork(), buffer: `${canvas.width}x${canvas.height}`, buffers: [...buffers] });
    };
    requestAnimationFrame(count);
  }), span);
}

async function tapImage(page, image) {
  const at = await page.evaluate((name) => window.cradle.locate(name), image);
  if (!at) throw new Error('nothing shows ' + image);
  await page.mouse.click(at.x, at.y);
}

const popupOf = (page) => page.evaluate(() => (window.cradle.popup ? window.cradle.popup() : null));

async function waitForPopup(page, name, timeout = 15000) {
  const ok = await page.waitForFunction((wanted) => !window.cradle.popup || window.cradle.popup() === wanted, name,
                                        { timeout }).then(() => true, () => false);
  if (!ok) throw new Error(`the popup ${name} did not open (on top: ${await popupOf(page) || 'none'})`);
}

// A position in units of the visible area (from its bottom left; the
// 1300 x 768 design area fits inside it, centred across) in CSS pixels.
function toPixels([width, height], x, y) {
  const unit = height / Math.max(768, 1300 * height / width);
  return [x * unit, height - y * unit];
}
const visibleWidth = ([width, height]) => width / (height / Math.max(768, 1300 * height / width));

// An e2e script's touches played in real time until `popup` is on top.
async function playUntilPopup(page, script, popup, size) {
  const at = (x, y) => toPixels(size, Number(x), Number(y));
  for (const line of fs.readFileSync(script, 'utf8').split('\n')) {
    const w = line.trim().split(/\s+/);
    if (w[0] === 'wait') await page.waitForTimeout(Number(w[1]) * 1000);
    else if (w[0] === 'frames') await page.waitForTimeout(Number(w[1]) * 1000 / 60);
    else if (w[0] === 'tap') await page.mouse.click(...at(w[1], w[2]));
    else if (w[0] === 'down' || w[0] === 'move' || w[0] === 'up') {
      await page.mouse.move(...at(w[1], w[2]));
      if (w[0] === 'down') await page.mouse.down();
      if (w[0] === 'up') await page.mouse.up();
      // About the frames a move takes in a script, and a moment after a
      // release for what it set off.
      await page.waitForTimeout(w[0] === 'up' ? 300 : 34);
    } else if (w[0] === 'drag') {
      await page.mouse.move(...at(w[1], w[2]));
      await page.mouse.down();
      const steps = Number(w[5]);
      const [x1, y1] = at(w[1], w[2]), [x2, y2] = at(w[3], w[4]);
      for (let i = 1; i <= steps; ++i) {
        await page.mouse.move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
        await page.waitForTimeout(17);
      }
      await page.mouse.up();
    } else if (w[0] === 'popups' && (await popupOf(page)) === popup) return;
  }
  await waitForPopup(page, popup, 5000);
}

function e2eScript(level, [width, height]) {
  const sized = path.join(ROOT, 'tests', 'e2e', `level${level}-play-${width}x${height}.script`);
  return fs.existsSync(sized) ? sized : path.join(ROOT, 'tests', 'e2e', `level${level}-play.script`);
}

// A mini-game of the playroom: its area's offer, the video granted at once.
function miniGame(area, popup) {
  return async (page) => {
    await page.waitForTimeout(2500);
    await tapImage(page, `BP_PlayArea${area}.png`);
    await page.waitForTimeout(800);
    await tapImage(page, 'VideoPopupWatchButton.png');
    await page.waitForTimeout(4500);
    await waitForPopup(page, popup);
  };
}

// Each scene: the page's query, how the page gets there, and the native
// window run that shows the same (its script and the name --profile gives).
const SCENES = [
  { name: 'title', query: '', reach: async (page) => {
    await page.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
    await page.waitForTimeout(1500);
  }, native: { level: null, shown: 'MainScreen' } },
  { name: 'map', query: 'level=0', reach: async (page) => {
    await page.waitForFunction(() => window.cradle.scene() === 'LevelScreen', null, { timeout: 30000 });
    await page.waitForTimeout(2000);
  }, native: { level: 0, shown: 'LevelScreen' } },
  ...[1, 2, 3, 4, 5, 6, 7, 8, 9].map((n) => ({
    name: `level ${n}`, query: `level=${n}`, reach: (page) => page.waitForTimeout(3000),
    native: { level: n, shown: 'LEVEL' },
  })),
  { name: 'jigsaw', query: 'level=8', reach: miniGame(1, 'JIgSaw'), native: { level: 8, area: 1, shown: 'BabyPlaying/JIgSaw' } },
  { name: 'shadow match', query: 'level=8', reach: miniGame(2, 'Shadow_Match'),
    native: { level: 8, area: 2, shown: 'BabyPlaying/Shadow_Match' } },
  { name: 'tracing', query: 'level=8', reach: async (page) => {
    await miniGame(3, 'V1Tracing')(page).catch(async () => {
      if (!(await page.evaluate(() => window.cradle.locate('BP_T_Number1.png')))) throw new Error('the tracing did not open');
    });
  }, native: { level: 8, area: 3, shown: 'BabyPlaying/V1Tracing' } },
  { name: 'level 1 sandwich popup', query: 'level=1', reach: (page) => waitForPopup(page, 'Sandwitch_Popup'),
    native: { level: 1, shown: 'Mommy_Eating/Sandwitch_Popup' } },
  { name: 'level 4 wound popup', query: 'level=4',
    reach: (page, size) => playUntilPopup(page, e2eScript(4, size), 'MommyCleaningPopup', size), native: null },
  { name: 'level 7 oats popup', query: 'level=7',
    reach: (page, size) => playUntilPopup(page, e2eScript(7, size), 'BabyEat_OtsMaking', size), native: null },
  { name: 'level 9 milk popup', query: 'level=9', reach: (page) => waitForPopup(page, 'BsleepPopup1'),
    native: { level: 9, shown: 'BabySleeping/BsleepPopup1' } },
].filter((scene) => !only || only.split(',').includes(scene.name.replace(/ /g, '')));

// Resident memory in MB of the browser's renderer (the largest: the page's)
// and GPU processes, read from /proc.
function chromiumMemory(rootPid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch (e) { /* gone */ }
  }
  const found = { renderer: 0, gpu: 0 };
  const walk = (pid) => {
    for (const child of children.get(pid) || []) {
      try {
        const line = fs.readFileSync(`/proc/${child}/cmdline`, 'utf8');
        const rss = Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${child}/status`, 'utf8'))[1]) / 1024;
        if (line.includes('--type=renderer')) found.renderer = Math.max(found.renderer, rss);
        if (line.includes('--type=gpu-process')) found.gpu = Math.max(found.gpu, rss);
      } catch (e) { /* gone */ }
      walk(child);
    }
  };
  walk(rootPid);
  return found;
}

async function pageMemory(browser, page) {
  const memory = chromiumMemory(process.pid);
  memory.heap = await page.evaluate(() => {
    const heap = window.Module && (window.Module.HEAPU8 || (window.Module.wasmMemory && new Uint8Array(window.Module.wasmMemory.buffer)));
    return heap ? heap.length / 1048576 : 0;
  });
  return memory;
}

async function measurePage(browser, base, size) {
  const rows = [];
  for (const scene of SCENES) {
    let page = null;
    try {
      page = await openPage(browser, base, scene.query, size);
      await scene.reach(page, size);
      await settle(page);
      const rate = await framesPerSecond(page, seconds);
      rate.memory = await pageMemory(browser, page);
      rows.push({ scene, rate });
    } catch (error) {
      if (page && process.env.CRADLE_WEB_SHOTS)
        await page.screenshot({ path: path.join(process.env.CRADLE_WEB_SHOTS, scene.name.replace(/ /g, '-') + '.png') });
      rows.push({ scene, problem: error.message });
    }
    if (page) await page.context().close();
  }
  return rows;
}

// --- The native game in a window ------------------------------------------

const WINDOW_STEADY = /profile window steady (\S+) frames (\d+) period median ([\d.]+) p99 ([\d.]+) worst ([\d.]+) ms/g;
const UNLOCKED = { IsFirstTime: true, WatchAdLevel1: true, WatchAdLevel2: true, WatchAdLevel3: true };
// The playroom's areas in the design area's units.
const AREAS = { 1: [258.0, 398.0], 2: [895.35, 496.05], 3: [1153.0, 265.0] };

function startDisplay([width, height]) {
  const display = `:${90 + Math.floor(Math.random() * 400)}`;
  const server = spawn('Xvfb', [display, '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], { stdio: 'ignore' });
  const stop = () => server.kill();
  process.on('exit', stop);
  return new Promise((resolve) => setTimeout(() => resolve({ display, stop }), 1500));
}

// One window run: `shown` and the level's own scene, period median / p99 in
// ms, and the most memory the process held.
function nativeRun(work, display, cpus, size, { level, area }) {
  const lines = [];
  if (area) {
    const [x, y] = toPixels(size, AREAS[area][0] + (visibleWidth(size) - 1300) / 2, AREAS[area][1]);
    lines.push('wait 2.5', `click ${Math.round(x)} ${Math.round(y)}`, 'wait 3');
  }
  lines.push(`wait ${seconds + 3}`, 'quit');
  const script = path.join(work, 'run.window');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const store = path.join(work, 'store.json');
  fs.writeFileSync(store, JSON.stringify(UNLOCKED));
  const command = ['taskset', '-c', cpus.join(','), cradle, '--window-test', script, '--size', size.join('x'),
                   '--store', store, '--profile', ...(level === null ? [] : ['--level', String(level)])];
  const env = { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy', LP_NUM_THREADS: String(cpus.length),
                XDG_DATA_HOME: path.join(work, 'data') };
  delete env.SDL_VIDEODRIVER;
  return new Promise((resolve) => {
    const child = spawn(command[0], command.slice(1), { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let err = '', peak = 0;
    child.stderr.on('data', (d) => { err += d; });
    // taskset execs the game: the child's pid is the game's.
    const sampler = setInterval(() => {
      try {
        const rss = Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${child.pid}/status`, 'utf8'))[1]) / 1024;
        peak = Math.max(peak, rss);
      } catch (e) { /* not yet, or gone */ }
    }, 250);
    child.on('exit', (status) => {
      clearInterval(sampler);
      const steady = {};
      for (const m of err.matchAll(WINDOW_STEADY)) steady[m[1]] = { frames: Number(m[2]), median: Number(m[3]), p99: Number(m[4]) };
      resolve({ status, steady, memory: peak, err });
    });
  });
}

async function measureNative(cpus, size) {
  const results = new Map();
  if (!fs.existsSync(cradle)) return results;
  const { display, stop } = await startDisplay(size);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'cradle-native-'));
  try {
    const runs = new Map();
    for (const scene of SCENES) {
      if (!scene.native) continue;
      const key = `${scene.native.level}/${scene.native.area || ''}`;
      if (!runs.has(key)) runs.set(key, await nativeRun(work, display, cpus, size, scene.native));
      const run = runs.get(key);
      let shown = scene.native.shown;
      if (shown === 'LEVEL') {
        // The level's own scene: the one shown longest without a popup.
        shown = Object.entries(run.steady).filter(([name]) => !name.includes('/'))
          .sort((a, b) => b[1].frames - a[1].frames)[0]?.[0];
      }
      results.set(scene.name, run.steady[shown] ? { shown, ...run.steady[shown], memory: run.memory }
                                                 : { problem: `no steady ${shown} (exit ${run.status})` });
    }
  } finally {
    stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
  return results;
}

// --- Report -------------------------------------------------------------------

const pad = (text, n) => String(text).padEnd(n);
const lpad = (text, n) => String(text).padStart(n);

async function main() {
  const server = await serve(site);
  console.log('Download sizes:');
  for (const row of downloadSizes())
    console.log(`  ${pad(row.name, 13)} ${lpad((row.bytes / 1024).toFixed(0), 6)} KB  (${(row.gzipped / 1024).toFixed(0)} KB gzipped)`);

  let first = true;
  for (const cores of coreCounts) {
    const cpus = cpuPool.slice(0, cores);
    const browser = await browserOn(cpus);
    for (const size of sizes) {
      if (first && loads > 0) {
        const times = await firstFrameTimes(browser, server.url, size);
        console.log(`Navigation to the first frame at ${size.join('x')} on ${cores} cores (${loads} loads, nothing cached): ` +
                    `median ${median(times).toFixed(0)} ms, range ${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)} ms`);
        first = false;
      }
      const load = os.loadavg()[0].toFixed(0);
      const rows = await measurePage(browser, server.url, size);
      const native = await measureNative(cpus, size);
      console.log(`\n${size.join('x')} on ${cores} cores (taskset -c ${cpus.join(',')}; load average ${load} to ` +
                  `${os.loadavg()[0].toFixed(0)}): page fps, frames over 20 / 33 ms, drawing buffer, game's ms a frame, ` +
                  'renderer / GPU process / wasm heap MB; native frame period median / p99 ms and MB');
      for (const { scene, rate, problem } of rows) {
        const n = native.get(scene.name);
        const nativeText = !n ? '-' : n.problem ? n.problem : `${n.median.toFixed(1)} / ${n.p99.toFixed(1)} ms, ${n.memory.toFixed(0)} MB`;
        if (problem) {
          console.log(`  ${pad(scene.name, 24)} not measured: ${problem}   native ${nativeText}`);
          continue;
        }
        const m = rate.memory;
        const others = rate.buffers.length > 1 ? ` (also ${rate.buffers.filter((b) => b !== rate.buffer).join(', ')})` : '';
        console.log(`  ${pad(scene.name, 24)} ${lpad(rate.fps.toFixed(1), 5)} fps ${lpad((rate.over20 * 100).toFixed(0), 3)}% ` +
                    `${lpad((rate.over33 * 100).toFixed(0), 3)}%  ${pad(rate.buffer + others, 11)} ${rate.work.toFixed(2)} ms  ` +
                    `${m.renderer.toFixed(0)} / ${m.gpu.toFixed(0)} / ${m.heap.toFixed(0)} MB   native ${nativeText}`);
      }
    }
    await browser.close();
  }
  server.close();
}

process.on('SIGINT', () => process.exit(130));
process.on('SIGTERM', () => process.exit(143));
main().catch((error) => {
  console.error('web_page: ' + error.message);
  process.exit(1);
});
