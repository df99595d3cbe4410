// What every browser engine's test checks of the real-time page, through a
// small driver of that engine (firefox.cjs, webkit.cjs, chromium-install.cjs):
// the page starts, real clicks go from the title to the level map and into
// level 1, the store survives a reload, and leaving the game and coming back
// starts it every time. Also the virtual display those tests draw on.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Xvfb on a display it picks itself; resolves with { display, stop }.
function startXvfb(width = 1920, height = 1080) {
  return new Promise((resolve, reject) => {
    const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
                        { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let number = '';
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it showed a display`)));
    child.stdio[3].on('data', (chunk) => {
      number += chunk;
      if (number.includes('\n')) {
        resolve({ display: ':' + number.trim(), stop: () => child.kill() });
      }
    });
  });
}

// The page's own state, read in the page: started, playing, the problem it
// shows, and the errors it has seen since `watchErrors`.
const PAGE_STATE = `const ask = (question, otherwise) => {
  try {
    return window.cradle && window.cradle.startedAt ? question() : otherwise;
  } catch (error) {
    (window.cradleSeenErrors = window.cradleSeenErrors || []).push('asking the game: ' + error);
    return otherwise;
  }
};
return {
  started: !!(window.cradle && window.cradle.startedAt),
  frames: ask(() => window.cradle.frames(), 0),
  scene: ask(() => window.cradle.scene(), ''),
  problem: document.getElementById('problem') && !document.getElementById('problem').hidden
    ? document.getElementById('problem-text').textContent : '',
  percent: document.getElementById('percent') ? document.getElementById('percent').textContent : '',
  errors: window.cradleSeenErrors || [],
  hidden: document.hidden,
};`;
const WATCH_ERRORS = `if (!window.cradleSeenErrors) {
  window.cradleSeenErrors = [];
  window.addEventListener('error', (event) => window.cradleSeenErrors.push(String(event.message)));
  window.addEventListener('unhandledrejection', (event) => window.cradleSeenErrors.push(String(event.reason)));
}
return true;`;

// Waits until the game runs and plays frames; fails on a problem shown or
// a bar that stays.
async function waitForGame(driver, what, timeout = 120000) {
  const end = Date.now() + timeout;
  let state = null, failure = '';
  for (;;) {
    state = await driver.run(PAGE_STATE).catch((error) => {
      failure = error.message;
      return null;
    });
    if (state && state.problem) throw new Error(`${what}: the page shows "${state.problem}"`);
    if (state && state.errors.length) throw new Error(`${what}: ${state.errors.join('; ')}`);
    if (state && state.started) break;
    if (Date.now() > end) {
      const where = driver.where ? await driver.where().catch((e) => `unknown: ${e.message}`) : '';
      throw new Error(`${what}: the game did not start in ${timeout} ms (bar at ${state && state.percent}; ` +
                      `at ${where}; ${failure || 'the page answered'})`);
    }
    await sleep(200);
  }
  await driver.run(WATCH_ERRORS);
  const before = state.frames;
  for (;;) {
    state = await driver.run(PAGE_STATE);
    if (state.errors.length) throw new Error(`${what}: ${state.errors.join('; ')}`);
    if (state.frames > before + 2) return state;
    if (Date.now() > end) {
      throw new Error(`${what}: the game started but plays no frames (${state.frames} played, ` +
                      `${state.hidden ? 'hidden' : 'shown'}, scene ${state.scene || 'none'})`);
    }
    await sleep(100);
  }
}

async function waitForScene(driver, scene, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const state = await driver.run(PAGE_STATE);
    if (state.errors.length) throw new Error(`waiting for ${scene}: ${state.errors.join('; ')}`);
    if (state.scene === scene) return;
    if (Date.now() > end) throw new Error(`${scene} did not come in ${timeout} ms (the scene is ${state.scene})`);
    await sleep(150);
  }
}

// Clicks the middle of the image once it stands still in the window (the
// level map pans on its first visit; the level pictures bob a few pixels).
async function clickImage(driver, image, timeout = 15000) {
  const where = `const at = window.cradle.locate(${JSON.stringify(image)});
    return at && at.x >= 0 && at.y >= 0 && at.x < innerWidth && at.y < innerHeight ? at : null;`;
  const end = Date.now() + timeout;
  let last = null;
  for (;;) {
    const at = await driver.run(where);
    if (at && last && Math.abs(at.x - last.x) < 12 && Math.abs(at.y - last.y) < 12) {
      await driver.click(at.x, at.y);
      return;
    }
    check(Date.now() < end, `${image} is not in the window, standing still (last at ${JSON.stringify(at)})`);
    last = at;
    await sleep(400);
  }
}

// The checks, in order; `driver` has open(url), run(source) -> value,
// click(x, y), reload(), leave() (to another page), back(), screenshot(file)
// and a `name`.
async function engineChecks(driver, base, shots) {
  const shot = async (name) => {
    if (shots) await driver.screenshot(path.join(shots, `${driver.name}-${name}.png`));
  };

  await driver.open(base);
  await waitForGame(driver, 'the first start');
  await waitForScene(driver, 'MainScreen');
  // The Play button's bounce is over after a second.
  await sleep(1500);
  await shot('title');
  await clickImage(driver, 'MainScreen_Play.png');
  await waitForScene(driver, 'LevelScreen');
  // The first visit pans from the map's far end to level 1.
  await sleep(3500);
  await shot('level-map');
  await clickImage(driver, 'LS_Level1_1.png');
  await waitForScene(driver, 'Mommy_Eating', 60000);
  await sleep(1000);
  await shot('level1');
  console.log(`ok: ${driver.name}: clicks go from the title to the level map and into level 1`);

  // The store: the first start seeded it; the automation page on the
  // player's store sees it, and a reward written there survives a reload.
  await driver.open(base + '?automation&store=saved');
  await waitForAutomation(driver);
  await expectOk(driver, 'expect store IsFirstTime true');
  await expectOk(driver, 'reward');
  await driver.reload();
  await waitForAutomation(driver);
  await expectOk(driver, 'expect store WatchAdShowSuccessFully true');
  console.log(`ok: ${driver.name}: the store survives a reload`);

  // Ten times away and back: through the history (the back-forward cache
  // keeps the page frozen where the browser has one) and, every other
  // time, a new load of the game while the old page may sit in that cache.
  await driver.open(base);
  await waitForGame(driver, 'before leaving');
  for (let cycle = 1; cycle <= 10; ++cycle) {
    if (process.env.CRADLE_TEST_VERBOSE) console.log(`cycle ${cycle} at ${new Date().toISOString()}`);
    await driver.leave();
    await sleep(500);
    if (cycle % 2 === 1) {
      await driver.back();
    } else {
      await driver.open(base + '?level=0');
    }
    await waitForGame(driver, `leave-and-return cycle ${cycle}`, 60000);
  }
  await shot('after-returning');
  console.log(`ok: ${driver.name}: the game started after each of 10 leave-and-return cycles`);
}

async function waitForAutomation(driver) {
  const end = Date.now() + 60000;
  for (;;) {
    const state = await driver.run(PAGE_STATE).catch(() => null);
    if (state && state.problem) throw new Error(`automation page: the page shows "${state.problem}"`);
    if (state && state.started) return;
    if (Date.now() > end) throw new Error('the automation page did not start');
    await sleep(200);
  }
}

async function expectOk(driver, line) {
  const answer = await driver.run(`return window.cradle.command(${JSON.stringify(line)});`);
  check(answer[answer.length - 1] === 'ok', `${line}: ${answer.join(' | ')}`);
}

// Runs `body(server.url, shots, site)` with the site served; the exit status says.
function main(name, body) {
  const { serve } = require('./page.cjs');
  const site = process.argv[2];
  check(site && fs.existsSync(path.join(site, 'index.html')), `usage: ${name} SITE [SHOTS]`);
  (async () => {
    const server = await serve(site);
    try {
      await body(server.url, process.argv[3], site);
    } finally {
      server.close();
    }
  })().then(() => process.exit(0), (error) => {
    console.error(`FAIL: ${name}: ${error && error.stack || error}`);
    process.exit(1);
  });
}

module.exports = { engineChecks, startXvfb, waitForGame, waitForScene, main, check, sleep, PAGE_STATE };
