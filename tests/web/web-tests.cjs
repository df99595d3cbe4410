// The browser tests of the web page (ctest label "web", docs/web.md):
//
//   node web-tests.cjs SITE script FILE [WxH]     an e2e script through ?automation
//   node web-tests.cjs SITE title-screenshot CRADLE   the page's title = the headless one
//   node web-tests.cjs SITE store-reload          the store survives reloads; a damaged one is reset
//   node web-tests.cjs SITE real-time-play [SHOTS]    a click or a touch on Play opens the level
//                                                 map; a hidden tab is the game's background
//   node web-tests.cjs SITE resolution-...        the drawing buffer (resolution.cjs)
//
// SITE is build-web/site. Exit status 0 when the test passed.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { openPage, command, differingPixels, runTests } = require('./page.cjs');
const { scriptParameters, playScript, readScript } = require('./play-script.cjs');

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function expectOk(page, line) {
  const answer = await command(page, line);
  check(answer[answer.length - 1] === 'ok', `${line}: ${answer.join(' | ')}`);
  return answer.slice(0, -1);
}

// Waits for the title, presses its Play button and waits for the level map.
async function playFromTitle(page, press, shots) {
  await page.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
  // The button's little bounce is over after a second.
  await page.waitForTimeout(1500);
  if (shots) await page.screenshot({ path: path.join(shots, 'title.png') });
  const play = await page.evaluate(() => window.cradle.locate('MainScreen_Play.png'));
  check(play, 'no Play button on the title');
  await press(play.x, play.y);
  await page.waitForFunction(() => window.cradle.scene() === 'LevelScreen', null, { timeout: 10000 });
  if (shots) {
    await page.waitForTimeout(1000);
    await page.screenshot({ path: path.join(shots, 'level-map.png') });
  }
}

// The state of the page's audio context (headless chromium does not hold it
// back before a gesture, as browsers do).
function soundState(page) {
  return page.evaluate(() => window.Module.SDL2 && window.Module.SDL2.audioContext &&
                             window.Module.SDL2.audioContext.state);
}

const tests = {
  async script(browser, base, file, size) {
    const lines = readScript(file);
    const params = scriptParameters(lines, size);
    check(params, `${file} has an option the page has no parameter for`);
    const [width, height] = (params.get('size') || '1920x1080').split('x').map(Number);
    const page = await openPage(browser, base, params.toString(), { width, height });
    const { problems, printed } = await playScript(page, lines, command);
    if (problems.length) {
      console.error(printed.map((line, i) => `${String(i + 1).padStart(6)}  ${line}`).join('\n'));
      throw new Error(`${file}:\n  ${problems.join('\n  ')}`);
    }
    console.log(`ok: ${path.basename(file)} at ${params.get('size') || '1920x1080'} (${printed.length} lines checked)`);
  },

  // The same frame headless and in the page: all but a few pixels identical
  // (the page draws with the browser's WebGL, headless runs with Mesa).
  async 'title-screenshot'(browser, base, cradle) {
    const lines = ['wait 1.5', 'screenshot title.png'];
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'cradle-web-'));
    try {
      fs.writeFileSync(path.join(work, 'title.script'), lines.join('\n') + '\n');
      execFileSync(path.resolve(cradle), ['--headless', '--size', '1024x768', '--script', 'title.script'], { cwd: work });
      const headless = 'data:image/png;base64,' + fs.readFileSync(path.join(work, 'title.png')).toString('base64');
      const page = await openPage(browser, base, 'automation&size=1024x768', { width: 1024, height: 768 });
      await expectOk(page, lines[0]);
      const [shown] = await expectOk(page, 'screenshot title.png');
      check(shown.startsWith('data:image/png;base64,'), 'screenshot did not answer with a data: URL');
      const result = await differingPixels(page, headless, shown);
      check(!result.sizes, `the screenshots differ in size: ${result.sizes}`);
      const share = result.differing / result.total;
      console.log(`title: ${result.differing} of ${result.total} pixels differ (${(share * 100).toFixed(3)}%)`);
      check(share < 0.001, 'the page and the headless game draw different titles');
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  },

  // The real-time page seeds the store at its first start and writes it
  // into the browser's storage; automation pages on the same store see it,
  // and what one of them changes is there after a reload.
  async 'store-reload'(browser, base) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    const playing = await openPage(browser, base, '', { context });
    await playing.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
    await playing.waitForTimeout(500);
    await playing.close();

    let page = await openPage(browser, base, 'automation&store=saved', { context });
    await expectOk(page, 'expect store IsFirstTime true');
    await expectOk(page, 'expect store WatchAdLevel1 false');
    await expectOk(page, 'reward');
    await expectOk(page, 'expect store WatchAdShowSuccessFully true');
    await page.reload();
    await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 120000 });
    await expectOk(page, 'expect store WatchAdShowSuccessFully true');
    await expectOk(page, 'expect store IsFirstTime true');
    // A fresh automation page starts from an empty store, as headless.
    page = await openPage(browser, base, 'automation', { context });
    const answer = await command(page, 'expect store WatchAdShowSuccessFully true');
    check(answer[answer.length - 1].startsWith('fail '), 'a page without store=saved saw the saved store');
    // A damaged store starts with defaults and says so once, as on the
    // desktop: the parser's exception is caught in the page too.
    page = await openPage(browser, base, 'automation&store=' + encodeURIComponent('{"IsFirstTime": tru'), { context });
    const damaged = (await expectOk(page, 'log')).filter((line) => /is damaged .*starting with defaults/.test(line));
    check(damaged.length === 1, 'a damaged store was not reported once');
    await expectOk(page, 'expect store IsFirstTime true');
    console.log('ok: the store survives a reload; a damaged one starts with defaults');
  },

  // A click on Play opens the level map, with sound; so does a touch on a
  // touch screen of pixel ratio 2, where the canvas fills the window in
  // device pixels. A hidden tab plays no frame until it is shown again.
  async 'real-time-play'(browser, base, shots) {
    const mouse = await openPage(browser, base, '', { width: 1280, height: 720 });
    await playFromTitle(mouse, (x, y) => mouse.mouse.click(x, y), shots);
    check(await soundState(mouse) === 'running', `the sound is ${await soundState(mouse)} after a click`);
    // The tab's visibility as the browser reports it; the frames played so far.
    const showTab = (shown) => mouse.evaluate((state) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => !state });
      document.dispatchEvent(new Event('visibilitychange'));
      return window.cradle.frames();
    }, shown);
    const hiddenAt = await showTab(false);
    await mouse.waitForTimeout(500);
    check(await mouse.evaluate(() => window.cradle.frames()) === hiddenAt, 'the game played frames in a hidden tab');
    const shownAt = await showTab(true);
    await mouse.waitForFunction((at) => window.cradle.frames() > at, shownAt, { timeout: 10000 })
      .catch(() => check(false, 'the game did not come back when the tab was shown'));

    const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 2,
                                               hasTouch: true, isMobile: true });
    const touch = await openPage(browser, base, 'resolution=full', { context });
    const canvas = await touch.evaluate(() => [document.getElementById('canvas').width,
                                               document.getElementById('canvas').height]);
    check(canvas[0] === 2560 && canvas[1] === 1440, `the canvas is ${canvas.join('x')} pixels, not 2560x1440`);
    await playFromTitle(touch, (x, y) => touch.touchscreen.tap(x, y));
    console.log('ok: a click and a touch on Play open the level map; a hidden tab pauses the game');
  },
};

Object.assign(tests, require('./resolution.cjs'));

runTests('web-tests.cjs', tests);
