// The page in WebKit (Safari's engine, as on an iPad): Debian's
// webkit2gtk-driver runs its MiniBrowser over classic WebDriver
// (webdriver.cjs), on a virtual display of its own.
//
//   node webkit.cjs SITE [SHOTS]
'use strict';
const fs = require('fs');
const { startSession } = require('./webdriver.cjs');
const { engineChecks, startXvfb, main } = require('./engine-checks.cjs');

// Debian puts the MiniBrowser in the library folder of its architecture.
function miniBrowser() {
  for (const lib of fs.readdirSync('/usr/lib')) {
    const file = `/usr/lib/${lib}/webkit2gtk-4.1/MiniBrowser`;
    if (fs.existsSync(file)) return file;
  }
  throw new Error('no MiniBrowser (Debian package webkit2gtk-driver)');
}

main('webkit.cjs', async (base, shots) => {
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
  } finally {
    if (session) await session.quit();
    xvfb.stop();
  }
});
