// The browser test of scripts/web test: the built site played in headless chromium as a phone held
// in landscape (844x390 CSS pixels, touch, device scale 3).
//
//   NODE_PATH=.../node_modules node web/test/phone.js SITE-FOLDER [OUT-FOLDER]
//
// Serves the folder on 127.0.0.1, then: the page loads and its first frame shows the title; a tap
// on Play starts a run; a hold makes the hero jump; a coin is paid and stored in IndexedDB, in the
// store's own format; a reload and a new browser on the same profile both show it. The game is
// seen through the page's probe (Module.boingyProbe) and the store through IndexedDB. Screenshots
// and the figures of the run go to OUT-FOLDER (default: SITE-FOLDER/../test). Ends with the line
// "N passed, N failed"; exits 1 when any check failed.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const site = path.resolve(process.argv[2] || 'build-web/site');
const out = path.resolve(process.argv[3] || path.join(site, '..', 'test'));
const chromium = process.env.BOINGY_CHROMIUM || '/usr/bin/chromium';
const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
// The store's file as the page's IndexedDB holds it (web/pre.js mounts the folder /progress).
const storeDatabase = '/progress';
const storeRecord = '/progress/progress.db';

let passed = 0;
let failed = 0;
function check(ok, what, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'FAILED'} - ${what}${detail !== undefined ? ` (${detail})` : ''}`);
  return ok;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(folder, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function launch(profile) {
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist', '--mute-audio'];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
}

async function openPage(browser, url, problems) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: phone,
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.boingyFirstFrameMs !== undefined, { timeout: 60000 });
  return page;
}

const probe = (page, names) => page.evaluate((n) => Module.boingyProbe(n), names);

// How many colours a screenshot holds, sampled on a grid: a blank or one-colour page has one or two.
async function colours(browser, png) {
  const page = await browser.newPage();
  const count = await page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const seen = new Set();
    for (let y = 0; y < image.height; y += 7) {
      for (let x = 0; x < image.width; x += 7) {
        const i = 4 * (y * image.width + x);
        seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
      }
    }
    return seen.size;
  }, png.toString('base64'));
  await page.close();
  return count;
}

// The store's bytes as IndexedDB holds them, or null while there is no record.
async function storedFile(page) {
  const bytes = await page.evaluate((database, key) => new Promise((resolve, reject) => {
    const request = indexedDB.open(database);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(key);
      get.onerror = () => reject(get.error);
      get.onsuccess = () => resolve(get.result && get.result.contents ? Array.from(get.result.contents) : null);
    };
  }), storeDatabase, storeRecord);
  return bytes && Buffer.from(bytes.map((b) => b & 0xff));
}

// Opens the stored bytes with Debian's sqlite3, as the desktop's store would be read.
function storedCoins(bytes, folder) {
  const file = path.join(folder, 'stored.db');
  fs.writeFileSync(file, bytes);
  const sql = "PRAGMA integrity_check; PRAGMA journal_mode; SELECT value FROM prefs WHERE key = 'Coins';";
  const lines = childProcess.execFileSync('sqlite3', [file, sql], { encoding: 'utf8' }).trim().split('\n');
  return { integrity: lines[0], journal: lines[1], coins: lines.length > 2 ? Number(lines[2]) : null };
}

async function until(what, test, timeoutMs, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value || Date.now() > end) return value;
    await sleep(stepMs);
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function figuresOf(firstFrameMs, frameWork, heapBytes) {
  const files = {};
  for (const name of fs.readdirSync(site)) {
    const bytes = fs.readFileSync(path.join(site, name));
    files[name] = { bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  const total = Object.values(files).reduce((sum, f) => ({ bytes: sum.bytes + f.bytes, gzipped: sum.gzipped + f.gzipped }), { bytes: 0, gzipped: 0 });
  const sorted = [...frameWork].sort((a, b) => a - b);
  return {
    navigationToFirstFrameMs: Math.round(firstFrameMs),
    frameWorkMs: { frames: sorted.length, median: median(sorted), p99: sorted[Math.floor(sorted.length * 0.99)] },
    wasmHeapBytes: heapBytes,
    files,
    total,
  };
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-web-test-'));
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const problems = [];
  let browser = await launch(profile);
  try {
    // ---- the first frame: the title ----
    let page = await openPage(browser, url, problems);
    const firstFrameMs = await page.evaluate(() => window.boingyFirstFrameMs);
    check(firstFrameMs > 0, 'the page draws its first frame', `${Math.round(firstFrameMs)} ms after navigation`);
    const title = await page.screenshot({ path: path.join(out, 'phone-title.png') });
    const titleColours = await colours(browser, title);
    check(titleColours > 30, 'the first screen is drawn, not blank', `${titleColours} colours`);
    let seen = await probe(page, ['PlayButton', 'Boingy']);
    const play = seen.objects.PlayButton;
    check(play && play.visible && play.rect, 'the title shows the Play button', play && JSON.stringify(play.rect));
    if (!play || !play.rect) throw new Error('no Play button to tap');

    // ---- a tap on Play starts a run ----
    const heroAtTitle = seen.objects.Boingy.position;
    await page.touchscreen.tap(play.rect[0] + play.rect[2] / 2, play.rect[1] + play.rect[3] / 2);
    seen = await until('the run', async () => {
      const s = await probe(page, ['PlayButton', 'Boingy']);
      return !s.objects.PlayButton.visible && s.objects.Boingy.position[0] > heroAtTitle[0] + 1 ? s : null;
    }, 5000);
    check(seen, 'a tap on Play hides the title and the hero runs', seen && `hero at x ${seen.objects.Boingy.position[0].toFixed(2)}`);
    await page.screenshot({ path: path.join(out, 'phone-run.png') });

    // ---- holding makes the hero jump ----
    // The tap on Play was a press too, and may have made him jump: he is let land first.
    const before = await until('the hero on the ground', async () => {
      const a = (await probe(page, ['Boingy'])).objects.Boingy;
      await sleep(60);
      const b = (await probe(page, ['Boingy'])).objects.Boingy;
      return Math.abs(a.velocity[1]) < 0.01 && Math.abs(b.velocity[1]) < 0.01 && Math.abs(a.position[1] - b.position[1]) < 0.01 ? b : null;
    }, 5000, 20);
    if (!check(before, 'the hero runs on the ground')) throw new Error('the hero never lands');
    await page.touchscreen.touchStart(phone.width / 2, phone.height / 2);
    let highest = before.position[1];
    let fastest = 0;
    const holdEnd = Date.now() + 500;
    while (Date.now() < holdEnd) {
      const hero = (await probe(page, ['Boingy'])).objects.Boingy;
      highest = Math.max(highest, hero.position[1]);
      fastest = Math.max(fastest, hero.velocity[1]);
      await sleep(20);
    }
    await page.touchscreen.touchEnd();
    check(highest > before.position[1] + 0.3 && fastest > 1, 'holding a finger down makes the hero jump',
      `up ${(highest - before.position[1]).toFixed(2)} m, at most ${fastest.toFixed(2)} m/s upward`);

    // ---- a coin is paid and stored ----
    seen = await until('a coin', async () => {
      const s = await probe(page, []);
      return s.coins > 0 ? s : null;
    }, 30000);
    check(seen, 'the hero picks up a coin', seen && `${seen.coins} coins`);
    const coins = seen ? seen.coins : 0;
    const stored = await until('the stored coin', async () => {
      const bytes = await storedFile(page);
      if (!bytes) return null;
      const s = storedCoins(bytes, out);
      return s.coins === coins ? s : null;
    }, 5000);
    check(stored, 'IndexedDB holds the store with the coins, a sound SQLite file in rollback-journal mode',
      stored ? `${stored.coins} coins, integrity ${stored.integrity}, journal ${stored.journal}` : 'not found');
    check(stored && stored.integrity === 'ok' && stored.journal === 'delete', 'the stored file is whole and self-contained');

    // ---- a reload, and a new browser on the same profile, show the coins ----
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.boingyFirstFrameMs !== undefined, { timeout: 60000 });
    seen = await probe(page, []);
    check(seen.coins === coins && coins > 0, 'a reload shows the coins', `${seen.coins} of ${coins}`);
    const frameWork = await page.evaluate(async () => {
      await new Promise((resolve) => setTimeout(resolve, 3000));
      return Module.boingyFrameWorkMs();
    });
    const heapBytes = await page.evaluate(() => Module.HEAP8.length);
    await browser.close();

    browser = await launch(profile);
    page = await openPage(browser, url, problems);
    seen = await probe(page, []);
    check(seen.coins === coins && coins > 0, 'a new browser on the same profile shows the coins', `${seen.coins} of ${coins}`);

    check(problems.length === 0, 'no page errors', problems.join('; '));
    const figures = figuresOf(firstFrameMs, frameWork, heapBytes);
    fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
    console.log(`figures: first frame ${figures.navigationToFirstFrameMs} ms after navigation; frame work median ` +
      `${figures.frameWorkMs.median.toFixed(2)} ms, 99th percentile ${figures.frameWorkMs.p99.toFixed(2)} ms over ` +
      `${figures.frameWorkMs.frames} frames; wasm heap ${(heapBytes / 1048576).toFixed(1)} MB; download ` +
      `${(figures.total.bytes / 1048576).toFixed(2)} MB, ${(figures.total.gzipped / 1048576).toFixed(2)} MB gzipped ` +
      `(${path.join(out, 'figures.json')})`);
  } catch (error) {
    check(false, 'the test ran to its end', error.message);
  } finally {
    await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
