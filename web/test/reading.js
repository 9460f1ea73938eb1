// What the browser tests read of a page: its screenshots' pixels, and the store as the page keeps
// it in IndexedDB (web/pre.js), opened as the desktop's store would be.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// A PNG's pixels, as puppeteer's screenshots write them (8 bits a channel, RGB or RGBA, not
// interlaced): { width, height, rgb(x, y) }. Decoded here, not in a page of the browser: a page
// brought to the front would hide the game's, which pauses a run.
function decodePng(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('a screenshot in a PNG format this test does not read');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const corner = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let value = line[i];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - corner);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      pixels[y * stride + i] = value & 0xff;
    }
  }
  const rgb = (x, y) => {
    const i = y * stride + x * channels;
    return [pixels[i], pixels[i + 1], pixels[i + 2]];
  };
  return { width, height, rgb };
}

// What a screenshot shows: how many colours it holds, sampled on a grid (a blank or one-colour page
// has one or two), and how much of each edge (its outermost two pixels) is black: bars are all black.
function looks(png) {
  const { width: w, height: h, rgb } = decodePng(png);
  const black = ([x, y]) => rgb(x, y).every((c) => c < 16);
  const share = (points) => points.filter(black).length / points.length;
  const column = (x) => Array.from({ length: h }, (_, y) => [x, y]);
  const row = (y) => Array.from({ length: w }, (_, x) => [x, y]);
  const colours = new Set();
  for (let y = 0; y < h; y += 7) {
    for (let x = 0; x < w; x += 7) {
      const [r, g, b] = rgb(x, y);
      colours.add((r << 16) | (g << 8) | b);
    }
  }
  return {
    colours: colours.size,
    black: {
      left: share([...column(0), ...column(1)]), right: share([...column(w - 1), ...column(w - 2)]),
      top: share([...row(0), ...row(1)]), bottom: share([...row(h - 1), ...row(h - 2)]),
    },
  };
}

// No bars: no edge of the picture is mostly black (the scene's ink outlines touch an edge here and there).
function barless(seen) {
  const b = seen.black;
  return Math.max(b.left, b.right, b.top, b.bottom) < 0.3;
}
const blackEdges = (seen) => Object.entries(seen.black).map(([edge, share]) => `${edge} ${(100 * share).toFixed(0)} % black`).join(', ');

// Run in the page: the bytes of the IndexedDB record `key` of the database `database` (IDBFS's
// store FILE_DATA, whose `contents` are a file's bytes), as an array, or null while there is none.
function readStoredBytes([database, key]) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(database);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(key);
      get.onerror = () => reject(get.error);
      get.onsuccess = () => resolve(get.result && get.result.contents ? Array.from(get.result.contents, (b) => b & 0xff) : null);
    };
  });
}

// Opens the stored bytes with Debian's sqlite3, as the desktop's store would be read.
function storedCoins(bytes, folder) {
  const file = path.join(folder, 'stored.db');
  fs.writeFileSync(file, bytes);
  const sql = "PRAGMA integrity_check; PRAGMA journal_mode; SELECT value FROM prefs WHERE key = 'Coins';";
  const lines = childProcess.execFileSync('sqlite3', [file, sql], { encoding: 'utf8' }).trim().split('\n');
  return { integrity: lines[0], journal: lines[1], coins: lines.length > 2 ? Number(lines[2]) : null };
}

// A test's checks, each said on a line of its own ("ok - what (detail)" or "FAILED - ..."), with
// `prefix` before its words; finish() ends the test with the line "N passed, N failed" and exits 1
// when any check failed.
function checks(prefix = '') {
  let passed = 0;
  let failed = 0;
  return {
    check(ok, what, detail) {
      if (ok) passed++;
      else failed++;
      console.log(`${ok ? 'ok' : 'FAILED'} - ${prefix}${what}${detail !== undefined ? ` (${detail})` : ''}`);
      return ok;
    },
    finish() {
      console.log(`${passed} passed, ${failed} failed`);
      process.exit(failed === 0 ? 0 : 1);
    },
  };
}

module.exports = { decodePng, looks, barless, blackEdges, readStoredBytes, storedCoins, checks };
