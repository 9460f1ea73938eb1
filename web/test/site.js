// What the browser test and the web bench share: the phone they play as, a server for a built site,
// chromium launched as both use it, and reading the page without touching it.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const chromium = process.env.BOINGY_CHROMIUM || '/usr/bin/chromium';
// A phone held in landscape: 844x390 CSS pixels (about 19.5:9), touch, device scale 3.
const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const phoneAgent =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// `test()`'s first true value, looked for every `stepMs` until `timeoutMs` has gone, else its last.
async function until(test, timeoutMs, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value || Date.now() > end) return value;
    await sleep(stepMs);
  }
}

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};
// The files a host sends compressed: not the PNGs, compressed already (nor compressed copies).
const shrinks = (name) => !/\.(png|gz|br)$/.test(name);
// Serves `folder` on 127.0.0.1:`port` (0: any free port) with no caching allowed; the server's
// `folder` can be changed, and `asked` counts the requests for each path. With `gzip`, each file
// that shrinks goes gzipped (level 9, as a host sends its .gz copies) to a browser that accepts it.
function serve(folder, port = 0, { gzip = false } = {}) {
  const gzipped = new Map();
  const gzippedCopy = (file) => {
    const stat = fs.statSync(file);
    const key = `${file} ${stat.mtimeMs} ${stat.size}`;
    if (!gzipped.has(key)) gzipped.set(key, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
    return gzipped.get(key);
  };
  const server = http.createServer((request, response) => {
    const root = server.folder;
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    server.asked[name] = (server.asked[name] || 0) + 1;
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' };
    if (gzip && shrinks(file)) {
      headers.Vary = 'Accept-Encoding';
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        const body = gzippedCopy(file);
        response.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', 'Content-Length': body.length });
        response.end(body);
        return;
      }
    }
    response.writeHead(200, headers);
    fs.createReadStream(file).pipe(response);
  });
  server.folder = folder;
  server.asked = {};
  // Compressed before the first request, which would otherwise wait for it.
  if (gzip) {
    for (const name of fs.readdirSync(folder).filter(shrinks)) {
      if (fs.statSync(path.join(folder, name)).isFile()) gzippedCopy(path.join(folder, name));
    }
  }
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

// Headless chromium on the profile folder `profile`, with software WebGL.
function launch(profile) {
  // As on a phone, sound waits for the first touch.
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist', '--mute-audio',
    '--autoplay-policy=document-user-activation-required'];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
}

// A new page of `browser` that is the phone.
async function phonePage(browser) {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: phoneAgent });
  return page;
}

// Runs `fn(arg)` in the page through the DevTools session `cdp`, as the page's own script would.
// Puppeteer's evaluate counts as a touch of the page (user activation), which alone would let sound
// start: the game is read this way, so that only the taps touch the page, as a player's would.
async function quietly(cdp, fn, arg) {
  const answer = await cdp.send('Runtime.evaluate', {
    expression: `(${fn})(${JSON.stringify(arg === undefined ? null : arg)})`,
    awaitPromise: true, returnByValue: true, userGesture: false,
  });
  if (answer.exceptionDetails) {
    const e = answer.exceptionDetails;
    throw new Error(e.exception && e.exception.description ? e.exception.description : e.text);
  }
  return answer.result.value;
}

// Another build of a built site, in `folder`: the site copied, `change(folder)` run on it, and then
// sealed as the build seals its own (web/seal-site) with the page's template changed by `page`
// (the template's text in, the new build's out).
const web = path.resolve(__dirname, '..');
function nextBuild(site, folder, { page = (text) => text, change = () => {} } = {}) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.cpSync(site, folder, { recursive: true, filter: (from) => !/\.(gz|br)$/.test(from) });
  change(folder);
  const templates = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-web-page-'));
  const template = path.join(templates, 'index.html');
  fs.writeFileSync(template, page(fs.readFileSync(path.join(web, 'index.html'), 'utf8')));
  try {
    childProcess.execFileSync('python3', [path.join(web, 'seal-site'), '--no-compressed', path.join(web, 'sw.js'), template, folder]);
  } finally {
    fs.rmSync(templates, { recursive: true, force: true });
  }
}

// The network off: the server stops, and the connections the browser keeps open with it are cut.
function stop(server) {
  return new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

// What a test leaves behind it: its browsers closed, its server stopped, its folders removed.
async function tidy({ browsers = [], server = null, folders = [] }) {
  for (const browser of browsers) await browser.close().catch(() => {});
  if (server) stop(server);
  for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
}

module.exports = { chromium, phone, sleep, until, serve, launch, phonePage, quietly, nextBuild, stop, tidy };
