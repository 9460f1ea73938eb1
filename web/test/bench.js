// The web figures of scripts/web bench: the built site loaded several times in headless chromium as
// the phone test's phone (844x390 CSS pixels, touch, device scale 3), each load in a browser of its
// own with a fresh profile (nothing cached, no service worker, no stored progress).
//
//   NODE_PATH=.../node_modules node web/test/bench.js SITE-FOLDER... [LOADS] [--profile FILE]
//
// Several sites are loaded in turn (the first, the second, ..., the first again), so that the
// machine's drifts touch each alike, and each has its own figures.
//
// Each load: navigation to the first presented frame (window.boingyFirstFrameMs), in three steps
// (web/pre.js's marks: until main starts, main until the game is made, its first frame), then 2 s
// on the title, a tap on Play and 3 s of the run; the work of every frame after the first
// (Module.boingyFrameWorkMs), and of the run's frames alone, and the wasm heap at the end. That is
// in a browser just started, whose GPU process is still starting as the page makes its WebGL
// context; then once more up to the first frame in a browser already running (another fresh
// profile, its GPU process up before the page opens), as a phone's browser is when a player opens
// the game. The sizes are the site's files, each gzipped at level 9: those the first frame waits
// for, and all of them. Prints one line a load and then the medians with the lowest and the
// highest load in brackets; --profile writes the first load's CPU profile (DevTools' .cpuprofile)
// to FILE.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { sleep, serve, launch, phonePage, quietly } = require('./site');

const args = process.argv.slice(2);
let profileFile = null;
const profileAt = args.indexOf('--profile');
if (profileAt >= 0) {
  profileFile = args[profileAt + 1];
  if (!profileFile) throw new Error('--profile needs a file to write');
  args.splice(profileAt, 2);
}
const numbers = args.filter((a) => /^[0-9]+$/.test(a));
const sites = args.filter((a) => !/^[0-9]+$/.test(a)).map((a) => path.resolve(a));
if (sites.length === 0) sites.push(path.resolve('build-web/site'));
const loads = Number(numbers[0] || 7);
if (numbers.length > 1 || loads < 1) {
  console.error(`bench: give one number of loads, from 1 up, not "${numbers.join(' ')}"`);
  process.exit(2);
}
const startFiles = ['index.html', 'boingy.js', 'boingy.wasm', 'boingy.data'];
async function until(test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value || Date.now() > end) return value;
    await sleep(20);
  }
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];

