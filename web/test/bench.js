// The web figures of scripts/web bench: the built site and the bare web program (bench/web, the
// least a game of this kind does before its first frame) loaded in turn in headless chromium as the
// phone test's phone (844x390 CSS pixels, touch, device scale 3), each figure of the game against
// the bare's, with its goal.
//
//   NODE_PATH=.../node_modules node web/test/bench.js [SITE-FOLDER...] [LOADS] [--bare BARE-FOLDER]
//                                                      [--profile FILE]
//
// SITE-FOLDER: build-web/site unless given; BARE-FOLDER: build-web/bare-site (bench/web's target
// bare_web_site) unless given; LOADS: 9.
//
// Each round loads every site once, and the bare, in an order turned round every other round, so
// that the machine's drifts touch each alike. A load of either:
// - in a browser running the whole bench (its GPU process up), a fresh browser context of its own
//   (nothing cached, no service worker, no progress): navigation to the first presented frame
//   (window.boingyFirstFrameMs, window.bareFirstFrameMs), the steps before it (the pages' marks:
//   main starts, the game is made), and the bytes that crossed the network before it (each
//   response's bytes on the wire as DevTools' Network events count them, gzipped by the server,
//   up to the first frame's time); then 2 s on the title, a tap on Play and 3 s of the run (the bare
//   draws its frame all along): each frame's work after the first (Module.boingyFrameWorkMs,
//   Module.bareFrameWorkMs) and the wasm heap, 5 s after the first frame; for the game, the time
//   from its first frame until every sprite the title shows is made at its drawn size (the
//   probe's spritesSharp, looked at every animation frame until the tap); then, the first page closed once its service
//   worker is active, the second visit in the same context, to its first frame;
// - in a browser launched for the load (its GPU process still starting as the page asks for its
//   WebGL context), fresh as well: navigation to the first frame.
// Prints one line a load, then for each site the table of the medians, the lowest and the highest
// load in brackets, beside the bare's, the ratio of the medians, the goal and whether it is met.
// --profile writes the first site's first load's CPU profile (DevTools' .cpuprofile) to FILE.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { sleep, until, serve, launch, phonePage, quietly } = require('./site');

const args = process.argv.slice(2);
// `--name VALUE` taken out of the arguments.
function option(name) {
  const at = args.indexOf(name);
  if (at < 0) return null;
  if (!args[at + 1]) throw new Error(`${name} needs a value`);
  return args.splice(at, 2)[1];
}
let profileFile;
let bareSite;
try {
  profileFile = option('--profile');
  bareSite = path.resolve(option('--bare') || 'build-web/bare-site');
} catch (error) {
  console.error(`bench: ${error.message}`);
  process.exit(2);
}
const numbers = args.filter((a) => /^[0-9]+$/.test(a));
const sites = args.filter((a) => !/^[0-9]+$/.test(a)).map((a) => path.resolve(a));
if (sites.length === 0) sites.push(path.resolve('build-web/site'));
const loads = Number(numbers[0] || 9);
if (numbers.length > 1 || loads < 1) {
  console.error(`bench: give one number of loads, from 1 up, not "${numbers.join(' ')}"`);
  process.exit(2);
}

// What the two programs show the page: the game's (web/pre.js) and the bare's (bench/web/pre.js).
const kinds = {
  game: { firstFrame: 'boingyFirstFrameMs', work: 'boingyFrameWorkMs', main: 'boingy-main', open: 'boingy-open' },
  bare: { firstFrame: 'bareFirstFrameMs', work: 'bareFrameWorkMs', main: 'bare-main', open: null },
};
// The files of the start, for the sizes' line.
const startFiles = { game: ['index.html', 'boingy.js', 'boingy.wasm', 'boingy.data'], bare: ['index.html', 'bare_web.js', 'bare_web.wasm', 'bare_web.data'] };

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
const median = (values) => {
  const sorted = values.filter((v) => v !== null && v !== undefined).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : null;
};

