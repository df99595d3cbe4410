// The page in WebKit (Safari's engine, as on an iPad): Debian's
// webkit2gtk-driver runs its MiniBrowser over classic WebDriver
// (webdriver.cjs), on a virtual display of its own: what every engine checks,
// and the start with no server.
//
//   node webkit.cjs SITE [SHOTS]
'use strict';
const fs = require('fs');
const { startSession } = require('./webdriver.cjs');
const { serve } = require('./page.cjs');
const { engineChecks, startXvfb, waitForGame, waitForScene, main, check, sleep } = require('./engine-checks.cjs');

// Debian puts the MiniBrowser in the library folder of its architecture.
function miniBrowser() {
  for (const lib of fs.readdirSync('/usr/lib')) {
    const file = `/usr/lib/${lib}/webkit2gtk-4.1/MiniBrowser`;
    if (fs.existsSync(file)) return file;
  }
  throw new Error('no MiniBrowser (Debian package webkit2gtk-driver)');
}

// As on an iPad in the car: loaded once, the game starts on ?level=1 with
// its server gone (a site of its own, so the worker starts afresh).
async function offlineStart(session, driver, site) {
  const server = await serve(site);
  try {
    await session.goto(server.url);
    await waitForGame(driver, 'the first start of the offline check');
    const keptBuild = `return (async () => {
      if (!navigator.serviceWorker.controller) return false;
      for (const name of await caches.keys()) {
        if (name.startsWith('cradle-build-') && await (await caches.open(name)).match('build-files.json')) return true;
      }
      return false;
    })();`;
    const end = Date.now() + 60000;
    while (!await session.evaluate(keptBuild).catch(() => false)) {
      check(Date.now() < end, 'the worker did not keep the build within 60 s');
      await sleep(250);
    }
    server.stop();
    await session.goto('about:blank');
    await session.goto(server.url + '?level=1');
    await waitForGame(driver, 'the start with the server gone');
    await waitForScene(driver, 'Mommy_Eating', 60000);
    console.log('ok: webkit: loaded once, the game starts on ?level=1 with its server gone');
  } finally {
    server.close();
  }
}

main('webkit.cjs', async (base, shots, site) => {
  const xvfb = await startXvfb();
  process.env.DISPLAY = xvfb.display;
  let session = null;
  try {
    session = await startSession('WebKitWebDriver', {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
    });
    await session.setWindowRect(1280, 720).catch(() => {});
    const driver = {
      name: 'webkit',
      open: (url) => session.goto(url),
      run: (source) => session.evaluate(source),
      click: (x, y) => session.click(x, y),
      reload: () => session.refresh(),
      leave: () => session.evaluate("location.href = 'about:blank';").catch(() => {}),
      back: () => session.evaluate('history.back();').catch(() => {}),
      screenshot: async (file) => fs.writeFileSync(file, await session.screenshot()),
      where: () => session.url(),
    };
    await engineChecks(driver, base, shots);
    await offlineStart(session, driver, site);
  } finally {
    if (session) await session.quit();
    xvfb.stop();
  }
});