// Up to the first frame, then as said above unless `startOnly`.
async function load(url, profile, { running = false, startOnly = false } = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-web-bench-'));
  const browser = await launch(folder);
  try {
    if (running) {
      // A blank page of its own brings the browser's GPU process up; the game's origin stays unvisited.
      const blank = await browser.newPage();
      await blank.evaluate(() => document.createElement('canvas').getContext('webgl'));
      await blank.close();
      await sleep(300);
    }
    const page = await phonePage(browser);
    const cdp = await page.target().createCDPSession();
    if (profile) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
      await cdp.send('Profiler.start');
    }
    await page.goto(url, { waitUntil: 'load' });
    const drawn = await until(() => quietly(cdp, () => window.boingyFirstFrameMs !== undefined), 60000);
    if (!drawn) throw new Error('no first frame within 60 s');
    if (profile) fs.writeFileSync(profile, JSON.stringify((await cdp.send('Profiler.stop')).profile));
    const firstFrameMs = await quietly(cdp, () => window.boingyFirstFrameMs);
    // The start's steps (web/pre.js marks them): main starts, the game is made, the first frame.
    const marks = await quietly(cdp, () => ['boingy-main', 'boingy-open', 'boingy-first-frame'].map((name) => {
      const mark = performance.getEntriesByName(name)[0];
      return mark ? mark.startTime : null;
    }));
    const start = {
      firstFrameMs,
      // A site from before the marks has none.
      mainMs: marks[0], openMs: marks[0] !== null && marks[1] !== null ? marks[1] - marks[0] : null,
      frameMs: marks[1] !== null && marks[2] !== null ? marks[2] - marks[1] : null,
    };
    if (startOnly) return start;
    await sleep(2000);
    const play = await quietly(cdp, () => JSON.parse(JSON.stringify(Module.boingyProbe(['PlayButton'], []).objects.PlayButton)));
    if (!play || !play.rect) throw new Error('the title shows no Play button');
    const [x, y, w, h] = play.rect;
    const onTitle = await quietly(cdp, () => Module.boingyFrameWorkMs().length);
    await page.touchscreen.tap(x + w / 2, y + h / 2);
    await sleep(3000);
    const started = await quietly(cdp, () => Module.boingyProbe(['PlayButton'], []).objects.PlayButton.visible === false);
    if (!started) throw new Error('a tap on Play started no run');
    // The first frame's work is the start's, counted in the first figure.
    const all = await quietly(cdp, () => Module.boingyFrameWorkMs());
    const work = all.slice(1).sort((a, b) => a - b);
    // The run's own, from the tap on: the title's first second makes its sprites sharp.
    const run = all.slice(onTitle).sort((a, b) => a - b);
    const heapBytes = await quietly(cdp, () => Module.HEAP8.length);
    return {
      ...start, heapBytes, frames: work.length,
      workMedian: percentile(work, 0.5), workP99: percentile(work, 0.99), workMax: work[work.length - 1],
      runP99: percentile(run, 0.99), runMax: run[run.length - 1],
    };
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

function sizes(site) {
  const files = {};
  // The compressed copies beside the files are what a host sends, not more to download.
  for (const name of fs.readdirSync(site).filter((n) => !/\.(gz|br)$/.test(n))) {
    const bytes = fs.readFileSync(path.join(site, name));
    files[name] = { bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  const sum = (names) => names.reduce((t, n) => ({ bytes: t.bytes + files[n].bytes, gzipped: t.gzipped + files[n].gzipped }),
    { bytes: 0, gzipped: 0 });
  return { files, start: sum(startFiles.filter((n) => files[n])), total: sum(Object.keys(files)) };
}

const mb = (bytes) => (bytes / 1048576).toFixed(2);
const kb = (bytes) => (bytes / 1024).toFixed(0);

// The median, and the lowest and the highest, of one figure over the loads.
function spread(values, digits, unit) {
  const sorted = values.filter((v) => v !== null).sort((a, b) => a - b);
  if (sorted.length === 0) return '-';
  const f = (v) => v.toFixed(digits);
  return `${f(sorted[Math.floor(sorted.length / 2)])} ${unit} (${f(sorted[0])}-${f(sorted[sorted.length - 1])})`;
}

async function main() {
  const servers = [];
  try {
    for (const site of sites) {
      if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error(`${site}/index.html is missing: build the site first`);
      servers.push(await serve(site));
    }
    const runs = sites.map(() => []);
    for (let i = 0; i < loads; i++) {
      for (let k = 0; k < sites.length; k++) {
        const url = `http://127.0.0.1:${servers[k].address().port}/`;
        const r = await load(url, i === 0 && k === 0 ? profileFile : null);
        r.running = await load(url, null, { running: true, startOnly: true });
        runs[k].push(r);
        const ms = (v) => (v === null ? '-' : v.toFixed(0));
        const steps = (t) => `main at ${ms(t.mainMs)}, the game made in ${ms(t.openMs)}, its first frame in ${ms(t.frameMs)}`;
        console.log(`${sites.length > 1 ? `${sites[k]}: ` : ''}load ${i + 1}: first frame ${r.running.firstFrameMs.toFixed(0)} ms ` +
          `in a browser running (${steps(r.running)}), ${r.firstFrameMs.toFixed(0)} ms in one just started (${steps(r)}); ` +
          `frame work median ${r.workMedian.toFixed(2)} ms, 99th percentile ${r.workP99.toFixed(2)} ms, longest ` +
          `${r.workMax.toFixed(2)} ms over ${r.frames} frames (the run's: 99th percentile ${r.runP99.toFixed(2)} ms, longest ` +
          `${r.runMax.toFixed(2)} ms); wasm heap ${mb(r.heapBytes)} MB`);
      }
    }
    sites.forEach((site, k) => summary(site, runs[k]));
  } finally {
    servers.forEach((server) => server.close());
  }
  if (profileFile) console.log(`the first load's CPU profile, navigation to the first frame: ${path.resolve(profileFile)}`);
}

function summary(site, runs) {
  const s = sizes(site);
  const file = (name) => (s.files[name] ? `${name} ${kb(s.files[name].bytes)} KB (${kb(s.files[name].gzipped)} KB gzipped)` : null);
  console.log(`${site}:`);
  console.log(`  sizes: ${['boingy.wasm', 'boingy.js', 'boingy.data', 'index.html'].map(file).filter(Boolean).join(', ')}; ` +
    `to the first frame ${mb(s.start.bytes)} MB (${mb(s.start.gzipped)} MB gzipped); ` +
    `the whole site ${mb(s.total.bytes)} MB (${mb(s.total.gzipped)} MB gzipped)`);
  const steps = (t) => `main starts at ${spread(t.map((r) => r.mainMs), 0, 'ms')}, ` +
    `the game is made in ${spread(t.map((r) => r.openMs), 0, 'ms')}, its first frame takes ${spread(t.map((r) => r.frameMs), 0, 'ms')}`;
  const running = runs.map((r) => r.running);
  console.log(`  over ${runs.length} loads, median (lowest-highest): first frame in a browser running ` +
    `${spread(running.map((r) => r.firstFrameMs), 0, 'ms')} (${steps(running)}); ` +
    `in a browser just started ${spread(runs.map((r) => r.firstFrameMs), 0, 'ms')} (${steps(runs)}); ` +
    `frame work median ${spread(runs.map((r) => r.workMedian), 2, 'ms')}, 99th percentile ${spread(runs.map((r) => r.workP99), 2, 'ms')}, ` +
    `longest ${spread(runs.map((r) => r.workMax), 2, 'ms')} (the run's from the tap on: 99th percentile ` +
    `${spread(runs.map((r) => r.runP99), 2, 'ms')}, longest ${spread(runs.map((r) => r.runMax), 2, 'ms')}); wasm heap ${spread(runs.map((r) => r.heapBytes / 1048576), 1, 'MB')}`);
}

main().catch((error) => {
  console.error(`bench: ${error.message}`);
  process.exit(1);
});
