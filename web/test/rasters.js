// The page's raster cache (web/rasters.js), in headless chromium as the phone test's phone:
//
//   NODE_PATH=.../node_modules node web/test/rasters.js SITE-FOLDER
//
// - a first visit decodes the sprites and keeps each one's pixels in IndexedDB "boingy-rasters";
// - a second visit decodes none of them, and its title is sharp soon after its first frame;
// - an entry damaged (its pixels changed, or cut short) is decoded again and replaced by the pixels
//   the decode makes, while the others are still read;
// - past 64 MiB of entries, those the visit did not use go, the oldest first;
// - a storage that refuses the cache's writes costs only the cache: the sprites are made, no error
//   shows.
// Ends with the line "N passed, N failed"; exits 1 when any check failed.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { sleep, until, serve, launch, phonePage, tidy } = require('./site');
const { checks } = require('./reading');

const site = path.resolve(process.argv[2] || 'build-web/site');
const { check, finish } = checks();

// Counts the images the page decodes (the browser's decoder is the only maker of sprites), before any
// script of the page runs.
function countDecodes() {
  window.boingyTestDecodes = 0;
  const decode = HTMLImageElement.prototype.decode;
  HTMLImageElement.prototype.decode = function () {
    window.boingyTestDecodes++;
    return decode.call(this);
  };
}

// The cache's entries by name: { size, sha256 of the pixels }; null while the page has made no
// database (the test makes none: an open that would create it is taken back).
const entries = (page) => page.evaluate(() => new Promise((resolve) => {
  const open = indexedDB.open('boingy-rasters');
  open.onupgradeneeded = () => open.transaction.abort();
  open.onerror = () => resolve(null);
  open.onsuccess = () => {
    const db = open.result;
    const all = db.transaction('rasters').objectStore('rasters').getAll();
    all.onsuccess = async () => {
      const out = {};
      for (const r of all.result) {
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await r.pixels.arrayBuffer()));
        out[r.key] = { size: r.pixels.size, sha256: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('') };
      }
      db.close();
      resolve(out);
    };
  };
}));

// Changes the entries named: the first's pixels flipped (its size kept), the second's cut short.
const damage = (page, keys) => page.evaluate((names) => new Promise((resolve, reject) => {
  const open = indexedDB.open('boingy-rasters');
  open.onsuccess = () => {
    const db = open.result;
    const transaction = db.transaction('rasters', 'readwrite');
    const store = transaction.objectStore('rasters');
    names.forEach((name, i) => {
      const get = store.get(name);
      get.onsuccess = () => {
        const r = get.result;
        r.pixels = i === 0 ? new Blob([new Uint8Array(r.pixels.size).fill(0x5a)]) : r.pixels.slice(0, r.pixels.size - 4);
        store.put(r);
      };
    });
    transaction.oncomplete = () => {
      db.close();
      resolve();
    };
    transaction.onerror = () => reject(transaction.error);
  };
}), keys);

const sharp = (page) => page.evaluate(() => window.boingyFirstFrameMs !== undefined && Module.boingyProbe([], []).spritesSharp);
const decodes = (page) => page.evaluate(() => window.boingyTestDecodes);

// Loads the page and waits until every sprite it decodes is kept, or `timeoutMs` has gone: the
// decodes and the entries stay as they are for a second. Returns both.
async function visit(page, url, timeoutMs) {
  await page.goto(url, { waitUntil: 'load' });
  await until(() => page.evaluate(() => window.boingyFirstFrameMs !== undefined), 60000);
  let last = '';
  let sameSince = Date.now();
  const end = Date.now() + timeoutMs;
  for (;;) {
    const now = { decodes: await decodes(page), kept: (await entries(page)) || {} };
    const text = JSON.stringify(now);
    if (text !== last) {
      last = text;
      sameSince = Date.now();
    }
    if (Date.now() - sameSince > 1000 || Date.now() > end) return now;
    await sleep(100);
  }
}

