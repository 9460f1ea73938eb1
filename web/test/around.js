// What the page does around the game, in headless chromium as the phone test's phone:
//
//   NODE_PATH=.../node_modules node web/test/around.js SITE-FOLDER [OUT-FOLDER]
//
// - on a slow network the page shows the splash (its name, a bar that fills, "Loading…") until the
//   first frame, which takes it away;
// - the accessibility tree: the canvas named, the keyboard's field out of it while no field is
//   open, a live region saying the screen's state (the title, a run, the pause, a run over);
// - a first visit to a host that forbids caching fetches each of the game's files once (the worker
//   keeps what the page fetched);
// - a new build whose boingy.wasm has not reached the host yet is not taken (the worker keeps no
//   file that is not of its build's hash), and once it has, only the changed files are fetched;
//   the title then says "New version: tap to update", a tap takes it, and a newer build found
//   during a run is not offered in it;
// - the failure page: WebAssembly missing, a trap in the first seconds;
// - the code's deferred part, its fetch after the first frame stalled: the first function of it the
//   game needs fetches it there and then, and the game plays on;
// - prefers-reduced-motion gives the game its setting for less motion;
// - storage that keeps nothing is said on the title, and the game plays on; the browser is asked
//   to keep the storage after a promo code, not before.
//
// Screenshots go to OUT-FOLDER (default: SITE-FOLDER/../test): around-splash.png. Ends with the
// line "N passed, N failed"; exits 1 when any check failed.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { sleep, serve, launch, phonePage, nextBuild, tidy } = require('./site');
const { looks, checks } = require('./reading');

const site = path.resolve(process.argv[2] || 'build-web/site');
const out = path.resolve(process.argv[3] || path.join(site, '..', 'test'));

const { check, finish } = checks();

// `test()`'s first true value within `timeoutMs`, else its last (an error thrown counts as null,
// and the last one is said).
async function until(test, timeoutMs, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    let error = null;
    const value = await test().catch((e) => {
      error = e;
      return null;
    });
    if (error && Date.now() > end) console.log(`# ${error.message}`);
    if (value || Date.now() > end) return value;
    await sleep(stepMs);
  }
}

const probe = (page, names) => page.evaluate((n) => {
  if (window.boingyFirstFrameMs === undefined) return null;
  const seen = Module.boingyProbe(n, ['Coins']);
  return seen && Object.assign(seen, { coins: seen.prefs.Coins });
}, names);
const firstFrame = (page) => until(() => probe(page, ['PlayButton']), 60000);
const centre = (rect) => [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2];
async function tapObject(page, name) {
  const seen = await probe(page, [name]);
  await page.touchscreen.tap(...centre(seen.objects[name].rect));
}
const display = (page, id) => page.evaluate((i) => getComputedStyle(document.getElementById(i)).display, id);
const failure = (page) => until(() => page.evaluate(() => {
  const box = document.getElementById('failure');
  return getComputedStyle(box).display !== 'none' ? { kind: box.dataset.kind, text: box.innerText.replace(/\s+/g, ' ').trim() } : null;
}), 15000);
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// A new page of a new browser (its own profile), `before` run in it before any of its scripts.
async function fresh(folders, before) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-web-around-'));
  folders.push(profile);
  const browser = await launch(profile);
  const page = await phonePage(browser);
  if (before) await page.evaluateOnNewDocument(before);
  return { browser, page };
}

// Asks the browser to look for a new sw.js now; the new worker's end: "activated" (it took over),
// "redundant" (its install failed), or "none" when there was no new sw.js.
const update = (page) => page.evaluate(async () => {
  const registration = await (await navigator.serviceWorker.getRegistration()).update();
  const worker = registration.installing || registration.waiting;
  if (!worker) return 'none';
  return new Promise((resolve) => {
    const settled = () => ['activated', 'redundant'].includes(worker.state) && resolve(worker.state);
    worker.addEventListener('statechange', settled);
    settled();
  });
});

