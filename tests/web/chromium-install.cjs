// The page in Debian's chromium (playwright-core, as web-tests.cjs): what
// every engine checks (engine-checks.cjs), and what makes it a tablet's
// game: the start with no network, the worker that keeps whole builds, the
// manifest and its icons, the picture over an upright tablet, the
// fullscreen button, and the store's read in a time limit.
//
//   node chromium-install.cjs SITE (engine | offline | worker-update | manifest | portrait |
//                                   fullscreen | store-time-limit) [SHOTS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { serve, openPage, command, runTests } = require('./page.cjs');
const { engineChecks, check, sleep } = require('./engine-checks.cjs');

function playwrightDriver(page) {
  return {
    name: 'chromium',
    open: (url) => page.goto(url),
    run: (source) => page.evaluate(new Function(source)),
    click: (x, y) => page.mouse.click(x, y),
    reload: () => page.reload(),
    leave: () => page.goto('about:blank'),
    back: () => page.goBack(),
    screenshot: (file) => page.screenshot({ path: file }),
  };
}

async function playing(page) {
  const at = await page.evaluate(() => window.cradle.frames());
  await page.waitForFunction((n) => window.cradle.frames() > n + 2, at, { timeout: 10000 });
}

async function paused(page) {
  const at = await page.evaluate(() => window.cradle.frames());
  await sleep(500);
  return await page.evaluate(() => window.cradle.frames()) === at;
}

// Waits until the worker controls the page and has kept the site's build
// whole; resolves with the build's name.
async function keptBuild(page, timeout = 60000) {
  const build = JSON.parse(await page.evaluate(() => fetch('build-files.json', { cache: 'no-store' })
    .then((r) => r.text()))).build;
  await until(page, async (name) => {
    if (!navigator.serviceWorker.controller) return false;
    const cache = await caches.open('cradle-build-' + name);
    return !!(await cache.match('build-files.json'));
  }, build, timeout);
  return build;
}

// Polls an async question in the page (waitForFunction takes a promise for
// a yes).
async function until(page, question, argument, timeout, what = String(question).slice(0, 100)) {
  const end = Date.now() + timeout;
  while (!await page.evaluate(question, argument).catch(() => false)) {
    check(Date.now() < end, `timed out waiting for ${what}`);
    await sleep(250);
  }
}

const buildCaches = (page) => page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('cradle-build-')));

// A copy of the site that a test may change as a new build would.
function copySite(site) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'cradle-site-'));
  fs.cpSync(site, copy, { recursive: true });
  return copy;
}

// A new build in `folder`: page.js marks the page as it, and the list
// names the new files (as the build makes it).
function makeBuild(folder, mark) {
  fs.appendFileSync(path.join(folder, 'page.js'), `\nwindow.cradleBuildMark = ${JSON.stringify(mark)};\n`);
  execFileSync('python3', [path.join(__dirname, '..', '..', 'tools', 'web', 'build_files.py'), folder]);
}

