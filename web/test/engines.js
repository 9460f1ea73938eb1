// The two browser engines beside chromium that phones run, driven alike for web/test/engine.js:
// Gecko (Debian's firefox-esr, through puppeteer's WebDriver BiDi) and WebKit (WebKitGTK's
// MiniBrowser, through WebKitWebDriver and selenium-webdriver), each with a window on a display of
// its own (Xvfb): headless Firefox draws WebGL into a corner of a high-density canvas.
//
// An engine: { name, open(url), run(fn, arg) (fn's result, awaited, in the page), click(x, y) (CSS
// pixels), screenshot() (a PNG), reload(), close() }.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { sleep } = require('./site');

const firefox = process.env.BOINGY_FIREFOX || '/usr/bin/firefox-esr';
const webkitDriver = process.env.BOINGY_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const miniBrowser = process.env.BOINGY_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// The window's size: a phone held in landscape, as the chromium test's.
const size = { width: 844, height: 390 };

// An X display of its own (Xvfb picks a free number and says it): { display, stop() }.
function startDisplay() {
  return new Promise((resolve, reject) => {
    const xvfb = childProcess.spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let said = '';
    let errors = '';
    xvfb.stderr.on('data', (chunk) => { errors += chunk; });
    xvfb.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n')) resolve({ display: `:${said.trim()}`, stop: () => xvfb.kill() });
    });
    xvfb.on('error', (error) => reject(new Error(`Xvfb cannot start (${error.message}): scripts/install-deps web installs it`)));
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it gave a display: ${errors.trim()}`)));
  });
}

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Firefox with a window, the page `size` CSS pixels at a device pixel ratio of 3.
async function openFirefox(display) {
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-web-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefox, headless: false, userDataDir: profile,
    env: { ...process.env, DISPLAY: display, MOZ_HEADLESS: '' },
    extraPrefsFirefox: { 'media.autoplay.default': 5, 'media.volume_scale': '0.0' },
  });
  const page = await browser.newPage();
  await page.setViewport({ ...size, deviceScaleFactor: 3 });
  return {
    name: 'firefox',
    open: (url) => page.goto(url, { waitUntil: 'load' }),
    run: (fn, arg) => page.evaluate(fn, arg === undefined ? null : arg),
    click: (x, y) => page.mouse.click(x, y),
    screenshot: async () => Buffer.from(await page.screenshot()),
    reload: () => page.reload({ waitUntil: 'load' }),
    close: async () => {
      await browser.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// WebKitGTK's MiniBrowser through WebKitWebDriver, at a device pixel ratio of 2 (GDK_SCALE).
async function openWebKit(display) {
  const { Builder, Origin } = require('selenium-webdriver');
  const port = await freePort();
  const driverProcess = childProcess.spawn(webkitDriver, [`--port=${port}`, '--host=127.0.0.1'],
    { env: { ...process.env, DISPLAY: display, GDK_SCALE: '2', GDK_BACKEND: 'x11' }, stdio: 'ignore' });
  const ended = new Promise((resolve) => driverProcess.on('exit', resolve));
  let driver = null;
  try {
    for (let tries = 0; !driver; tries++) {
      try {
        driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
        }).build();
      } catch (error) {
        if (tries >= 50) throw new Error(`WebKitWebDriver did not answer on port ${port}: ${error.message}`);
        await sleep(100);
      }
    }
    await driver.manage().window().setRect(size);
  } catch (error) {
    driverProcess.kill();
    throw error;
  }
  // The page's function, its promise awaited; a throw in the page comes back as one here.
  const run = async (fn, arg) => {
    const answer = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => (${fn})(arguments[0]))
         .then((value) => done({ value: value === undefined ? null : value }), (error) => done({ error: String(error && error.stack || error) }));`,
      arg === undefined ? null : arg);
    if (answer.error) throw new Error(answer.error);
    return answer.value;
  };
  return {
    name: 'webkit',
    open: (url) => driver.get(url),
    run,
    click: (x, y) => driver.actions({ async: true }).move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT })
      .press().release().perform(),
    screenshot: async () => Buffer.from(await driver.takeScreenshot(), 'base64'),
    reload: () => driver.navigate().refresh(),
    close: async () => {
      await driver.quit().catch(() => {});
      driverProcess.kill();
      await Promise.race([ended, sleep(3000)]);
    },
  };
}

const engines = { firefox: openFirefox, webkit: openWebKit };

module.exports = { engines, startDisplay };
