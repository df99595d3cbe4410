// The browser tests of the page's packs (host/web/packs.js, docs/web.md):
//
//   node pack-tests.cjs SITE split [SHOTS]      the title shows before any other pack has come, Play
//                                               waits for the map's; the packs then come in play order
//   node pack-tests.cjs SITE level-waits [SHOTS]  ?level=3 waits on the loading screen while its
//                                               pack fails once and is then held back, then plays it
//   node pack-tests.cjs SITE contents E2E_DIR   every file each level opens, played through its
//                                               e2e script, is in its pack or the first
//
// SITE is build-web/site. Exit status 0 when the test passed.
'use strict';
const fs = require('fs');
const path = require('path');
const { command, runTests } = require('./page.cjs');
const { scriptParameters, playScript, readScript } = require('./play-script.cjs');

function check(condition, message) {
  if (!condition) throw new Error(message);
}

function readIndex(site) {
  return JSON.parse(fs.readFileSync(path.join(site, 'packs.json'), 'utf8'));
}

// A page whose requests for the packs matching `held` wait until release();
// the first `failing` of them fail as a dropped link does.
async function pageHolding(browser, held, { failing = 0, viewport = { width: 1280, height: 720 } } = {}) {
  // The page's own downloads, without the offline worker's (its filling of
  // the build is tested of its own), so that every pack goes by the route.
  const context = await browser.newContext({ viewport, deviceScaleFactor: 1, serviceWorkers: 'block' });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error') console.error('page: ' + text);
    // What the engine says of a file it could not find or read.
    if (/missing image|not found|cannot be shown|not loaded/.test(text)) problems.push(text);
  });
  page.on('pageerror', (error) => console.error('page error: ' + error.message));
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  const requested = [];
  await page.route((url) => held.test(url.pathname), async (route) => {
    requested.push(new URL(route.request().url()).pathname.replace(/.*\//, ''));
    if (requested.length <= failing) {
      await route.abort('internetdisconnected');
      return;
    }
    await released;
    await route.continue();
  });
  return { page, problems, requested, release };
}

async function arrived(page) {
  return page.evaluate(() => window.cradlePacks.arrived());
}

const tests = {
  async split(browser, base, site, shots) {
    const index = readIndex(site);
    const levels = index.packs.slice(1).map((pack) => pack.name);
    const { page, problems, requested, release } = await pageHolding(browser, /\/packs\/(map|level)/);
    await page.goto(base);
    await page.waitForFunction(() => window.cradle && window.cradle.scene && window.cradle.startedAt &&
                                      window.cradle.scene() === 'MainScreen', null, { timeout: 60000 });
    // The Play button's little bounce is over after a second.
    await page.waitForTimeout(1500);
    check((await arrived(page)).join() === 'first', `before the level packs: ${await arrived(page)}`);
    check(await page.evaluate(() => !!window.cradle.locate('MainScreen_Play.png')), 'no Play button on the title');
    // The level packs are asked for after the title, the first level first.
    check(requested.length >= 1 && requested[0].startsWith('map-'), `asked for first: ${requested}`);
    if (shots) await page.screenshot({ path: path.join(shots, 'title-before-level-packs.png') });
    // Play: the map waits for its pack on the loading screen.
    const play = await page.evaluate(() => window.cradle.locate('MainScreen_Play.png'));
    await page.mouse.click(play.x, play.y);
    await page.waitForFunction(() => window.cradle.scene() === 'Loading_Screen', null, { timeout: 10000 })
      .catch(async () => check(false, `Play led to ${await page.evaluate(() => window.cradle.scene())}`));
    release();
    await page.waitForFunction(() => window.cradle.scene() === 'LevelScreen', null, { timeout: 60000 });
    await page.waitForFunction((count) => window.cradlePacks.arrived().length === count, levels.length + 1,
                               { timeout: 60000 });
    const order = requested.map((name) => name.replace(/-.*/, ''));
    check(order.join() === levels.join(), `the level packs came in the order ${order}`);
    check(problems.length === 0, `files missing: ${problems.join(' | ')}`);
    console.log(`ok: the title showed with the first pack alone, the map waited for its pack; ` +
                `${levels.length} packs followed in play order`);
  },

  async 'level-waits'(browser, base, site, shots) {
    // The first two requests fail (the one the level asks for, the one of the
    // background queue): the pack is asked for again.
    const { page, problems, requested, release } = await pageHolding(browser, /\/packs\/level3-/, { failing: 2 });
    await page.goto(base + '?level=3');
    await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 60000 });
    check(await page.evaluate(() => window.cradle.scene()) === 'Loading_Screen', 'level 3 did not wait for its pack');
    // Longer than the loading screen's six seconds.
    await page.waitForTimeout(7000);
    check(await page.evaluate(() => window.cradle.scene()) === 'Loading_Screen', 'level 3 started without its pack');
    check(!(await arrived(page)).includes('level3'), 'the held pack arrived');
    check(requested.length >= 3, `level 3's pack was asked for ${requested.length} time(s) after two failed requests`);
    if (shots) await page.screenshot({ path: path.join(shots, 'level-waiting-for-its-pack.png') });
    release();
    await page.waitForFunction(() => window.cradle.scene() === 'SpaView', null, { timeout: 30000 });
    check(problems.length === 0, `files missing: ${problems.join(' | ')}`);
    console.log('ok: ?level=3 waited on the loading screen for its pack, then played');
  },

  // Each level's own play script through ?automation, with every file the
  // game opens in /assets noted with the scene running before and after the
  // command that opened it.
  async contents(browser, base, site, e2e) {
    const index = readIndex(site);
    const packOf = new Map();
    // A file only levels use has a copy in each of their packs.
    for (const pack of index.packs) {
      for (const file of Object.keys(pack.files)) packOf.set(file, [...(packOf.get(file) || []), pack.name]);
    }
    const levelOfScene = new Map(index.packs.filter((p) => p.scene).map((p) => [p.scene, p.name]));
    const wrong = [];
    let opened = 0;
    for (const pack of index.packs.slice(1)) {
      const names = pack.name === 'map' ? ['levelmap-first-visit']
        : [`${pack.name}-play`, `${pack.name}-play-1300x768`];
      const script = names.map((name) => path.join(e2e, name + '.script')).find((file) => fs.existsSync(file));
      check(script, `no e2e script plays ${pack.name}`);
      const lines = readScript(script);
      const context = await browser.newContext({ viewport: { width: 1300, height: 768 } });
      const page = await context.newPage();
      await page.goto(base + '?' + scriptParameters(lines).toString());
      await page.waitForFunction(() => window.cradle && window.cradle.startedAt, null, { timeout: 60000 });
      await page.evaluate(() => {
        window.opened = [];
        const open = Module.FS.open;
        Module.FS.open = function (file, ...rest) {
          if (typeof file === 'string' && file.startsWith('/assets/')) window.opened.push(file.slice(8));
          return open.call(this, file, ...rest);
        };
      });
      let before = await page.evaluate(() => window.cradle.scene());
      const noting = async (p, line) => {
        const answer = await command(p, line);
        const [files, after] = await p.evaluate(() => [window.opened.splice(0), window.cradle.scene()]);
        for (const name of files) {
          opened += 1;
          const allowed = ['first', levelOfScene.get(before), levelOfScene.get(after)];
          const packs = packOf.get(name) || [];
          if (!packs.some((pack) => allowed.includes(pack))) {
            wrong.push(`${path.basename(script)}: ${name} (in ${packs.join(', ') || 'no pack'}) opened by ${after}`);
          }
        }
        before = after;
        return answer;
      };
      const { problems } = await playScript(page, lines, noting);
      check(problems.length === 0, `${script}: ${problems.join(' | ')}`);
      await context.close();
    }
    check(opened > 100, `only ${opened} files opened: the count of opened files is not working`);
    check(wrong.length === 0, `files outside their level's pack and the first:\n  ${[...new Set(wrong)].join('\n  ')}`);
    console.log(`ok: ${opened} files opened by the map and the nine levels, each in its own pack or the first`);
  },
};

runTests('pack-tests.cjs', tests, { passSite: true });