const tests = {
  async engine(browser, base, site, shots) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    await engineChecks(playwrightDriver(await context.newPage()), base, shots);
  },

  // Loaded once, the game starts and plays with no network, on any query,
  // with the progress kept; HEAD goes to the network as it is.
  async offline(browser, base) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const first = await openPage(browser, base, '', { context });
    await keptBuild(first);
    const saved = await openPage(browser, base, 'automation&store=saved', { context });
    const answer = await command(saved, 'reward');
    check(answer[answer.length - 1] === 'ok', 'reward: ' + answer.join(' | '));
    await first.close();
    await saved.close();

    await context.setOffline(true);
    for (const query of ['', 'level=1']) {
      const page = await openPage(browser, base, query, { context });
      await playing(page);
      if (query === 'level=1') {
        await page.waitForFunction(() => window.cradle.scene() === 'Mommy_Eating', null, { timeout: 30000 });
      }
      const head = await page.evaluate(() => fetch('index.wasm', { method: 'HEAD' }).then(() => 'answered', () => 'failed'));
      check(head === 'failed', 'a HEAD request offline was answered from the kept build');
      await page.close();
    }
    const page = await openPage(browser, base, 'automation&store=saved', { context });
    const kept = await command(page, 'expect store WatchAdShowSuccessFully true');
    check(kept[kept.length - 1] === 'ok', 'offline, the saved progress is gone: ' + kept.join(' | '));
    console.log('ok: with no network the game starts on the title and on ?level=1, with its progress');
  },

  // An updated build is fetched while the kept one plays and taken whole at
  // the next start; the older cache goes. A server whose list names files it
  // does not serve yet (a build being copied in) is never taken.
  async 'worker-update'(browser, base, site) {
    const cases = [
      { name: 'a whole new build', change: (folder) => makeBuild(folder, 'B'), taken: 'B' },
      { name: 'a list ahead of its files',
        change: (folder) => {
          const page = path.join(folder, 'page.js');
          const before = fs.readFileSync(page);
          makeBuild(folder, 'C');
          fs.writeFileSync(page, before);
        },
        taken: undefined },
    ];
    for (const { name, change, taken } of cases) {
      const folder = copySite(site);
      const server = await serve(folder);
      try {
        const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
        let page = await openPage(browser, server.url, '', { context });
        const first = await keptBuild(page);
        change(folder);
        // The next start still plays the kept build, and looks for another.
        await page.reload();
        await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 60000 });
        check(await page.evaluate(() => window.cradleBuildMark) === undefined, `${name}: the build changed mid-way`);
        if (taken) {
          await until(page, async () => {
            const builds = (await caches.keys()).filter((n) => n.startsWith('cradle-build-'));
            const whole = await Promise.all(builds.map(async (n) => !!(await (await caches.open(n)).match('build-files.json'))));
            return builds.length === 2 && whole.every(Boolean);
          }, null, 60000, 'the new build kept beside the old');
        } else {
          await sleep(3000);
        }
        await page.close();
        page = await openPage(browser, server.url, '', { context });
        const mark = await page.evaluate(() => window.cradleBuildMark);
        check(mark === taken, `${name}: the start after the update plays build ${mark}, not ${taken}`);
        // Every file of the page from one build: index.js with its own wasm.
        await playing(page);
        if (taken) {
          await until(page, (old) => caches.keys().then((names) => !names.includes('cradle-build-' + old)),
                      first, 20000, 'the old build to go');
        }
        const left = await buildCaches(page);
        check(left.length === 1, `${name}: ${left.length} builds kept (${left.join(', ')})`);
        await context.close();
      } finally {
        server.close();
        fs.rmSync(folder, { recursive: true, force: true });
      }
    }
    console.log('ok: an updated build is taken whole at the next start and the older one goes; a half-copied one never');
  },

  // The manifest as Chromium reads it, its icons at their sizes (the
  // maskable one filled to its corners), and the iOS tags.
  async manifest(browser, base) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await openPage(browser, base, '', { context });
    const cdp = await context.newCDPSession(page);
    const { errors, data } = await cdp.send('Page.getAppManifest');
    check(errors.length === 0, 'manifest errors: ' + JSON.stringify(errors));
    const manifest = JSON.parse(data);
    for (const [key, value] of [['name', 'Cradle'], ['short_name', 'Cradle'], ['start_url', './'],
                                ['display', 'fullscreen'], ['orientation', 'landscape']]) {
      check(manifest[key] === value, `manifest ${key} is ${manifest[key]}, not ${value}`);
    }
    const listed = [...manifest.icons, { src: await page.evaluate(() => document.querySelector('link[rel=apple-touch-icon]').getAttribute('href')),
                                         sizes: '180x180', purpose: 'apple' }];
    const measured = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
      const image = new Image();
      image.src = icon.src;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context2d = canvas.getContext('2d');
      context2d.drawImage(image, 0, 0);
      return { size: `${image.naturalWidth}x${image.naturalHeight}`, corner: context2d.getImageData(0, 0, 1, 1).data[3] };
    })), listed);
    listed.forEach((icon, i) => {
      check(measured[i].size === icon.sizes, `${icon.src} is ${measured[i].size}, not ${icon.sizes}`);
      if (icon.purpose === 'maskable' || icon.purpose === 'apple') {
        check(measured[i].corner === 255, `${icon.src} is not filled to its corners`);
      }
    });
    check(['192x192', '512x512'].every((size) => manifest.icons.some((icon) => icon.sizes === size && icon.purpose !== 'maskable')),
          'no plain icons of 192 and 512 pixels');
    check(manifest.icons.some((icon) => icon.purpose === 'maskable'), 'no maskable icon');
    const tags = await page.evaluate(() => ['apple-mobile-web-app-capable', 'apple-mobile-web-app-title']
      .map((name) => document.querySelector(`meta[name=${name}]`) && document.querySelector(`meta[name=${name}]`).content));
    check(tags[0] === 'yes' && tags[1] === 'Cradle', 'the iOS home-screen tags are missing');
    console.log(`ok: the manifest reads without errors; ${listed.length} icons at their sizes`);
  },

  // On a touch screen held upright the picture covers the paused game until
  // it is turned; a tall desktop window plays on.
  async portrait(browser, base, site, shots) {
    const context = await browser.newContext({ viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2,
                                               hasTouch: true, isMobile: true });
    const page = await openPage(browser, base, '', { context });
    await page.waitForFunction(() => !document.getElementById('turn').hidden, null, { timeout: 10000 });
    check(await paused(page), 'the game plays on under the picture');
    await sleep(1200);
    if (shots) await page.screenshot({ path: path.join(shots, 'portrait.png') });
    await page.setViewportSize({ width: 1024, height: 768 });
    await page.waitForFunction(() => document.getElementById('turn').hidden, null, { timeout: 10000 });
    await playing(page);

    const desktop = await openPage(browser, base, '', { width: 768, height: 1024 });
    await playing(desktop);
    check(await desktop.evaluate(() => document.getElementById('turn').hidden), 'a tall desktop window shows the picture');
    console.log('ok: an upright tablet shows the picture over the paused game until turned; a tall window plays');
  },

  // The button fades after a few seconds and comes back with the mouse; on an
  // iPad with only webkitRequestFullscreen (which returns nothing) it works.
  async fullscreen(browser, base) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    await context.addInitScript(() => {
      const root = Element.prototype;
      delete root.requestFullscreen;
      Object.defineProperty(Element.prototype, 'requestFullscreen', { value: undefined, configurable: true });
      root.webkitRequestFullscreen = function () {
        window.cradleFullscreenAsked = (window.cradleFullscreenAsked || 0) + 1;
      };
      // How often the page asks the browser to keep its store, over reloads.
      const persist = StorageManager.prototype.persist;
      StorageManager.prototype.persist = function () {
        localStorage.setItem('cradlePersistCalls', String(Number(localStorage.getItem('cradlePersistCalls') || 0) + 1));
        return persist.call(this);
      };
    });
    const page = await openPage(browser, base, '', { context });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const faded = () => page.evaluate(() => document.getElementById('fullscreen').classList.contains('faded'));
    check(!await page.evaluate(() => document.getElementById('fullscreen').hidden), 'no fullscreen button');
    check(!await faded(), 'the button is faded at the start');
    const box = await page.locator('#fullscreen').boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    check(await page.evaluate(() => window.cradleFullscreenAsked) === 1, 'the prefixed fullscreen call was not made');
    check(await page.evaluate(() => document.activeElement === document.getElementById('canvas')), 'the canvas has no focus');
    check(errors.length === 0, 'page errors: ' + errors.join('; '));
    await page.waitForFunction(() => document.getElementById('fullscreen').classList.contains('faded'), null, { timeout: 8000 });
    const under = await page.evaluate(([x, y]) => document.elementFromPoint(x, y).id, [box.x + box.width / 2, box.y + box.height / 2]);
    check(under === 'canvas', `a faded button still takes the touches (${under})`);
    await page.mouse.move(300, 300);
    await page.mouse.move(320, 310);
    check(!await faded(), 'the button did not come back with the mouse');

    // The store's keeping is asked for at the first touch, once ever.
    const asked = () => page.evaluate(() => Number(localStorage.getItem('cradlePersistCalls') || 0));
    await page.waitForFunction(() => localStorage.getItem('cradlePersistCalls') === '1', null, { timeout: 5000 })
      .catch(() => check(false, 'the page did not ask the browser to keep its store'));
    await page.reload();
    await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 60000 });
    await page.mouse.click(300, 300);
    await sleep(500);
    check(await asked() === 1, `the page asked ${await asked()} times to keep its store`);
    console.log('ok: the fullscreen button fades, comes back with the mouse and works with the prefixed call; ' +
                'the store is asked to be kept once');
  },

  // A store that does not answer: the game starts within the time limit and
  // says that the progress could not be read.
  async 'store-time-limit'(browser, base) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    await context.addInitScript(() => {
      IDBFactory.prototype.open = function () {
        return {};
      };
    });
    const started = Date.now();
    const page = await openPage(browser, base, '', { context });
    const waited = Date.now() - started;
    await playing(page);
    const notice = await page.evaluate(() => !document.getElementById('notice').hidden &&
                                             document.getElementById('notice').textContent);
    check(notice && /could not be read/.test(notice), 'no word that the progress could not be read');
    check(waited < 30000, `the game took ${waited} ms to start`);
    console.log(`ok: a store that never answers: the game started after ${waited} ms and says so`);
  },
};

runTests('chromium-install.cjs', tests, { passSite: true });
