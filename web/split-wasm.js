// Splits the linked game's code in two by what its start runs: boingy.wasm, every function the
// page calls from its load until the title is sharp and a second more, on a first visit and on a
// second (the sprites then read back from the raster cache); boingy.deferred.wasm, the rest, which
// the page fetches once the first frame is drawn (web/deferred.js).
//
//   NODE_PATH=.../node_modules node web/split-wasm.js LINKED PAGE OUT
//
// LINKED: emcc's output, linked with -sSPLIT_MODULE: boingy.js, boingy.data, boingy.wasm (the code
// instrumented to note which functions run) and boingy.wasm.orig (the code itself); PAGE: the
// page's template (index.html). The instrumented game is played in headless chromium as the
// browser tests' phone, on a site of its own, and binaryen's wasm-split cuts the code by what it
// noted. Writes OUT/boingy.wasm and OUT/boingy.deferred.wasm.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { phone, sleep, serve, launch, phonePage, stop } = require('./test/site');

const [linked, template, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node web/split-wasm.js LINKED PAGE OUT');
  process.exit(2);
}
const say = (text) => console.error(`split-wasm: ${text}`);

// The features the game's code uses, for binaryen to read and write it.
const features = ['--enable-exception-handling', '--enable-bulk-memory', '--enable-mutable-globals', '--enable-sign-ext'];
function wasmSplit(args) {
  const run = childProcess.spawnSync('wasm-split', [...features, ...args], { encoding: 'utf8' });
  if (run.error) throw new Error(`wasm-split did not run: ${run.error.message}`);
  if (run.status !== 0) throw new Error(`wasm-split ${args.join(' ')} failed:\n${run.stderr}`);
}

// The title sharp (every sprite it shows made at its drawn size), as the page's probe says.
const sharp = `(() => {
  if (window.boingyFirstFrameMs === undefined || typeof Module === 'undefined' || !Module.boingyProbe) return false;
  const seen = Module.boingyProbe([], []);
  return !!(seen && seen.spritesSharp);
})()`;

// Whether the page has stored the progress (web/progress.js's record of the store).
const stored = `new Promise((resolve) => {
  const opening = indexedDB.open(boingyStoreFolder);
  opening.onerror = () => resolve(false);
  opening.onsuccess = () => {
    const db = opening.result;
    try {
      const read = db.transaction(boingyRecords, 'readonly').objectStore(boingyRecords).get(boingyStoreFolder + '/progress.db');
      read.onsuccess = () => { db.close(); resolve(!!read.result); };
      read.onerror = () => { db.close(); resolve(false); };
    } catch (error) {
      db.close();
      resolve(false);
    }
  };
})`;

// What the instrumented code noted so far: its profile's bytes, base64.
const noted = `(() => {
  const write = Module.asm.__write_profile;
  const size = write(0, 0);
  const at = Module._malloc(size);
  write(at, size);
  let text = '';
  for (const byte of HEAPU8.subarray(at, at + size)) text += String.fromCharCode(byte);
  Module._free(at);
  return btoa(text);
})()`;

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-split-'));
  const site = path.join(work, 'site');
  fs.mkdirSync(site);
  const sizes = {};
  for (const name of ['boingy.js', 'boingy.wasm', 'boingy.data']) {
    fs.copyFileSync(path.join(linked, name), path.join(site, name));
    sizes[name] = fs.statSync(path.join(site, name)).size;
  }
  fs.writeFileSync(path.join(site, 'index.html'), fs.readFileSync(template, 'utf8').replace('@SIZES@', JSON.stringify(sizes)));
  let server = null;
  let browser = null;
  try {
    server = await serve(site);
    browser = await launch(path.join(work, 'browser'));
    const url = `http://127.0.0.1:${server.address().port}/`;
    const profiles = [];
    for (const visit of ['first', 'second']) {
      const page = await phonePage(browser);
      const failures = [];
      page.on('pageerror', (error) => failures.push(String(error)));
      await page.goto(url);
      await page.waitForFunction(sharp, { timeout: 60000, polling: 50 }).catch(() => {
        throw new Error(`the ${visit} visit's title was not sharp within 60 s${failures.length ? `: ${failures.join('; ')}` : ''}`);
      });
      // The phone turned a little (its bars shown or hidden): the game resizes its window.
      await page.setViewport({ ...phone, height: phone.height - 40 });
      await sleep(200);
      await page.setViewport(phone);
      await sleep(1000);
      const profile = path.join(work, `${visit}.profile`);
      fs.writeFileSync(profile, Buffer.from(await page.evaluate(noted), 'base64'));
      profiles.push(profile);
      // The second visit opens the store the first one made, saved as a hidden page saves it.
      await page.evaluate(() => Module.boingySaveStore());
      await page.waitForFunction(stored, { timeout: 60000, polling: 100 }).catch(() => {
        throw new Error(`the ${visit} visit's progress was not stored within 60 s`);
      });
      await page.close();
    }
    const merged = path.join(work, 'start.profile');
    wasmSplit(['--merge-profiles', ...profiles, '-o', merged]);
    fs.mkdirSync(out, { recursive: true });
    // The stand-ins' names beside the parts (OUT/boingy.wasm.placeholders), for reading what a
    // start that called one (Module.boingyDeferred().early) needed.
    wasmSplit([path.join(linked, 'boingy.wasm.orig'), `--profile=${merged}`, '--placeholdermap',
      '-o1', path.join(out, 'boingy.wasm'), '-o2', path.join(out, 'boingy.deferred.wasm')]);
    const kib = (name) => `${(fs.statSync(path.join(out, name)).size / 1024).toFixed(0)} KiB`;
    say(`the start's part ${kib('boingy.wasm')}, the deferred part ${kib('boingy.deferred.wasm')}`);
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (server) await stop(server);
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  say(error.message);
  process.exit(1);
});