// The bytes each response brought over the network, with the times they came (DevTools' clock), on
// the page's DevTools session `cdp`; `before(ms)` sums those that came up to `ms` of the page's
// clock (performance.now()), the navigation's own request first telling the two clocks apart.
async function countBytes(cdp) {
  const requests = new Map();
  let wallOffset = null;
  const entry = (id) => {
    if (!requests.has(id)) requests.set(id, { chunks: [], finished: null });
    return requests.get(id);
  };
  cdp.on('Network.requestWillBeSent', (e) => {
    if (wallOffset === null && e.type === 'Document') wallOffset = e.wallTime - e.timestamp;
    entry(e.requestId);
  });
  cdp.on('Network.dataReceived', (e) => entry(e.requestId).chunks.push([e.timestamp, e.encodedDataLength]));
  cdp.on('Network.loadingFinished', (e) => { entry(e.requestId).finished = [e.timestamp, e.encodedDataLength]; });
  await cdp.send('Network.enable');
  return {
    before: async (pageMs) => {
      if (wallOffset === null) throw new Error('no navigation was seen on the network');
      const origin = await quietly(cdp, () => performance.timeOrigin);
      const cutoff = (origin + pageMs) / 1000 - wallOffset;
      let bytes = 0;
      for (const r of requests.values()) {
        // A response done by then counts whole, its headers too; one still coming, what had come.
        if (r.finished && r.finished[0] <= cutoff) bytes += r.finished[1];
        else bytes += r.chunks.filter(([t]) => t <= cutoff).reduce((sum, [, n]) => sum + n, 0);
      }
      return bytes;
    },
  };
}

// From the page's navigation to the first frame on `page`; the bytes before it with `bytes`.
async function toFirstFrame(page, cdp, url, kind, { bytes = false, profile = null } = {}) {
  const k = kinds[kind];
  const counter = bytes ? await countBytes(cdp) : null;
  if (profile) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
  }
  await page.goto(url, { waitUntil: 'load' });
  const drawn = await until(() => quietly(cdp, (name) => window[name] !== undefined, k.firstFrame), 60000, 20);
  if (!drawn) throw new Error(`${url}: no first frame within 60 s`);
  if (profile) fs.writeFileSync(profile, JSON.stringify((await cdp.send('Profiler.stop')).profile));
  const firstFrameMs = await quietly(cdp, (name) => window[name], k.firstFrame);
  const marks = await quietly(cdp, (names) => names.map((name) => {
    const mark = name && performance.getEntriesByName(name)[0];
    return mark ? mark.startTime : null;
  }), [k.main, k.open]);
  return {
    firstFrameMs,
    mainMs: marks[0],
    // main until the game is made; for the bare, main until its first frame.
    openMs: marks[0] === null ? null : kind === 'bare' ? firstFrameMs - marks[0] : marks[1] === null ? null : marks[1] - marks[0],
    bytes: counter ? await counter.before(firstFrameMs) : null,
  };
}

// Looks at every animation frame whether the game's first frame is drawn and its sprites all made
// at their drawn size, and notes the time it first sees them so (window.benchSharpMs).
const sharpWatch = `(() => {
  const look = () => {
    if (window.boingyFirstFrameMs !== undefined && typeof Module !== 'undefined' && Module.boingyProbe) {
      const seen = Module.boingyProbe([], []);
      if (seen && seen.spritesSharp) { window.benchSharpMs = performance.now(); return; }
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
})();`;

// A load in the running `browser`, in a context of its own, as said above.
async function runningLoad(browser, url, kind, profile) {
  const k = kinds[kind];
  const context = await browser.createBrowserContext();
  try {
    let page = await phonePage(context);
    let cdp = await page.target().createCDPSession();
    if (kind === 'game') await page.evaluateOnNewDocument(sharpWatch);
    const r = await toFirstFrame(page, cdp, url, kind, { bytes: true, profile });
    await sleep(2000);
    if (kind === 'game') {
      // The title's sprites, seen before the run shows others.
      const sharpMs = await quietly(cdp, () => (window.benchSharpMs === undefined ? null : window.benchSharpMs));
      r.sharpMs = sharpMs === null ? null : sharpMs - r.firstFrameMs;
      const play = await quietly(cdp, () => JSON.parse(JSON.stringify(Module.boingyProbe(['PlayButton'], []).objects.PlayButton)));
      if (!play || !play.rect) throw new Error(`${url}: the title shows no Play button`);
      const [x, y, w, h] = play.rect;
      await page.touchscreen.tap(x + w / 2, y + h / 2);
    }
    await sleep(3000);
    if (kind === 'game') {
      const started = await quietly(cdp, () => Module.boingyProbe(['PlayButton'], []).objects.PlayButton.visible === false);
      if (!started) throw new Error(`${url}: a tap on Play started no run`);
    }
    r.heapBytes = await quietly(cdp, () => Module.HEAP8.length);
    // The first frame's work is the start's, counted in the first figure.
    const work = (await quietly(cdp, (name) => Module[name](), k.work)).slice(1).sort((a, b) => a - b);
    Object.assign(r, { frames: work.length, workMedian: median(work), workP99: percentile(work, 0.99), workMax: work[work.length - 1] });
    if (kind === 'game') {
      const active = await until(() => quietly(cdp, () => navigator.serviceWorker.getRegistration().then((g) => !!(g && g.active))), 20000, 20);
      if (!active) throw new Error(`${url}: no service worker active within 20 s of the first visit's end`);
      await page.close();
      page = await phonePage(context);
      cdp = await page.target().createCDPSession();
      const again = await toFirstFrame(page, cdp, url, kind, { bytes: true });
      r.second = again;
    }
    return r;
  } finally {
    await context.close();
  }
}