async function main() {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const folders = [];
  const browsers = [];
  const problems = [];
  const fresh = async (before) => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-web-rasters-'));
    folders.push(profile);
    const browser = await launch(profile);
    browsers.push(browser);
    const page = await phonePage(browser);
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (m) => m.type() === 'error' && !m.location().url.endsWith('/favicon.ico') && problems.push(m.text()));
    await page.evaluateOnNewDocument(countDecodes);
    if (before) await page.evaluateOnNewDocument(before);
    return page;
  };
  try {
    // ---- a first visit keeps what it decodes; a second decodes nothing ----
    let page = await fresh();
    const first = await visit(page, url, 60000);
    const names = Object.keys(first.kept);
    check(first.decodes > 10 && names.length === first.decodes, 'a first visit keeps every sprite it decodes',
      `${first.decodes} decoded, ${names.length} kept`);
    const second = await visit(page, url, 30000);
    const sharpAgain = await until(() => sharp(page), 30000);
    check(second.decodes === 0 && sharpAgain && Object.keys(second.kept).length === names.length,
      'a second visit decodes no sprite, and its title is sharp', `${second.decodes} decoded, ${sharpAgain ? 'sharp' : 'not sharp'}`);

    // ---- damaged entries are decoded again and replaced; the others are still read ----
    const damaged = names.slice(0, 2);
    await damage(page, damaged);
    const third = await visit(page, url, 30000);
    const replaced = damaged.every((k) => third.kept[k] && third.kept[k].sha256 === first.kept[k].sha256);
    check(third.decodes === 2 && replaced && await until(() => sharp(page), 30000),
      'an entry damaged (its pixels changed, or cut short) is decoded again and replaced, the others read',
      `${third.decodes} decoded; ${replaced ? 'both replaced' : 'not replaced'}`);

    // ---- past the bound, the entries the visit did not use go, the oldest first ----
    // Three old entries of 24 MiB each, written from a file of the site's that is not the game.
    page = await fresh();
    await page.goto(`${url}manifest.webmanifest`);
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('boingy-rasters', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('rasters', { keyPath: 'key' });
      open.onsuccess = () => {
        const transaction = open.result.transaction('rasters', 'readwrite');
        for (const kept of [1, 2, 3]) {
          transaction.objectStore('rasters').put({ key: `old-${kept}`, width: 3072, height: 2048, sumLow: 0, sumHigh: 0, kept,
            pixels: new Blob([new Uint8Array(24 << 20)]) });
        }
        transaction.oncomplete = () => {
          open.result.close();
          resolve();
        };
        transaction.onerror = () => reject(transaction.error);
      };
    }));
    const bounded = await visit(page, url, 60000);
    const left = Object.keys(bounded.kept);
    const bytes = Object.values(bounded.kept).reduce((sum, e) => sum + e.size, 0);
    check(!left.includes('old-1') && !left.includes('old-2') && left.includes('old-3') && left.length === names.length + 1 &&
      bytes <= 64 << 20, 'past 64 MiB of entries the oldest the visit did not use go, and what it made stays',
    `${left.filter((k) => k.startsWith('old-')).join(', ')} left of the old ones, ${left.length - 1} others, ${(bytes / 1048576).toFixed(1)} MiB`);

    // ---- a storage that refuses the cache's writes: the sprites are made all the same ----
    page = await fresh(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (this.name === 'rasters') throw new DOMException('the test refuses the write', 'QuotaExceededError');
        return put.apply(this, args);
      };
    });
    const refused = await visit(page, url, 60000);
    check(refused.decodes > 10 && Object.keys(refused.kept).length === 0 && await until(() => sharp(page), 30000),
      'a storage that refuses the cache\'s writes keeps nothing, and the sprites are made', `${refused.decodes} decoded`);
    check(problems.length === 0, 'the page showed no error', problems.join('; '));
  } catch (error) {
    check(false, 'the test ran to its end', error.stack);
  } finally {
    await tidy({ browsers, server, folders });
  }
  finish();
}

main();