// The worker's state: the caches' names, and the sha256 of the boingy.wasm each holds. Whether a
// worker controls the page is read first: a worker takes control only once it has dropped the
// caches before its own, so the names read after it are never older than it.
const workerState = (page) => page.evaluate(async () => {
  const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  const controlled = !!navigator.serviceWorker.controller;
  const names = await caches.keys();
  const wasm = {};
  for (const name of names) {
    const kept = await (await caches.open(name)).match('boingy.wasm');
    wasm[name] = kept ? hex(await crypto.subtle.digest('SHA-256', await kept.arrayBuffer())) : null;
  }
  const registration = await navigator.serviceWorker.getRegistration();
  return { names, wasm, controlled, installing: !!(registration && registration.installing) };
});

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const folders = [];
  const builds = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-web-builds-'));
  folders.push(builds);
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browsers = [];
  try {
    // ---- the splash on a slow network, until the first frame ----
    let { browser, page } = await fresh(folders);
    browsers.push(browser);
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 1.5e6 / 8, uploadThroughput: 1e6 / 8 });
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    const early = await until(async () => {
      const s = await page.evaluate(() => ({
        shown: getComputedStyle(document.getElementById('splash')).display !== 'none',
        text: document.getElementById('splash').innerText.replace(/\s+/g, ' ').trim(),
        bar: Number(document.getElementById('splash-bar').getAttribute('aria-valuenow')),
        frame: window.boingyFirstFrameMs !== undefined,
      }));
      return s.bar > 0 ? s : null;
    }, 20000);
    const shot = looks(await page.screenshot({ path: path.join(out, 'around-splash.png') }));
    await sleep(500);
    const later = Number(await page.evaluate(() => document.getElementById('splash-bar').getAttribute('aria-valuenow')));
    check(early && early.shown && !early.frame && early.text.includes('Boingy') && early.text.includes('Loading') && shot.colours > 3,
      'on a slow network the page shows the splash before the first frame: the name and "Loading…"',
      early ? `"${early.text}", ${shot.colours} colours` : 'no splash with its bar moving');
    check(early && later > early.bar, 'the splash\'s bar fills as the files come', early && `${early.bar} %, then ${later} %`);
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await firstFrame(page);
    check(await until(async () => (await display(page, 'splash')) === 'none', 2000), 'the first frame takes the splash away');

    // ---- the accessibility tree ----
    const tree = async () => {
      const { nodes } = await cdp.send('Accessibility.getFullAXTree');
      return nodes.filter((n) => !n.ignored).map((n) => `${n.role && n.role.value} "${n.name ? n.name.value : ''}"`);
    };
    const status = () => page.evaluate(() => document.getElementById('status').textContent);
    let nodes = await tree();
    check(nodes.some((n) => n === 'image "Boingy, a one-button runner game"') && !nodes.some((n) => n.startsWith('textbox')),
      'the accessibility tree names the canvas and holds no text field while none is open', nodes.filter((n) => !n.startsWith('generic') && !n.startsWith('none')).join(', '));
    const title = await until(async () => ((await status()).startsWith('Title') ? status() : null), 3000);
    await tapObject(page, 'PlayButton');
    const playing = await until(async () => ((await status()).startsWith('Playing') ? status() : null), 3000);
    await page.evaluate(() => _boingy_back());
    const paused = await until(async () => ((await status()).startsWith('Paused') ? status() : null), 3000);
    // Resumed, the hero runs into the first floor's enemy unless he jumps.
    await page.evaluate(() => _boingy_back());
    const over = await until(async () => ((await status()).startsWith('Run over') ? status() : null), 30000, 250);
    check(title && playing && paused && over, 'the live region says the screen\'s state: the title, a run, the pause, a run over',
      `"${title}", "${playing}", "${paused}", "${over}"`);
    nodes = await tree();
    check(nodes.some((n) => n.includes('Run over')), 'the live region is in the accessibility tree', nodes.filter((n) => n.includes('Run over')).join(', '));
    await browser.close();

    // ---- a first visit to a host that forbids caching: each game file crosses the network once ----
    ({ browser, page } = await fresh(folders));
    browsers.push(browser);
    server.asked = {};
    await page.goto(url, { waitUntil: 'load' });
    await firstFrame(page);
    let state = await until(async () => {
      const s = await workerState(page);
      return s.controlled && s.names.length === 1 ? s : null;
    }, 15000);
    if (!state) console.log('#', JSON.stringify(await workerState(page).catch((e) => e.message)));
    const once = ['boingy.js', 'boingy.wasm', 'boingy.data'].map((name) => `${name} ${server.asked['/' + name] || 0}`);
    check(state && once.every((n) => n.endsWith(' 1')), 'a first visit with "Cache-Control: no-store" fetches each of the game\'s files once, the worker keeping the page\'s copies',
      `${once.join(', ')}; caches ${state ? state.names.join(', ') : 'none'}`);
    const first = state.names[0];

    // ---- a new build whose boingy.wasm has not reached the host: not taken ----
    const next = path.join(builds, 'next');
    nextBuild(site, next, {
      page: (text) => text.replace('<title>', '<meta name="boingy-build" content="next">\n<title>'),
      // A custom section at the end: other bytes, the same code.
      change: (folder) => fs.appendFileSync(path.join(folder, 'boingy.wasm'), Buffer.from([0, 13, 11, ...Buffer.from('boingy-next'), 66])),
    });
    const mixed = path.join(builds, 'mixed');
    fs.cpSync(next, mixed, { recursive: true });
    fs.copyFileSync(path.join(site, 'boingy.wasm'), path.join(mixed, 'boingy.wasm'));
    const oldWasm = sha256(fs.readFileSync(path.join(site, 'boingy.wasm')));
    const newWasm = sha256(fs.readFileSync(path.join(next, 'boingy.wasm')));
    server.folder = mixed;
    let outcome = await update(page);
    state = await workerState(page);
    const mismatched = state && Object.entries(state.wasm).filter(([name, hash]) => name !== first && hash !== newWasm);
    check(outcome === 'redundant' && state.names.length === 1 && state.names[0] === first && mismatched.length === 0,
      'a new build whose boingy.wasm is still the old one is not kept: the cache stays the old build\'s',
      `the new worker ${outcome}; ` + (state ? `caches ${state.names.map((n) => `${n} (wasm ${state.wasm[n] === oldWasm ? 'old' : state.wasm[n] === newWasm ? 'new' : state.wasm[n]})`).join(', ')}` : ''));

    // ---- once it has: only the changed files are fetched, and the title offers it ----
    server.folder = next;
    server.asked = {};
    outcome = await update(page);
    state = await workerState(page);
    check(outcome === 'activated' && state.names.length === 1 && state.names[0] !== first && state.wasm[state.names[0]] === newWasm,
      'once the new boingy.wasm is there, the new build is kept with it', `the new worker ${outcome}; caches ${state.names.join(', ')}`);
    const asked = Object.keys(server.asked).sort();
    check(asked.join(' ') === '/ /boingy.wasm /sw.js', 'a new build fetches only its changed files (the page, boingy.wasm, sw.js)',
      Object.entries(server.asked).map(([name, n]) => `${name} ${n}`).join(', '));
    const offered = await until(async () => (await display(page, 'update')) !== 'none', 5000);
    const words = await page.evaluate(() => document.getElementById('update').textContent);
    check(offered && words === 'New version: tap to update', 'the title says "New version: tap to update"', words);
    await page.screenshot({ path: path.join(out, 'around-update.png') });
    const [x, y] = await page.evaluate(() => {
      const r = document.getElementById('update').getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    });
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.touchscreen.tap(x, y)]);
    await firstFrame(page);
    const taken = await page.evaluate(() => !!document.querySelector('meta[name=boingy-build]'));
    check(taken && (await display(page, 'update')) === 'none', 'a tap on it reloads into the new build');

    // ---- a newer build found during a run is not offered in it ----
    await tapObject(page, 'PlayButton');
    await until(async () => (await probe(page, ['PauseButton'])).objects.PauseButton.visible, 3000);
    nextBuild(next, path.join(builds, 'newer'), { page: (text) => text.replace('<title>', '<meta name="boingy-build" content="newer">\n<title>') });
    server.folder = path.join(builds, 'newer');
    const ready = (await update(page)) === 'activated';
    await sleep(1000);
    const inRun = await probe(page, ['PauseButton']);
    check(ready && inRun.objects.PauseButton.visible && (await display(page, 'update')) === 'none', 'a new build found during a run is not offered in it');
    await browser.close();

    // ---- the failure page: no WebAssembly; a trap in the first seconds ----
    server.folder = site;
    ({ browser, page } = await fresh(folders, () => { delete window.WebAssembly; }));
    browsers.push(browser);
    await page.goto(url, { waitUntil: 'load' });
    let said = await failure(page);
    check(said && said.kind === 'browser' && said.text.includes('This browser cannot run Boingy') && said.text.includes('Safari'),
      'without WebAssembly the page says this browser cannot run the game, and which can', said && said.text);
    await browser.close();
    ({ browser, page } = await fresh(folders));
    browsers.push(browser);
    await page.goto(url, { waitUntil: 'load' });
    await firstFrame(page);
    // The next frame traps, as the game's code would at an unreachable.
    await page.evaluate(() => {
      Module.boingyFrameDone = () => { throw new WebAssembly.RuntimeError('unreachable'); };
    });
    said = await failure(page);
    check(said && said.kind === 'stopped' && said.text.includes('Boingy stopped') && said.text.includes('unreachable'),
      'a trap in the first seconds shows the failure page: the game stopped', said && said.text);
    await browser.close();

    // ---- the code's deferred part not in when the game first needs it ----
    // Its fetch after the first frame never answers: a tap on Play calls a stand-in of the rest,
    // which fetches and joins it there and then, and the run goes on.
    ({ browser, page } = await fresh(folders, () => {
      let loaders;
      Object.defineProperty(window, 'boingyGet', {
        configurable: true,
        get: () => (name, type) => (name === 'boingy.deferred.wasm' ? new Promise(() => {}) : loaders(name, type)),
        set: (given) => { loaders = given; },
      });
    }));
    browsers.push(browser);
    await page.goto(url, { waitUntil: 'load' });
    await firstFrame(page);
    const split = await page.evaluate(() => (Module.boingyDeferred ? Module.boingyDeferred() : null));
    if (split) {
      await sleep(1000);
      const atTitle = (await probe(page, ['Boingy'])).objects.Boingy.position[0];
      await tapObject(page, 'PlayButton');
      const ran = await until(async () => {
        const s = await probe(page, ['PlayButton', 'Boingy']);
        return !s.objects.PlayButton.visible && s.objects.Boingy.position[0] > atTitle + 1 ? s : null;
      }, 10000);
      const after = await page.evaluate(() => Module.boingyDeferred());
      check(!split.joined && ran && after.joined && after.early !== null,
        "a function of the code's deferred part needed before it is in fetches it there and then, and the run goes on",
        `joined ${after.joined}, first needed by stand-in ${after.early}, the hero ${ran ? `at x ${ran.objects.Boingy.position[0].toFixed(2)}` : 'still'}`);
    }
    await browser.close();

    // ---- less motion asked for: the game gets its setting ----
    ({ browser, page } = await fresh(folders));
    browsers.push(browser);
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    await page.goto(url, { waitUntil: 'load' });
    const calm = await firstFrame(page);
    const setting = calm && await page.evaluate(() => ({ args: Module.arguments.join(' '), file: FS.readFile('/boingy-settings.toml', { encoding: 'utf8' }) }));
    check(calm && setting.args.includes('--settings /boingy-settings.toml') && setting.file === 'reduced_motion = true\n',
      'with prefers-reduced-motion the game starts with its setting for less motion', setting && `${setting.args}; ${JSON.stringify(setting.file)}`);
    await browser.close();

    // ---- no storage: said on the title, the game plays; the storage asked for after a code ----
    ({ browser, page } = await fresh(folders, () => {
      IDBFactory.prototype.open = () => { throw new DOMException('no storage in this window', 'InvalidStateError'); };
    }));
    browsers.push(browser);
    await page.goto(url, { waitUntil: 'load' });
    await firstFrame(page);
    const note = await until(async () => ((await display(page, 'note')) !== 'none' ? page.evaluate(() => document.getElementById('note').textContent) : null), 3000);
    await tapObject(page, 'PlayButton');
    const plays = await until(async () => (await probe(page, ['PauseButton'])).objects.PauseButton.visible, 3000);
    await sleep(500);
    check(note && note.includes('progress will not be kept') && plays && (await display(page, 'note')) === 'none',
      'without storage the title says once that progress will not be kept, and the game plays', note || 'nothing said');
    await browser.close();

    ({ browser, page } = await fresh(folders, () => {
      window.boingyTestPersistAsked = 0;
      navigator.storage.persist = () => {
        window.boingyTestPersistAsked++;
        return Promise.resolve(true);
      };
    }));
    browsers.push(browser);
    await page.goto(url, { waitUntil: 'load' });
    await firstFrame(page);
    await sleep(1000);
    const before = await page.evaluate(() => window.boingyTestPersistAsked);
    await tapObject(page, 'ShopButton');
    await until(async () => (await probe(page, ['CodeField'])).objects.CodeField.rect, 3000);
    await tapObject(page, 'CodeField');
    await until(() => page.evaluate(() => document.activeElement === document.getElementById('keyboard')), 3000);
    const typing = await page.evaluate(() => !document.getElementById('keyboard').hasAttribute('aria-hidden'));
    check(typing, 'while a field of the game\'s is open, the keyboard\'s field is in the accessibility tree');
    await page.keyboard.type('KXPEARLKX');
    await tapObject(page, 'CodeButton');
    const granted = await until(async () => ((await probe(page, [])).coins >= 400 ? true : null), 3000);
    const asked2 = await until(async () => ((await page.evaluate(() => window.boingyTestPersistAsked)) > 0 ? true : null), 3000);
    check(before === 0 && granted && asked2, 'the browser is asked to keep the storage after a promo code, not before',
      `${before} asks before, ${await page.evaluate(() => window.boingyTestPersistAsked)} after; ${granted ? 'coins granted' : 'no coins granted'}`);
  } catch (error) {
    check(false, 'the test ran to its end', error.stack);
  } finally {
    await tidy({ browsers, server, folders });
  }
  finish();
}

main();