// A load in a browser launched for it.
async function launchedLoad(url, kind) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-web-bench-'));
  const browser = await launch(folder);
  try {
    const page = await phonePage(browser);
    return await toFirstFrame(page, await page.target().createCDPSession(), url, kind);
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const ms = (v) => (v === null || v === undefined ? '-' : v.toFixed(0));
const kib = (v) => (v === null || v === undefined ? '-' : (v / 1024).toFixed(0));

function loadLine(name, kind, i, r) {
  const steps = (t) => `main at ${ms(t.mainMs)}, ${kind === 'bare' ? 'then its first frame' : 'the game made'} in ${ms(t.openMs)}`;
  let line = `${name} load ${i + 1}: first frame ${ms(r.firstFrameMs)} ms in a browser running (${steps(r)}; ` +
    `${kib(r.bytes)} KiB before it), ${ms(r.launched.firstFrameMs)} ms in one launched for it`;
  if (r.second) line += `, ${ms(r.second.firstFrameMs)} ms at the second visit (${kib(r.second.bytes)} KiB)`;
  if (kind === 'game') line += `; sharp ${r.sharpMs === null ? 'not within 2 s' : `${ms(r.sharpMs)} ms after it`}`;
  return `${line}; frame work median ${r.workMedian.toFixed(2)} ms, 99th percentile ${r.workP99.toFixed(2)} ms, ` +
    `longest ${r.workMax.toFixed(2)} ms over ${r.frames} frames; wasm heap ${(r.heapBytes / 1048576).toFixed(2)} MiB`;
}

// The median and the lowest and the highest of one figure over the loads, in `unit`.
function spread(values, show, unit) {
  const sorted = values.filter((v) => v !== null && v !== undefined).sort((a, b) => a - b);
  if (sorted.length === 0) return '-';
  const m = show(sorted[Math.floor(sorted.length / 2)]);
  return sorted.length === 1 ? `${m} ${unit}` : `${m} ${unit} (${show(sorted[0])}-${show(sorted[sorted.length - 1])})`;
}

// The table of one site against the bare, as docs/performance.md keeps it.
function table(site, runs, bare) {
  const whole = (v) => v.toFixed(0);
  const hundredths = (v) => v.toFixed(2);
  const mib = (v) => (v / 1048576).toFixed(2);
  // Each figure: the game's value in a load and the bare's (none: the game's alone), how it is
  // shown, and its goal: at most `ratio` times the bare's, or `goal` ([what it says, its test of
  // the game's median]). Frame work is timed to the browser's clock, a tenth of a millisecond (no
  // ratio of the two means much).
  const rows = [
    { figure: 'navigation to the first frame, running browser', game: (r) => r.firstFrameMs, bare: (r) => r.firstFrameMs, show: whole, unit: 'ms', ratio: 2 },
    { figure: 'of which until main starts', game: (r) => r.mainMs, bare: (r) => r.mainMs, show: whole, unit: 'ms' },
    { figure: 'of which main until the game is made (the bare: its first frame)', game: (r) => r.openMs, bare: (r) => r.openMs, show: whole, unit: 'ms' },
    { figure: 'the same, a browser launched for the load', game: (r) => r.launched.firstFrameMs, bare: (r) => r.launched.firstFrameMs, show: whole, unit: 'ms', ratio: 1.2 },
    { figure: "second visit (service worker warm) vs the bare's first visit", game: (r) => r.second.firstFrameMs, bare: (r) => r.firstFrameMs, show: whole, unit: 'ms', ratio: 1.5 },
    { figure: 'gzipped bytes sent before the first frame', game: (r) => r.bytes, bare: (r) => r.bytes, show: kib, unit: 'KiB', ratio: 2.5 },
    { figure: 'wasm heap 5 s after the first frame', game: (r) => r.heapBytes, bare: (r) => r.heapBytes, show: mib, unit: 'MiB', ratio: 1.3 },
    { figure: 'frame work, median', game: (r) => r.workMedian, bare: (r) => r.workMedian, show: hundredths, unit: 'ms', noRatio: true },
    { figure: 'frame work, 99th percentile', game: (r) => r.workP99, bare: (r) => r.workP99, show: hundredths, unit: 'ms', noRatio: true, goal: ['under 2 ms', (v) => v < 2] },
    { figure: 'the title sharp, after the first frame', game: (r) => r.sharpMs, show: whole, unit: 'ms', goal: ['within 1 s', (v) => v <= 1000] },
  ];
  const lines = [`${site}, over ${runs.length} loads: median (lowest-highest)`, '',
    '| figure | game | bare | ratio | goal | met |', '|---|---|---|---|---|---|'];
  for (const row of rows) {
    const g = runs.map(row.game);
    const b = row.bare ? bare.map(row.bare) : [];
    const gm = median(g);
    const bm = median(b);
    const ratio = gm !== null && bm && !row.noRatio ? gm / bm : null;
    let goal = '';
    let met = '';
    if (row.ratio) {
      goal = `at most ${row.ratio}x`;
      met = ratio === null ? '-' : ratio <= row.ratio ? 'yes' : 'no';
    } else if (row.goal) {
      goal = row.goal[0];
      // A figure missing from a load (the title never sharp) fails its goal.
      met = g.some((v) => v === null) || !row.goal[1](gm) ? 'no' : 'yes';
    }
    const missing = g.filter((v) => v === null).length;
    const shown = spread(g, row.show, row.unit) + (missing ? `, none in ${missing} loads` : '');
    lines.push(`| ${row.figure} | ${shown} | ${row.bare ? spread(b, row.show, row.unit) : ''} | ` +
      `${ratio === null ? '' : `${ratio.toFixed(2)}x`} | ${goal} | ${met} |`);
  }
  return lines.join('\n');
}

// Each start file's size, gzipped at level 9 as the server sends it.
function sizes(site, kind) {
  const files = startFiles[kind].filter((n) => fs.existsSync(path.join(site, n)));
  return files.map((name) => {
    const bytes = fs.readFileSync(path.join(site, name));
    return `${name} ${kib(bytes.length)} KiB (${kib(zlib.gzipSync(bytes, { level: 9 }).length)} gzipped)`;
  }).join(', ');
}

async function main() {
  const all = [...sites, bareSite];
  const kindOf = (k) => (k === sites.length ? 'bare' : 'game');
  const nameOf = (k) => (kindOf(k) === 'bare' ? 'bare' : sites.length > 1 ? sites[k] : 'game');
  const servers = [];
  let browser = null;
  const loadAverage = () => os.loadavg().map((v) => v.toFixed(2)).join(' ');
  const startLoad = loadAverage();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-web-bench-'));
  try {
    for (const site of all) {
      if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error(`${site}/index.html is missing: build it first (scripts/web bench builds the site and the bare)`);
      servers.push(await serve(site, 0, { gzip: true }));
    }
    browser = await launch(folder);
    // A blank page brings the browser's GPU process up; no site's origin is visited.
    const blank = await browser.newPage();
    await blank.evaluate(() => document.createElement('canvas').getContext('webgl'));
    await blank.close();
    await sleep(300);
    const runs = all.map(() => []);
    for (let i = 0; i < loads; i++) {
      const order = all.map((_, k) => k);
      if (i % 2 === 1) order.reverse();
      for (const k of order) {
        const url = `http://127.0.0.1:${servers[k].address().port}/`;
        const r = await runningLoad(browser, url, kindOf(k), i === 0 && k === 0 ? profileFile : null);
        r.launched = await launchedLoad(url, kindOf(k));
        runs[k].push(r);
        console.log(loadLine(nameOf(k), kindOf(k), i, r));
      }
    }
    console.log(`\n${os.cpus().length} CPUs; load average ${startLoad} at the start, ${loadAverage()} at the end\n`);
    sites.forEach((site, k) => {
      console.log(table(site, runs[k], runs[sites.length]));
      console.log(`\nthe start's files: ${sizes(site, 'game')}\n`);
    });
    console.log(`the bare's start files: ${sizes(bareSite, 'bare')}`);
  } finally {
    if (browser) await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
    servers.forEach((server) => server.close());
  }
  if (profileFile) console.log(`the first load's CPU profile, navigation to the first frame: ${path.resolve(profileFile)}`);
}

main().catch((error) => {
  console.error(`bench: ${error.message}`);
  process.exit(1);
});
