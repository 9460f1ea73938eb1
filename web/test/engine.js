// The browser test in the engines beside chromium (web/test/engines.js): Firefox and WebKit, each
// in a window of a landscape phone's size on a display of its own, at a high device pixel ratio.
//
//   NODE_PATH=.../node_modules node web/test/engine.js ENGINE SITE-FOLDER [OUT-FOLDER]
//
// ENGINE: firefox or webkit. Checks what applies there: the first frame shows the title and the
// splash is gone; the canvas has the screen's pixels (at most 2 a CSS pixel) and its picture fills
// the window; a click on Play starts a run whose coins are stored and shown again after a reload;
// once the service worker runs, the page starts with the server stopped; a site whose boingy.wasm
// is missing says on its failure page that the game's files did not load. The screenshots go to
// OUT-FOLDER (default: SITE-FOLDER/../test) as ENGINE-title.png. Ends with the line "N passed,
// N failed"; exits 1 when any check failed.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { sleep, serve, stop } = require('./site');
const { engines, startDisplay } = require('./engines');
const { looks, barless, blackEdges, readStoredBytes, storedCoins, checks } = require('./reading');
// The store's file as the page's IndexedDB holds it (web/pre.js mounts the folder /progress).
const storeDatabase = '/progress';
const storeRecord = '/progress/progress.db';

const name = process.argv[2];
const site = path.resolve(process.argv[3] || 'build-web/site');
const out = path.resolve(process.argv[4] || path.join(site, '..', 'test'));
if (!engines[name]) {
  console.error(`engine: the engine is one of ${Object.keys(engines).join(', ')}, not "${name}"`);
  process.exit(2);
}

const { check, finish } = checks(`${name}: `);

async function until(test, timeoutMs, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test().catch(() => null);
    if (value || Date.now() > end) return value;
    await sleep(stepMs);
  }
}

// The game as the page's probe sees it, with the store's coins as `coins`; null before it runs.
const probe = (engine, names) => engine.run((n) => {
  if (window.boingyFirstFrameMs === undefined) return null;
  const seen = Module.boingyProbe(n, ['Coins']);
  return seen && Object.assign(seen, { coins: seen.prefs.Coins });
}, names);
const firstFrame = (engine) => until(() => probe(engine, ['PlayButton']), 60000);
const centre = (rect) => [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2];

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const broken = fs.mkdtempSync(path.join(os.tmpdir(), `boingy-web-${name}-broken-`));
  const x = await startDisplay();
  let server = await serve(site);
  const port = server.address().port;
  const url = `http://127.0.0.1:${port}/`;
  let engine = null;
  try {
    engine = await engines[name](x.display);
    await engine.open(url);

    // ---- the first frame: the title, the splash gone ----
    let seen = await firstFrame(engine);
    if (!check(seen && seen.objects.PlayButton.visible, 'the page draws its first frame, the title')) throw new Error('no first frame within 60 s');
    // The splash goes with the first frame, or in the frame after the browser's first paint.
    await until(() => engine.run(() => getComputedStyle(document.getElementById('splash')).display === 'none'), 2000);
    const page = await engine.run(() => ({
      splash: getComputedStyle(document.getElementById('splash')).display, failure: getComputedStyle(document.getElementById('failure')).display,
      ratio: devicePixelRatio, width: innerWidth, height: innerHeight,
      canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
    }));
    check(page.splash === 'none' && page.failure === 'none', 'the splash is gone once the first frame is drawn, no failure shown',
      `splash ${page.splash}, failure ${page.failure}`);

    // ---- a high-density screen, filled ----
    const scale = Math.min(page.ratio, 2);
    const wanted = [Math.round(page.width * scale), Math.round(page.height * scale)];
    check(page.ratio >= 2 && Math.abs(page.canvas[0] - wanted[0]) <= 1 && Math.abs(page.canvas[1] - wanted[1]) <= 1,
      'on a high-density screen the canvas has 2 pixels a CSS pixel',
      `device pixel ratio ${page.ratio}, ${page.width}x${page.height} CSS pixels, canvas ${page.canvas.join('x')}`);
    await sleep(1500);
    const shot = await engine.screenshot();
    fs.writeFileSync(path.join(out, `${name}-title.png`), shot);
    const shown = looks(shot);
    check(shown.colours > 50 && barless(shown), 'the title fills the window, no bars', `${shown.colours} colours; ${blackEdges(shown)}`);

    // ---- a run's coins, stored and shown again after a reload ----
    await engine.click(...centre(seen.objects.PlayButton.rect));
    const running = await until(async () => {
      const s = await probe(engine, ['PauseButton']);
      return s && s.objects.PauseButton.visible ? s : null;
    }, 5000);
    check(running, 'a click on Play starts a run');
    seen = await until(async () => {
      const s = await probe(engine, []);
      return s && s.coins > 0 ? s : null;
    }, 30000);
    check(seen, 'the hero picks up coins', seen && `${seen.coins} coins`);
    // Paused (the back gesture's Esc), the coins stay as they are; the store goes to IndexedDB in a
    // task just after its commit.
    await engine.run(() => _boingy_back());
    await sleep(300);
    const coins = (await probe(engine, [])).coins;
    const stored = await until(async () => {
      const bytes = await engine.run(readStoredBytes, [storeDatabase, storeRecord]);
      return bytes && storedCoins(Buffer.from(bytes), out).coins === coins;
    }, 5000);
    check(stored, 'IndexedDB holds the store with the run\'s coins', `${coins} coins`);
    await engine.reload();
    seen = await firstFrame(engine);
    check(seen && seen.coins === coins && coins > 0, 'a reload shows the coins', `${seen ? seen.coins : '-'} of ${coins}`);

    // ---- offline: the service worker starts the page with the server stopped ----
    const worker = await until(() => engine.run(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      const names = await caches.keys();
      return registration && registration.active && navigator.serviceWorker.controller && names.length === 1 ? names : null;
    }), 20000, 250);
    check(worker, 'the service worker runs and keeps one cache', worker ? worker.join(', ') : 'none');
    await stop(server);
    await engine.reload();
    seen = await firstFrame(engine);
    check(seen && seen.coins === coins, 'with the server stopped the page still starts and shows the coins',
      seen ? `${seen.coins} of ${coins}` : 'no first frame');

    // ---- the failure page: a site without its boingy.wasm ----
    fs.cpSync(site, broken, { recursive: true, filter: (from) => !/\.(gz|br)$/.test(from) });
    fs.rmSync(path.join(broken, 'boingy.wasm'));
    server = await serve(broken);
    await engine.open(`http://127.0.0.1:${server.address().port}/`);
    const failure = await until(() => engine.run(() => {
      const box = document.getElementById('failure');
      return getComputedStyle(box).display !== 'none' ? { kind: box.dataset.kind, text: box.innerText } : null;
    }), 20000);
    check(failure && failure.kind === 'files' && failure.text.includes('did not load') && failure.text.includes('Check the connection'),
      'without its boingy.wasm the page says the game\'s files did not load', failure ? failure.text.replace(/\s+/g, ' ').trim() : 'nothing shown');
  } catch (error) {
    check(false, 'the test ran to its end', error.message);
  } finally {
    if (engine) await engine.close();
    stop(server);
    x.stop();
    fs.rmSync(broken, { recursive: true, force: true });
  }
  finish();
}

main();
