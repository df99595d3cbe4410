// The browser tests of the canvas's drawing buffer (resolution.js,
// docs/web.md "Resolution"), run by web-tests.cjs:
//
//   resolution-follows-load   a page held busy draws fewer pixels, not in the
//                             middle of a press, and all of them again once
//                             the load ends
//   resolution-fixed          ?resolution=S draws S of the pixels; the game's
//                             positions and touches stay the same
'use strict';
const { openPage } = require('./page.cjs');

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const buffer = (page) => page.evaluate(() => window.cradle.resolution.buffer());
const describe = ({ width, height }) => `${width}x${height}`;

async function titleShown(page) {
  await page.waitForFunction(() => window.cradle.scene() === 'MainScreen', null, { timeout: 30000 });
  await page.waitForTimeout(1500);
}

// Every frame of the page spends `ms` of the main thread in a loop of its
// own, as a slow device would; 0 ends it.
function holdBusy(page, ms) {
  return page.evaluate((spin) => {
    window.testLoad = spin;
    const busy = () => {
      if (!window.testLoad) return;
      const end = performance.now() + window.testLoad;
      while (performance.now() < end);
      requestAnimationFrame(busy);
    };
    if (spin) requestAnimationFrame(busy);
  }, ms);
}

module.exports = {
  async 'resolution-follows-load'(browser, base) {
    // A small window, so that a machine's software rasteriser keeps the
    // display's rate without the test's load; the buffer may still go down
    // one step there (the design area keeps 0.55 pixels a unit).
    const full = { width: 1024, height: 576 };
    const page = await openPage(browser, base, '', full);
    await titleShown(page);
    check(await page.evaluate(() => window.cradle.resolution.mode) === 'auto', 'the real-time page does not adapt');
    // The page's own start (the wasm compiling, the first pictures) may
    // run late and lower the buffer for a while: it starts from all pixels.
    await page.waitForFunction((width) => window.cradle.resolution.buffer().width === width, full.width, { timeout: 30000 })
      .catch(async () => check(false, `the buffer starts at ${describe(await buffer(page))}`));
    const play = await page.evaluate(() => window.cradle.locate('MainScreen_Play.png'));

    // Held down (on the sky, away from the buttons), nothing changes.
    await page.mouse.move(20, 20);
    await page.mouse.down();
    await holdBusy(page, 45);
    await page.waitForTimeout(3000);
    check(describe(await buffer(page)) === describe(full), `the buffer changed during a press: ${describe(await buffer(page))}`);
    await page.mouse.up();
    await page.waitForFunction((width) => window.cradle.resolution.buffer().width < width, full.width, { timeout: 10000 })
      .catch(() => check(false, 'a busy page kept drawing all of its pixels'));
    const lowered = await buffer(page);
    const changes = await page.evaluate(() => window.cradle.resolution.changes);
    check(changes[0].median > 1000 / 60 * 1.1, `the buffer was lowered at a median frame of ${changes[0].median} ms`);
    check(Math.abs(lowered.width / lowered.height - full.width / full.height) < 0.02,
          `the lowered buffer ${describe(lowered)} lost the canvas's shape`);
    check(await page.evaluate(() => window.cradle.resolution.scale) >= await page.evaluate(() => window.cradle.resolution.floor()),
          'the buffer went below its floor');
    // The game still places its buttons where they were, in CSS pixels.
    const playLowered = await page.evaluate(() => window.cradle.locate('MainScreen_Play.png'));
    check(Math.abs(playLowered.x - play.x) < 0.5 && Math.abs(playLowered.y - play.y) < 0.5,
          `Play moved from ${JSON.stringify(play)} to ${JSON.stringify(playLowered)}`);

    await holdBusy(page, 0);
    await page.waitForFunction((width) => window.cradle.resolution.buffer().width === width, full.width, { timeout: 90000 })
      .catch(async () => check(false, `the buffer stayed at ${describe(await buffer(page))} after the load ended`));
    const steps = (await page.evaluate(() => window.cradle.resolution.changes)).map((c) => c.scale);
    console.log(`ok: busy, the buffer went from ${describe(full)} to ${describe(lowered)} and back (scales ${steps.join(', ')})`);
  },

  async 'resolution-fixed'(browser, base) {
    const size = { width: 800, height: 600 };
    const fullPage = await openPage(browser, base, 'resolution=full', size);
    await titleShown(fullPage);
    const play = await fullPage.evaluate(() => window.cradle.locate('MainScreen_Play.png'));
    const fullShot = 'data:image/png;base64,' + (await fullPage.screenshot()).toString('base64');
    await fullPage.context().close();

    const page = await openPage(browser, base, 'resolution=0.5', size);
    await titleShown(page);
    check(describe(await buffer(page)) === '400x300', `?resolution=0.5 draws ${describe(await buffer(page))}`);
    const shown = await page.evaluate(() => window.cradle.locate('MainScreen_Play.png'));
    check(Math.abs(shown.x - play.x) < 0.5 && Math.abs(shown.y - play.y) < 0.5,
          `Play is at ${JSON.stringify(shown)} at half the pixels, at ${JSON.stringify(play)} at all of them`);
    // What the browser shows is the whole frame scaled up, not a part of it:
    // all but the edges as at all the pixels.
    const halfShot = 'data:image/png;base64,' + (await page.screenshot()).toString('base64');
    const differing = await page.evaluate(async ([a, b]) => {
      const pixels = async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        const canvas = document.createElement('canvas');
        [canvas.width, canvas.height] = [image.width, image.height];
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height).data;
      };
      const [one, two] = [await pixels(a), await pixels(b)];
      let count = 0;
      for (let i = 0; i < one.length; i += 4) {
        if ([0, 1, 2].some((c) => Math.abs(one[i + c] - two[i + c]) > 48)) ++count;
      }
      return count / (one.length / 4);
    }, [fullShot, halfShot]);
    check(differing < 0.1, `at half the pixels ${(differing * 100).toFixed(1)}% of the title differs from all of them`);
    await page.mouse.click(play.x, play.y);
    await page.waitForFunction(() => window.cradle.scene() === 'LevelScreen', null, { timeout: 10000 })
      .catch(() => check(false, 'a click on Play at half the pixels did not open the level map'));
    console.log('ok: at half the pixels the game places and takes touches as at all of them');
  },
};
