// The page in Debian's firefox-esr, driven over WebDriver BiDi by
// puppeteer-core (tests/web/package-lock.json pins it), on a virtual display
// of its own: headless Firefox has no WebGL, so it draws under Xvfb.
//
//   node firefox.cjs SITE [SHOTS]
'use strict';
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { engineChecks, startXvfb, main } = require('./engine-checks.cjs');

main('firefox.cjs', async (base, shots) => {
  const xvfb = await startXvfb();
  let browser = null;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox', headless: false,
      executablePath: execFileSync('sh', ['-c', 'command -v firefox-esr'], { encoding: 'utf8' }).trim(),
      env: { ...process.env, DISPLAY: xvfb.display, MOZ_CRASHREPORTER_DISABLE: '1' },
      defaultViewport: { width: 1280, height: 720 },
      extraPrefsFirefox: { 'webgl.force-enabled': true },
    });
    const page = (await browser.pages())[0] || await browser.newPage();
    page.on('console', (message) => {
      if (message.type() === 'error') console.error('page: ' + message.text());
    });
    const navigation = { timeout: 60000, waitUntil: 'domcontentloaded' };
    const driver = {
      name: 'firefox',
      open: (url) => page.goto(url, navigation),
      run: (source) => page.evaluate(new Function(source)),
      click: (x, y) => page.mouse.click(x, y),
      reload: () => page.reload(navigation),
      // A page back from the back-forward cache fires no load: the checks
      // wait for the game themselves.
      // As a player leaves: the page's own navigation, not the driver's (a
      // page back from the back-forward cache fires no load to wait for).
      leave: () => page.evaluate(() => { location.href = 'about:blank'; }).catch(() => {}),
      back: () => page.evaluate(() => history.back()).catch(() => {}),
      screenshot: (file) => page.screenshot({ path: file }),
    };
    await engineChecks(driver, base, shots);
  } finally {
    if (browser) await browser.close().catch(() => {});
    xvfb.stop();
  }
});
