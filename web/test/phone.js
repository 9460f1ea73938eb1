// The browser test of scripts/web test: the built site played in headless chromium as a phone held
// in landscape (844x390 CSS pixels, about 19.5:9, touch, device scale 3).
//
//   NODE_PATH=.../node_modules node web/test/phone.js SITE-FOLDER [OUT-FOLDER]
//
// Serves the folder on 127.0.0.1, then: the page loads and its first frame shows the title, filling
// the screen to its edges with the HUD at its corners; a tap on Play starts a run, wakes the sound
// and takes the page full screen; a hold makes the hero jump; a coin is paid and stored in IndexedDB, in the store's own
// format; the back gesture pauses the run and resumes it through a count; the page hidden pauses it at once; held
// upright the phone shows "Turn your phone"; a notch moves the HUD clear of it; a 4:3 tablet is
// filled too; a reload shows the coin; in the shop a tap on the code field focuses the page's own
// text field (for the phone's keyboard), a promo code typed there grants its coins, and the page
// never scrolls; every button of the shop's and the wardrobe's pages is a finger's size, and no
// text on them too small to read, prices are grey where the coins do not reach them, and the
// wardrobe opens on the page of the skin worn; the site is installable, and with the server stopped it still starts, from its
// service worker; a new build replaces the old one; a new browser on the
// same profile shows the coin; once the game's code has failed, the stored store stays as it
// was; two tabs play one at a time and neither loses the other's coins, with Web Locks and
// without; the storage full is told and the coins are saved once there is room; damaged and
// foreign records are told or left alone; a failed or slow read leaves the stored record as it
// was. The game is seen through the page's probe (Module.boingyProbe) and
// the store through IndexedDB. Screenshots and the figures of the run go to OUT-FOLDER (default:
// SITE-FOLDER/../test). Ends with the line "N passed, N failed"; exits 1 when any check failed.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { phone, sleep, serve, launch, phonePage, quietly: quietlyThrough, nextBuild, stop } = require('./site');
const { looks, barless, blackEdges, readStoredBytes, storedCoins, checks } = require('./reading');

const site = path.resolve(process.argv[2] || 'build-web/site');
const out = path.resolve(process.argv[3] || path.join(site, '..', 'test'));
// The store's file as the page's IndexedDB holds it (web/pre.js mounts the folder /progress).
const storeDatabase = '/progress';
const storeRecord = '/progress/progress.db';

const { check, finish } = checks();

// A new phone page of `browser` whose errors go to `problems`.
async function watchedPage(browser, problems) {
  const page = await phonePage(browser);
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    // A page of the site without its own icon (the one the tests plant records from) asks for /favicon.ico.
    if (message.type() === 'error' && !message.location().url.endsWith('/favicon.ico')) problems.push(`console: ${message.text()}`);
  });
  return page;
}

async function openPage(browser, url, problems) {
  const page = await watchedPage(browser, problems);
  await page.goto(url, { waitUntil: 'load' });
  await firstFrame(page);
  return page;
}

// Reads the page without touching it (see site.js), through a DevTools session of its own.
const sessions = new WeakMap();
async function quietly(page, fn, arg) {
  if (!sessions.has(page)) sessions.set(page, await page.target().createCDPSession());
  return quietlyThrough(sessions.get(page), fn, arg);
}

async function firstFrame(page) {
  const drawn = await until('the first frame', () => quietly(page, () => window.boingyFirstFrameMs !== undefined), 60000);
  if (!drawn) throw new Error('no first frame within 60 s');
}

// The objects named, and the store's coins as `coins`.
const probe = (page, names) => quietly(page, (n) => {
  const seen = Module.boingyProbe(n, ['Coins']);
  return seen && Object.assign(seen, { coins: seen.prefs.Coins });
}, names);

// Whether an object's drawn rectangle ([x, y, w, h], CSS pixels) keeps within `margin` of the named
// corner of a `width` x `height` page, without leaving it.
function atCorner(rect, corner, width, height, margin) {
  if (!rect) return false;
  const [x, y, w, h] = rect;
  const inside = x >= -0.5 && y >= -0.5 && x + w <= width + 0.5 && y + h <= height + 0.5;
  const horizontal = corner.includes('left') ? x <= margin : x + w >= width - margin;
  const vertical = corner.includes('top') ? y <= margin : y + h >= height - margin;
  return inside && horizontal && vertical;
}
const rectText = (rect) => rect ? rect.map((v) => v.toFixed(0)).join(', ') : 'not drawn';

// The store's bytes as IndexedDB holds them, or null while there is no record.
async function storedFile(page) {
  const bytes = await quietly(page, readStoredBytes, [storeDatabase, storeRecord]);
  return bytes && Buffer.from(bytes);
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

// What the first frame waits for; the rest (icons, manifest, service worker) comes after it.
const startFiles = ['index.html', 'boingy.js', 'boingy.wasm', 'boingy.data'];

function figuresOf(firstFrameMs, frameWork, heapBytes) {
  const files = {};
  // The compressed copies beside the files are what a host sends, not more to download.
  for (const name of fs.readdirSync(site).filter((n) => !/\.(gz|br)$/.test(n))) {
    const bytes = fs.readFileSync(path.join(site, name));
    files[name] = { bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  const sum = (names) => names.reduce((total, name) => ({ bytes: total.bytes + files[name].bytes, gzipped: total.gzipped + files[name].gzipped }),
    { bytes: 0, gzipped: 0 });
  const sorted = [...frameWork].sort((a, b) => a - b);
  return {
    navigationToFirstFrameMs: Math.round(firstFrameMs),
    frameWorkMs: { frames: sorted.length, median: median(sorted), p99: sorted[Math.floor(sorted.length * 0.99)] },
    wasmHeapBytes: heapBytes,
    files,
    start: sum(startFiles.filter((name) => files[name])),
    total: sum(Object.keys(files)),
  };
}

const megabytes = (bytes) => (bytes / 1048576).toFixed(2);

// The page as the phone turned: `viewport` CSS pixels, touch, device scale 3.
const turned = (viewport) => ({ ...phone, ...viewport, isLandscape: viewport.width > viewport.height });

// The page's state while its own text field types into the game's (web/keyboard.js): whether that
// field has the focus, its value and box, the canvas's box, and how far the page is scrolled or
// zoomed (read from the browser's own visual viewport, also while the test stands in for it).
function typingState(page) {
  return quietly(page, () => {
    const k = document.getElementById('keyboard');
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return [r.x, r.y, r.width, r.height];
    };
    const view = window.boingyTestView || window.visualViewport;
    return {
      focused: document.activeElement === k, value: k.value, box: box(k), canvas: box(document.getElementById('canvas')),
      scrolled: [window.scrollX, window.scrollY, document.scrollingElement.scrollTop, view.offsetLeft, view.offsetTop].some((v) => v !== 0),
      scale: view.scale,
    };
  });
}

// A phone's keyboard up (the visual viewport `height` CSS pixels tall) or, with null, gone: headless
// chromium has no on-screen keyboard, so the test stands in for the viewport the page reads.
function keyboardUp(page, height) {
  return quietly(page, (h) => {
    // The browser's own, kept to be put back.
    if (!window.boingyTestView) {
      window.boingyTestView = window.visualViewport;
      window.boingyTestViewProperty = Object.getOwnPropertyDescriptor(window, 'visualViewport');
    }
    if (h === null) {
      Object.defineProperty(window, 'visualViewport', window.boingyTestViewProperty);
    } else {
      const view = new EventTarget();
      Object.assign(view, { offsetLeft: 0, offsetTop: 0, pageLeft: 0, pageTop: 0, width: window.innerWidth, height: h, scale: 1 });
      window.visualViewport = view;
    }
    window.dispatchEvent(new Event('resize'));
  }, height);
}

const near = (a, b, within = 1.5) => a && b && a.every((v, i) => Math.abs(v - b[i]) <= within);
const centre = (rect, dy = 0) => [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2 + dy];

// The shop's code field on a phone: a tap gives the page's text field the focus (the phone's
// keyboard comes up for it), what is typed there shows in the game's field with the desktop's
// rules, the page neither scrolls nor zooms nor resizes the game, the picture moves up to keep the
// field above the keyboard, and the code button grants the code's coins. Enter, a tap elsewhere,
// the keyboard closed and the back gesture each end the typing. Starts and ends on the title;
// returns the coins stored then.
async function typeAPromoCode(page, coins) {
  const code = 'KXPEARLKX';  // the first of the default promo codes: 400 coins, once
  const grant = 400;
  const cdp = await page.target().createCDPSession();
  const tap = (x, y) => page.touchscreen.tap(x, y);
  const field = async () => (await probe(page, ['CodeField'])).objects.CodeField;
  const fieldText = (text) => until(`the text "${text}"`, async () => ((await field()).text === text ? text : null), 3000, 20);

  let seen = await probe(page, ['ShopButton']);
  await tap(...centre(seen.objects.ShopButton.rect));
  const shown = await until('the shop', async () => ((await field()).visible && (await field()).rect ? field() : null), 3000);
  if (!check(shown, 'a tap on Shop shows the code field')) throw new Error('no code field');
  const before = await typingState(page);
  const rect = shown.rect;
  const scale = rect[3] / 82;  // CSS pixels per logical pixel: the field is 82 tall in the scene

  await tap(...centre(rect));
  let state = await typingState(page);
  check(state.focused && near(state.box, rect), 'a tap on the code field gives the focus to the page\'s text field, laid over it, within the tap',
    `${state.focused ? 'focused' : `the focus on ${await quietly(page, () => document.activeElement.tagName)}`}; over ${rectText(state.box)}, the field at ${rectText(rect)}`);
  const attributes = await quietly(page, () => {
    const k = document.getElementById('keyboard');
    return ['type', 'inputmode', 'enterkeyhint', 'autocapitalize', 'autocorrect', 'autocomplete', 'spellcheck']
      .map((name) => `${name}=${k.getAttribute(name)}`).join(' ') + ` font ${getComputedStyle(k).fontSize}`;
  });
  check(attributes === 'type=text inputmode=text enterkeyhint=done autocapitalize=off autocorrect=off autocomplete=off spellcheck=false font 16px',
    'the text field asks for a plain keyboard with "done", nothing corrected, in text a phone does not zoom into', attributes);

  await cdp.send('Input.insertText', { text: 'A'.repeat(70) });
  const capped = await fieldText('A'.repeat(64));
  state = await typingState(page);
  check(capped && state.value === capped, 'a paste of 70 characters types the 64 the field takes, and the page\'s field is cut to them',
    `${((await field()).text || '').length} in the game's field, ${state.value.length} in the page's`);
  await quietly(page, () => document.getElementById('keyboard').select());
  await page.keyboard.press('Backspace');
  const emptied = await fieldText('');
  state = await typingState(page);
  check(emptied === '' && state.value === '', 'Backspace over the whole text selected empties the field',
    `${((await field()).text || '').length} characters in the game's field, ${state.value.length} in the page's`);

  await page.keyboard.type(code.slice(0, 7));
  await cdp.send('Input.imeSetComposition', { text: 'k', selectionStart: 1, selectionEnd: 1 });
  const composing = await fieldText(`${code.slice(0, 7)}k`);
  await cdp.send('Input.insertText', { text: code.slice(7) });
  const composed = await fieldText(code);
  await page.keyboard.type('Q');
  await page.keyboard.press('Backspace');
  const typed = await fieldText(code);
  check(composing && composed && typed, 'keys, a composition (shown as it is composed, then ended) and Backspace type the code into the game\'s field',
    `"${(await field()).text}"`);
  state = await typingState(page);
  check(!state.scrolled && state.scale === 1 && near(state.canvas, before.canvas, 0), 'typing neither scrolls, zooms nor resizes the page',
    `canvas at ${rectText(state.canvas)}, ${state.scrolled ? 'scrolled' : 'not scrolled'}, scale ${state.scale}`);

  // The keyboard up over the lower part of the screen: the picture, the same size, moves up just
  // enough to show the field above it, and a tap lands on what is drawn where it is now.
  const uncovered = 150;
  await keyboardUp(page, uncovered);
  state = await typingState(page);
  const lifted = state.canvas[1];
  const drawnAt = lifted + rect[1];
  check(state.focused && lifted < 0 && state.canvas[3] === before.canvas[3] && drawnAt >= 0 && drawnAt + rect[3] <= uncovered &&
    near(state.box, [rect[0], drawnAt, rect[2], rect[3]]) && !state.scrolled,
  'with the keyboard up the game keeps its size and moves up to show the field, and the page\'s field with it, above the keyboard',
  `canvas at ${rectText(state.canvas)}; the field drawn from y ${drawnAt.toFixed(0)} to ${(drawnAt + rect[3]).toFixed(0)} of the ${uncovered} in sight; the page's field at ${rectText(state.box)}`);
  await page.screenshot({ path: path.join(out, 'phone-keyboard.png') });
  seen = await probe(page, ['CodeButton']);
  await tap(...centre(seen.objects.CodeButton.rect, lifted));
  const granted = await until('the grant', async () => ((await probe(page, [])).coins === coins + grant ? coins + grant : null), 3000);
  state = await typingState(page);
  check(granted && !state.focused && state.canvas[1] === 0, 'a tap on the code button, where it is drawn, ends the typing, grants the code\'s coins and puts the picture back',
    `${(await probe(page, [])).coins} coins of ${coins + grant}; ${state.focused ? 'still typing' : 'typing ended'}; canvas at ${rectText(state.canvas)}`);
  await keyboardUp(page, null);
  const stored = await until('the stored grant', async () => {
    const bytes = await storedFile(page);
    return bytes && storedCoins(bytes, out).coins === coins + grant;
  }, 5000);
  check(stored, 'the granted coins are stored');
  if (granted) coins += grant;

  // Each way the typing ends: Enter (the keyboard's "done"), which submits the code (here one that
  // gives nothing); a tap elsewhere;
  // the keyboard closed (Android's back closes it first); the back gesture, which only ends it.
  const ends = [
    ['Enter', () => page.keyboard.press('Enter')],
    ['a tap elsewhere', () => tap(...centre(rect).map((v, i) => v - (i === 0 ? 240 * scale : 0)))],
    ['the keyboard closed', async () => {
      await keyboardUp(page, uncovered);
      await keyboardUp(page, null);
    }],
    ['the back gesture', () => quietly(page, () => history.back())],
  ];
  for (const [way, end] of ends) {
    await tap(...centre(rect));
    await page.keyboard.type('x');
    const had = await fieldText(`${code}x`);
    await end();
    const ended = await until('the end of the typing', async () => ((await typingState(page)).focused ? null : true), 3000);
    await page.keyboard.type('y');
    await sleep(100);
    seen = await probe(page, ['CodeField']);
    check(had && ended && seen.objects.CodeField.visible && seen.objects.CodeField.text === `${code}x` && seen.coins === coins,
      `${way} ends the typing, and the shop stays open`,
      `${had ? 'typed' : 'not typed'}, ${ended ? 'ended' : 'not ended'}; "${seen.objects.CodeField.text}", ${seen.objects.CodeField.visible ? 'shown' : 'hidden'}, ${seen.coins} coins`);
    await page.keyboard.press('Backspace');  // no field in focus: it erases nothing
    await tap(...centre(rect));
    await page.keyboard.press('Backspace');
    await fieldText(code);
    await page.keyboard.press('Enter');
  }
  await quietly(page, () => history.back());
  const closed = await until('the title', async () => ((await field()).visible ? null : true), 3000);
  state = await typingState(page);
  check(closed && !state.scrolled && state.scale === 1 && near(state.canvas, before.canvas, 0),
    'a back gesture after the typing closes the shop; the page never scrolled, zoomed or resized',
    `canvas at ${rectText(state.canvas)}, ${state.scrolled ? 'scrolled' : 'not scrolled'}, scale ${state.scale}`);
  await cdp.detach();
  return coins;
}

// The stored coins (null while nothing is stored), and a wait until they are `coins`.
async function storedCoinsNow(page) {
  const bytes = await storedFile(page);
  return bytes ? storedCoins(bytes, out).coins : null;
}
const storedBecomes = (page, coins, ms = 5000) => until('the stored coins', async () => (await storedCoinsNow(page)) === coins, ms);

// The text of the page's element #id while it is shown, else null.
const shownText = (page, id) => quietly(page, (i) => {
  const e = document.getElementById(i);
  return e && getComputedStyle(e).display !== 'none' ? e.textContent : null;
}, id);

// A coin more than `coins` in the game of `page`: the hero is sent running (Play on the title,
// Resume in a pause, OK after a run) until he picks one up. The game's coins then, or null.
async function earnACoin(page, coins) {
  return until('a coin', async () => {
    const seen = await probe(page, ['ResumeButton', 'PlayButton', 'OkkButton']);
    if (seen.coins > coins) return seen.coins;
    const button = ['ResumeButton', 'PlayButton', 'OkkButton'].map((name) => seen.objects[name]).find((b) => b && b.visible && b.rect);
    if (button) await page.touchscreen.tap(...centre(button.rect));
    return null;
  }, 30000, 300);
}

// The page's IndexedDB records of the store's database, { key: record }, after `put` (key to record)
// has been written. Bytes are written and read as { bytes: [...] }, dates as { date: ISO text }.
function records(page, put = {}) {
  return quietly(page, ([database, put]) => new Promise((resolve, reject) => {
    const revive = (v) => {
      if (!v || typeof v !== 'object') return v;
      if (Array.isArray(v.bytes)) return new Uint8Array(v.bytes);
      if (v.date) return new Date(v.date);
      return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, revive(x)]));
    };
    const describe = (v) => {
      if (ArrayBuffer.isView(v)) return { bytes: Array.from(new Uint8Array(v.buffer, v.byteOffset, v.byteLength)) };
      if (v instanceof Date) return { date: v.toISOString() };
      if (!v || typeof v !== 'object') return v;
      return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, describe(x)]));
    };
    const request = indexedDB.open(database);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const t = db.transaction('FILE_DATA', 'readwrite');
      const store = t.objectStore('FILE_DATA');
      for (const [key, value] of Object.entries(put)) store.put(revive(value), key);
      const all = {};
      store.openCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (!cursor) return;
        all[cursor.key] = describe(cursor.value);
        cursor.continue();
      };
      t.oncomplete = () => {
        db.close();
        resolve(all);
      };
      t.onabort = () => reject(t.error);
    };
  }), [storeDatabase, put]);
}
const setAsideKeys = (all) => Object.keys(all).filter((key) => key.startsWith(`${storeRecord}.broken-`));
const bytesOf = (text) => ({ bytes: [...Buffer.from(text)] });
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Two tabs on one address: the second waits ("Boingy is open in another tab") until its "Play
// here" takes over; the first is told at once and writes nothing more; neither loses the other's
// coins. Returns the coins stored at the end.
async function twoTabs(browser, url, problems, coins) {
  const first = await openPage(browser, url, problems);
  const second = await watchedPage(browser, problems);  // in front: the first tab is hidden
  await second.goto(url, { waitUntil: 'load' });
  const waiting = await until('the second tab\'s panel', () => shownText(second, 'elsewhere'), 5000);
  const started = await quietly(second, () => window.boingyFirstFrameMs !== undefined);
  await second.screenshot({ path: path.join(out, 'phone-elsewhere.png') });
  check(waiting && waiting.includes('Boingy is open in another tab') && !started,
    'a second tab on the address says "Boingy is open in another tab", with "Play here", and waits', waiting || (started ? 'it started' : 'nothing shown'));
  await first.bringToFront();
  const firstCoins = await earnACoin(first, coins);
  check(firstCoins && await storedBecomes(first, firstCoins), 'the first tab plays on and stores its coins meanwhile', `${firstCoins}`);

  await second.bringToFront();
  const button = await quietly(second, () => {
    const r = document.querySelector('#elsewhere button').getBoundingClientRect();
    return [r.x, r.y, r.width, r.height];
  });
  await second.touchscreen.tap(...centre(button));
  const took = await firstFrame(second).then(() => true, () => false);
  let seen = took && await probe(second, []);
  check(took && seen.coins === firstCoins, '"Play here" takes over: the second tab starts with every coin the first one stored',
    took ? `${seen.coins} of ${firstCoins}` : 'no first frame');
  const told = await until('the first tab told', () => shownText(first, 'elsewhere'), 3000);
  check(told && told.includes('stopped saving'), 'the tab taken over says at once, on its screen, that it has stopped saving', told || 'nothing shown');
  const secondCoins = await earnACoin(second, seen ? seen.coins : coins);
  check(secondCoins && await storedBecomes(second, secondCoins), 'the second tab stores its coins', `${secondCoins}`);

  // The first tab shown again and hidden writes nothing over them; its own "Play here" takes the
  // progress back, with the second tab's coins, and the second is told.
  await first.bringToFront();
  await sleep(300);
  await second.bringToFront();
  await sleep(300);
  const kept = await storedCoinsNow(second);
  check(kept === secondCoins, 'the tab taken over, shown and hidden, writes nothing over the other tab\'s coins',
    `${kept} stored, ${secondCoins} earned in the second tab`);
  await first.bringToFront();
  const back = await quietly(first, () => {
    const r = document.querySelector('#elsewhere button').getBoundingClientRect();
    return [r.x, r.y, r.width, r.height];
  });
  // That "Play here" reloads the tab: the page before it still has its first frame drawn.
  await Promise.all([first.waitForNavigation({ waitUntil: 'load', timeout: 20000 }).catch(() => null), first.touchscreen.tap(...centre(back))]);
  const again = await until('the first tab again', () => quietly(first, () => window.boingyFirstFrameMs !== undefined).catch(() => false), 10000);
  seen = again && await probe(first, []);
  const toldSecond = await until('the second tab told', () => shownText(second, 'elsewhere'), 3000);
  check(again && seen.coins === secondCoins && toldSecond, 'its own "Play here" takes the progress back, with the other tab\'s coins, and the other tab is told',
    `${again ? `${seen.coins} of ${secondCoins}` : 'no first frame'}; the second tab ${toldSecond ? 'told' : 'not told'}`);
  await second.close();
  return { page: first, coins: (await storedCoinsNow(first)) };
}

// Without Web Locks the newest tab plays; a tab that has not heard of it (here without a
// BroadcastChannel either) and then stores a coin is refused by the owner record, and says so.
// Returns the coins stored at the end.
async function twoTabsWithoutLocks(browser, url, problems) {
  const without = (page, channel) => page.evaluateOnNewDocument((keepChannel) => {
    Object.defineProperty(Navigator.prototype, 'locks', { value: undefined, configurable: true });
    if (!keepChannel) window.BroadcastChannel = undefined;
  }, channel);
  const old = await watchedPage(browser, problems);
  await without(old, false);
  await old.goto(url, { waitUntil: 'load' });
  await firstFrame(old);
  const newer = await watchedPage(browser, problems);
  await without(newer, true);
  await newer.goto(url, { waitUntil: 'load' });
  const started = await firstFrame(newer).then(() => true, () => false);
  // What is stored now, not what the tests before counted: a tab closed in a run may have saved a
  // coin more on its way out.
  const stored = await storedCoinsNow(newer);
  await old.bringToFront();
  const refused = await earnACoin(old, stored);
  const told = await until('the old tab told', () => shownText(old, 'elsewhere'), 3000);
  const kept = await storedCoinsNow(old);
  check(started && refused && told && kept === stored,
    'without Web Locks the newest tab plays at once, and a coin the older one then earns is not written over its progress, which it says',
    `${started ? 'started' : 'no first frame'}; ${refused} coins in the older tab, ${kept} stored; ${told ? 'told' : 'not told'}`);
  await old.close();
  await newer.bringToFront();
  const earned = await earnACoin(newer, stored);
  check(earned && await storedBecomes(newer, earned), 'the newest tab stores its coins', `${earned}`);
  await newer.close();
  return earned || stored;
}

// A tab holds the progress from the moment its page is read, before the game's script has come:
// one whose script is held back is taken over ("Play here" in a second tab), and once its script
// runs it says it has stopped saving and writes nothing over the other tab's coins. Returns the
// coins stored at the end.
async function takenBeforeItsScript(browser, url, problems) {
  const slow = await watchedPage(browser, problems);
  let held = null;
  let release = null;
  const heldBack = new Promise((resolve) => { release = resolve; });
  // Past the service worker, whose answers no interception sees: the page fetches its files itself.
  await slow.setBypassServiceWorker(true);
  await slow.setRequestInterception(true);
  slow.on('request', (request) => {
    if (!request.url().endsWith('/boingy.js')) return request.continue();
    held = request;
    heldBack.then(() => request.continue());
  });
  await slow.goto(url, { waitUntil: 'domcontentloaded' });
  const asked = await until('the held script', () => held !== null, 10000);
  const taker = await watchedPage(browser, problems);
  await taker.goto(url, { waitUntil: 'load' });
  const waiting = await until('the second tab\'s panel', () => shownText(taker, 'elsewhere'), 5000);
  const button = waiting && await quietly(taker, () => {
    const r = document.querySelector('#elsewhere button').getBoundingClientRect();
    return [r.x, r.y, r.width, r.height];
  });
  if (button) await taker.touchscreen.tap(...centre(button));
  const took = await firstFrame(taker).then(() => true, () => false);
  const stored = await storedCoinsNow(taker);
  const earned = took && await earnACoin(taker, stored);
  const savedByTaker = earned && await storedBecomes(taker, earned);
  release();
  await slow.bringToFront();
  const told = await until('the slow tab told', () => shownText(slow, 'elsewhere'), 20000);
  // Shown, then hidden again: a save is asked for each time.
  await taker.bringToFront();
  await sleep(500);
  const kept = await storedCoinsNow(taker);
  check(asked && took && savedByTaker && told && told.includes('stopped saving') && kept === earned,
    'a tab taken over before its game\'s script has run says so once it runs, and writes nothing over the other tab\'s coins',
    `${asked ? 'script held' : 'script never asked for'}; ${took ? `taken, ${earned} coins stored by the other tab` : 'not taken'}; ` +
    `${told ? 'told' : 'not told'}; ${kept} stored`);
  await slow.close();
  await taker.close();
  return kept;
}

// The storage full (the test stands in for it: the store's record refused as over quota): the
// player is told on the screen, the last whole store stays, and the game saves by itself once
// there is room again. Returns the coins stored then.
async function storageFull(page, coins) {
  await quietly(page, (key) => {
    const put = IDBObjectStore.prototype.put;
    window.boingyTestFull = true;
    IDBObjectStore.prototype.put = function (value, k) {
      if (window.boingyTestFull && k === key) throw new DOMException('the test has filled the storage', 'QuotaExceededError');
      return put.call(this, value, k);
    };
  }, storeRecord);
  const unsaved = await earnACoin(page, coins);
  const told = await until('the notice', async () => {
    const text = await shownText(page, 'notice');
    return text && text.includes('cannot be saved') ? text : null;
  }, 5000);
  await page.screenshot({ path: path.join(out, 'phone-storage-full.png') });
  check(unsaved && told, 'with the storage full the player is told on the screen that progress cannot be saved', told || 'no notice');
  const more = await earnACoin(page, unsaved || coins);
  const bytes = await storedFile(page);
  const whole = bytes && storedCoins(bytes, out);
  check(more && whole && whole.coins === coins && whole.integrity === 'ok', 'while it is full, the last whole store stays as it was',
    `${more} coins in the game, ${whole ? `${whole.coins} stored, integrity ${whole.integrity}` : 'nothing stored'}`);
  await quietly(page, () => { window.boingyTestFull = false; });
  const saved = await until('the save', async () => {
    const game = (await probe(page, [])).coins;
    return game > coins && (await storedCoinsNow(page)) === game ? game : null;
  }, 10000);
  const after = await shownText(page, 'notice');
  check(saved && !after, 'with room again the game saves by itself, every coin, and the notice goes', `${saved} stored; notice ${after ? 'still shown' : 'gone'}`);
  return saved || coins;
}

// A shop for a finger: on each page of the shop and the wardrobe every button the page shows is at
// least 44x44 CSS pixels and no label's text is under 11 CSS pixels. Goes through the pages by
// tapping their buttons where they are drawn; starts and ends on the title. Returns the smallest
// button and text seen, for the figures.
// Taps a button where it is drawn, once it is.
async function tapOnButton(page, name) {
  const seen = await until(`the button ${name}`, async () => {
    const s = await probe(page, [name]);
    return s.objects[name] && s.objects[name].visible && s.objects[name].rect ? s : null;
  }, 3000);
  if (!seen) throw new Error(`no ${name} to tap`);
  await page.touchscreen.tap(...centre(seen.objects[name].rect));
}

async function fingerSizes(page) {
  const tapOn = (name) => tapOnButton(page, name);
  // Each page: the buttons that lead to it, from the title, and the object that shows it is open.
  const pages = [
    ['the shop', ['ShopButton'], 'ShopPage'],
    ['the offers', ['OffersButton'], 'OffersPage'],
    ['the size page', ['OffersBack', 'SizeButton'], 'SizePage'],
    ['the speed and jump page', ['SizeBack', 'UpgradesButton'], 'UpgradesPage'],
    ['the castle page', ['UpgradesBack', 'CastleButton'], 'CastlePage'],
    ['the wardrobe, page 1', ['CastleBack', 'ShopBack', 'WardrobeButton'], 'WardrobePage'],
    ['the wardrobe, page 2', ['WardrobeNext1'], 'WardrobePage2'],
    ['the wardrobe, page 3', ['WardrobeNext2'], 'WardrobePage3'],
  ];
  let smallest = { button: null, text: null };
  for (const [what, taps, shows] of pages) {
    for (const name of taps) await tapOn(name);
    const open = await until(what, async () => ((await probe(page, [shows])).objects[shows].visible ? true : null), 3000);
    await sleep(100);  // a frame drawn with the page open
    const shown = await quietly(page, () => Module.boingyShown());
    await page.screenshot({ path: path.join(out, `phone-${shows}.png`) });
    const small = shown.buttons.filter((b) => b.rect[2] < 44 || b.rect[3] < 44);
    const tiny = shown.labels.filter((l) => l.size < 11);
    for (const b of shown.buttons) {
      if (!smallest.button || Math.min(b.rect[2], b.rect[3]) < Math.min(smallest.button.rect[2], smallest.button.rect[3])) smallest.button = b;
    }
    for (const l of shown.labels) if (!smallest.text || l.size < smallest.text.size) smallest.text = l;
    if (shows === 'OffersPage') {
      // The prices: green (drawn over the grey) exactly where the player has the coins.
      const coins = (await probe(page, [])).coins;
      const priced = (name) => shown.labels.filter((l) => l.name === name && /^\d+$/.test(l.text)).map((l) => Number(l.text));
      const green = priced('Affordable');
      const grey = priced('Dear');
      check(green.length > 0 && green.length < grey.length && green.every((c) => c <= coins) &&
        green.length === grey.filter((c) => c <= coins).length,
      'the offers\' prices are green where the player has the coins, grey where not',
      `${coins} coins; green ${green.join(' ')}; grey ${grey.filter((c) => c > coins).join(' ')}`);
    }
    check(open && shown.buttons.length > 2 && small.length === 0 && tiny.length === 0,
      `on ${what} every button is at least 44x44 CSS pixels and no text under 11`,
      `${shown.buttons.length} buttons, ${shown.labels.length} labels` +
      (small.length ? `; too small: ${small.map((b) => `${b.name} ${b.rect[2].toFixed(0)}x${b.rect[3].toFixed(0)}`).join(', ')}` : '') +
      (tiny.length ? `; text too small: ${tiny.map((l) => `${l.name} "${l.text}" ${l.size.toFixed(1)} px`).join(', ')}` : ''));
  }
  await tapOn('WardrobeBack');
  const home = await until('the title', async () => ((await probe(page, ['PlayButton'])).objects.PlayButton.visible ? true : null), 3000);
  if (!home) throw new Error('the wardrobe did not go back to the title');
  const b = smallest.button;
  console.log(`touch targets: the smallest button ${b.name} ${b.rect[2].toFixed(1)}x${b.rect[3].toFixed(1)} CSS px; ` +
    `the smallest text ${smallest.text.name} "${smallest.text.text}" ${smallest.text.size.toFixed(1)} CSS px`);
  return smallest;
}

// The wardrobe opens on the page of the skin worn: a skin of its last page bought (the bread, 100
// coins) and put on, the wardrobe left and opened again shows that page. Starts and ends on the
// title; returns the coins left.
async function wardrobeOnTheWornPage(page, coins) {
  const tap = (name) => tapOnButton(page, name);
  for (const name of ['ShopButton', 'OffersButton', 'BuyDay10a']) await tap(name);
  const bought = await until('the purchase', async () => ((await probe(page, [])).coins === coins - 100 ? true : null), 3000);
  for (const name of ['OffersBack', 'ShopBack', 'WardrobeButton', 'WardrobeNext1', 'WardrobeNext2', 'SwitchBreadBoingy', 'WardrobeBack',
    'WardrobeButton']) await tap(name);
  const seen = await until('the wardrobe', async () => {
    const s = await probe(page, ['WardrobePage', 'WardrobePage3', 'BreadBoingyC']);
    return s.objects.WardrobePage.visible ? s : null;
  }, 3000);
  check(bought && seen && seen.objects.WardrobePage3.visible && seen.objects.BreadBoingyC.visible,
    'the wardrobe opens again on the page of the skin worn',
    `${bought ? 'bought' : 'not bought'}; ${seen && seen.objects.WardrobePage3.visible ? 'on page 3' : 'not on page 3'}`);
  await tap('WardrobeBack');
  await until('the title', async () => ((await probe(page, ['PlayButton'])).objects.PlayButton.visible ? true : null), 3000);
  return bought ? coins - 100 : coins;
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-web-test-'));
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'boingy-web-next-'));
  let server = await serve(site);
  const port = server.address().port;
  const url = `http://127.0.0.1:${port}/`;
  const problems = [];
  let browser = await launch(profile);
  try {
    // ---- the first frame: the title, filling the screen ----
    let page = await openPage(browser, url, problems);
    const firstFrameMs = await quietly(page, () => window.boingyFirstFrameMs);
    check(firstFrameMs > 0, 'the page draws its first frame', `${Math.round(firstFrameMs)} ms after navigation`);
    const title = await page.screenshot({ path: path.join(out, 'phone-title.png') });
    let shown = looks(title);
    check(shown.colours > 30, 'the first screen is drawn, not blank', `${shown.colours} colours`);
    check(barless(shown), 'the picture fills the 19.5:9 screen: no black bars', blackEdges(shown));
    let seen = await probe(page, ['PlayButton', 'Boingy', 'HudCoin', 'InfoButton']);
    const play = seen.objects.PlayButton;
    check(play && play.visible && play.rect, 'the title shows the Play button', play && JSON.stringify(play.rect));
    if (!play || !play.rect) throw new Error('no Play button to tap');
    check(atCorner(seen.objects.HudCoin.rect, 'top-left', phone.width, phone.height, 20) &&
      atCorner(seen.objects.InfoButton.rect, 'bottom-left', phone.width, phone.height, 20),
    'the coin counter keeps to the top-left corner, the info button to the bottom-left',
    `${rectText(seen.objects.HudCoin.rect)}; ${rectText(seen.objects.InfoButton.rect)}`);

    // The first frame's sprites, made by the browser between frames, all come in after it (how soon
    // is the web bench's figure; the time is said here, not held to: a busy machine slows it).
    const sharpAt = await until('sharp sprites', async () => ((await probe(page, [])).spritesSharp
      ? quietly(page, () => performance.now()) : null), 30000, 20);
    const sharp = looks(await page.screenshot({ path: path.join(out, 'phone-title-sharp.png') }));
    check(sharpAt && sharp.colours > 30, 'after the first frame its sprites are made sharp',
      `${sharpAt ? `all at their drawn size ${Math.round(sharpAt - firstFrameMs)} ms after it` : 'some still blurred'}, ${sharp.colours} colours`);

    // The start ran on the code's first part alone: the rest joins after the first frame, and
    // nothing before it called a function of the rest (web/deferred.js; a build in one part has
    // nothing to join).
    const deferred = await until("the code's deferred part", () => quietly(page, () =>
      (Module.boingyDeferred ? Module.boingyDeferred() : { joined: true, early: null })).then((d) => (d.joined ? d : null)), 30000);
    check(deferred && deferred.early === null, "the code's deferred part joins after the first frame, the start calling none of it",
      deferred ? (deferred.early === null ? 'joined' : `the start called the stand-in ${deferred.early} (build-web/split/boingy.wasm.placeholders)`) : 'not joined');

    // ---- a tap on Play starts a run, and wakes the sound ----
    const soundBefore = await quietly(page, () => {
      const sdl = Module.SDL2;
      const node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
      if (!node) return null;
      // The loudest sample the game has given the speaker since.
      const fill = node.onaudioprocess;
      window.boingyTestPeak = 0;
      node.onaudioprocess = (event) => {
        fill(event);
        const samples = event.outputBuffer.getChannelData(0);
        for (let i = 0; i < samples.length; i++) window.boingyTestPeak = Math.max(window.boingyTestPeak, Math.abs(samples[i]));
      };
      return sdl.audioContext.state;
    });
    const heroAtTitle = seen.objects.Boingy.position;
    await page.touchscreen.tap(play.rect[0] + play.rect[2] / 2, play.rect[1] + play.rect[3] / 2);
    seen = await until('the run', async () => {
      const s = await probe(page, ['PlayButton', 'Boingy']);
      return !s.objects.PlayButton.visible && s.objects.Boingy.position[0] > heroAtTitle[0] + 1 ? s : null;
    }, 5000);
    check(seen, 'a tap on Play hides the title and the hero runs', seen && `hero at x ${seen.objects.Boingy.position[0].toFixed(2)}`);
    const sound = await until('the sound', () => quietly(page, () => {
      const state = Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state;
      return state === 'running' && window.boingyTestPeak > 0.01 ? { state, peak: window.boingyTestPeak } : null;
    }), 3000);
    check(soundBefore === 'suspended' && sound, 'the sound waits for the first touch, then the tap is heard',
      `before the tap ${soundBefore}; after it ${sound ? `${sound.state}, loudest sample ${sound.peak.toFixed(2)}` : 'silent'}`);
    const full = await quietly(page, () => !!document.fullscreenElement);
    check(full, 'the first tap takes the page full screen');
    const run = await page.screenshot({ path: path.join(out, 'phone-run.png') });
    shown = looks(run);
    seen = await probe(page, ['PauseButton', 'RunCoins']);
    check(barless(shown) && atCorner(seen.objects.PauseButton.rect, 'top-right', phone.width, phone.height, 20) &&
      atCorner(seen.objects.RunCoins.rect, 'top-left', phone.width, phone.height, 260),
    'in a run the pause button keeps to the top-right corner and the coins to the top left, no bars',
    `${rectText(seen.objects.PauseButton.rect)}; ${rectText(seen.objects.RunCoins.rect)}; ${blackEdges(shown)}`);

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
    let coins = seen ? seen.coins : 0;
    const stored = await until('the stored coin', async () => {
      const bytes = await storedFile(page);
      if (!bytes) return null;
      const s = storedCoins(bytes, out);
      return s.coins === coins ? s : null;
    }, 5000);
    check(stored, 'IndexedDB holds the store with the coins, a sound SQLite file in rollback-journal mode',
      stored ? `${stored.coins} coins, integrity ${stored.integrity}, journal ${stored.journal}` : 'not found');
    check(stored && stored.integrity === 'ok' && stored.journal === 'delete', 'the stored file is whole and self-contained');
    // Not only a visit's first commit: the next coin is stored too.
    const another = await earnACoin(page, coins);
    // The hero runs on and may take more before the poll: the store holds the game's coins then.
    const storedAnother = another && await until('the second coin stored', async () => {
      const game = (await probe(page, [])).coins;
      const now = await storedCoinsNow(page);
      return now >= another && now === game ? now : null;
    }, 5000);
    check(storedAnother, 'a second coin in the same visit is stored too', `${another} coins, ${storedAnother} stored`);
    if (storedAnother) coins = storedAnother;

    // ---- the back gesture is Esc: it pauses the run, and again resumes it through the 3-2-1 ----
    const paused = () => probe(page, ['PauseScreen']).then((s) => (s.timeScale === 0 && s.objects.PauseScreen.visible ? s : null));
    const counting = () => probe(page, ['PauseScreen', 'ResumeCount'])
      .then((s) => (s.timeScale === 0 && !s.objects.PauseScreen.visible && s.objects.ResumeCount.visible ? s : null));
    const running = () => probe(page, ['PauseScreen']).then((s) => (s.timeScale > 0 && !s.objects.PauseScreen.visible ? s : null));
    await quietly(page, () => history.back());
    const backPaused = await until('the pause', paused, 3000);
    await quietly(page, () => history.back());
    const backCounting = await until('the count', counting, 1000);
    const backResumed = await until('the run again', running, 6000);
    check(backPaused && backCounting && backResumed && page.url() === url,
      'the back gesture pauses the run, and a second one resumes it after the count, on the same page',
      `${backPaused ? 'paused' : 'not paused'}, then ${backCounting ? 'counting' : 'no count'}, ` +
      `then ${backResumed ? 'running' : 'not running'}, at ${page.url()}`);

    // ---- the page hidden (another tab in front) pauses the run at once, with no frame drawn ----
    const other = await browser.newPage();
    await other.bringToFront();
    const hidden = await until('the page hidden', () => quietly(page, () => document.visibilityState === 'hidden'), 3000);
    const whileHidden = await probe(page, ['PauseScreen']);
    await sleep(300);
    const later = await probe(page, []);
    check(hidden && whileHidden.timeScale === 0 && whileHidden.objects.PauseScreen.visible,
      'the page hidden pauses the run at once', hidden ? `time scale ${whileHidden.timeScale}` : 'the page stayed visible');
    check(hidden && later.frame === whileHidden.frame, 'a hidden page draws no frames: the pause came without one',
      `frame ${whileHidden.frame}, then ${later.frame}`);
    await other.close();
    await page.bringToFront();

    // ---- held upright: "Turn your phone" over the paused game ----
    await page.setViewport(turned({ width: 390, height: 844 }));
    const upright = await until('the turn screen', () => quietly(page, () => {
      const turn = document.getElementById('turn');
      return turn && getComputedStyle(turn).display !== 'none' && turn.textContent.includes('Turn your phone');
    }), 3000);
    await page.screenshot({ path: path.join(out, 'phone-portrait.png') });
    check(upright, 'held upright, the page says "Turn your phone"');
    await page.setViewport(phone);
    const across = await until('the game again', () => quietly(page, () => getComputedStyle(document.getElementById('turn')).display === 'none'), 3000);
    check(across, 'turned back, the game shows again');

    // ---- a notch: the anchored UI keeps clear of the safe area's insets ----
    const cdp = await page.target().createCDPSession();
    // The page's new size reaches the game at its next frame.
    seen = await until('the landscape layout', async () => {
      const s = await probe(page, ['RunCoins', 'PauseButton']);
      return atCorner(s.objects.PauseButton.rect, 'top-right', phone.width, phone.height, 20) ? s : null;
    }, 3000);
    if (!seen) throw new Error('the landscape layout did not come back');
    const plain = { coins: seen.objects.RunCoins.rect, pause: seen.objects.PauseButton.rect };
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: 44, right: 44, top: 0, bottom: 20 } });
    const notched = await until('the insets', async () => {
      const s = await probe(page, ['RunCoins', 'PauseButton']);
      const c = s.objects.RunCoins.rect;
      const p = s.objects.PauseButton.rect;
      return Math.abs(c[0] - plain.coins[0] - 44) < 1 && Math.abs(p[0] - plain.pause[0] + 44) < 1 ? s : null;
    }, 3000);
    const insets = await quietly(page, () => {
      const s = getComputedStyle(document.getElementById('safe-area'));
      return [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft].join(' ');
    });
    const moved = notched || await probe(page, ['RunCoins', 'PauseButton']);
    check(notched, 'with a notch the coins and the pause button move in by its inset',
      `insets ${insets}; coins at x ${plain.coins[0].toFixed(0)}, then ${moved.objects.RunCoins.rect[0].toFixed(0)}; ` +
      `pause at x ${plain.pause[0].toFixed(0)}, then ${moved.objects.PauseButton.rect[0].toFixed(0)}`);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });

    // ---- a 4:3 tablet is filled too, the HUD at its corners ----
    const tablet = { width: 1024, height: 768 };
    await page.setViewport(turned(tablet));
    seen = await until('the tablet', async () => {
      const s = await probe(page, ['RunCoins', 'PauseButton']);
      return atCorner(s.objects.PauseButton.rect, 'top-right', tablet.width, tablet.height, 20) ? s : null;
    }, 3000);
    shown = looks(await page.screenshot());
    check(seen && barless(shown) && atCorner(seen.objects.RunCoins.rect, 'top-left', tablet.width, tablet.height, 300),
      'a 4:3 screen is filled too, the pause button and the coins at its top corners',
      seen ? `${rectText(seen.objects.PauseButton.rect)}; ${blackEdges(shown)}` : 'the pause button did not move');
    await page.setViewport(phone);

    // ---- a reload shows the coins ----
    // Those the run paid until it was paused (by the page hidden) included.
    coins = (await probe(page, [])).coins;
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    seen = await probe(page, []);
    check(seen.coins === coins && coins > 0, 'a reload shows the coins', `${seen.coins} of ${coins}`);
    const frameWork = await quietly(page, async () => {
      await new Promise((resolve) => setTimeout(resolve, 3000));
      return Module.boingyFrameWorkMs();
    });
    const heapBytes = await quietly(page, () => Module.HEAP8.length);

    // ---- the phone's keyboard: a promo code typed into the shop's code field ----
    coins = await typeAPromoCode(page, coins);

    // ---- the shop and the wardrobe for a finger ----
    await fingerSizes(page);
    coins = await wardrobeOnTheWornPage(page, coins);

    // ---- installable, and then playable with the network off ----
    const worker = await until('the service worker', () => quietly(page, async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      const names = await caches.keys();
      return registration && registration.active && navigator.serviceWorker.controller ? names : null;
    }), 15000);
    check(worker && worker.length === 1, 'the service worker runs and keeps one cache', worker && worker.join(', '));
    const installable = await cdp.send('Page.getInstallabilityErrors').catch((error) => ({ failed: error.message }));
    const manifest = await quietly(page, async () => {
      const link = document.querySelector('link[rel=manifest]');
      const answer = await fetch(link.href);
      const m = await answer.json();
      const sizes = [];
      for (const icon of [...m.icons, { src: document.querySelector('link[rel=apple-touch-icon]').getAttribute('href') }]) {
        const image = new Image();
        image.src = new URL(icon.src, link.href).href;
        await image.decode();
        sizes.push(`${icon.src} ${image.naturalWidth}x${image.naturalHeight}${icon.purpose ? ` ${icon.purpose}` : ''}`);
      }
      return { name: m.name, display: m.display, orientation: m.orientation, sizes };
    }).catch((error) => ({ failed: error.message }));
    const wanted = ['icon-192.png 192x192 any', 'icon-512.png 512x512 any', 'icon-maskable-512.png 512x512 maskable', 'apple-touch-icon.png 180x180'];
    check(installable.installabilityErrors && installable.installabilityErrors.length === 0 && manifest.name === 'Boingy' &&
      manifest.display === 'fullscreen' && manifest.orientation === 'landscape' && wanted.every((w) => manifest.sizes.includes(w)),
    'the site is installable: a full-screen landscape manifest with its icons',
    JSON.stringify({ errors: installable.installabilityErrors || installable.failed, ...manifest }));

    await stop(server);
    await page.reload({ waitUntil: 'load' });
    const offline = await firstFrame(page).then(() => true, () => false);
    seen = offline ? await probe(page, []) : { coins: null };
    check(offline && seen.coins === coins, 'with the server stopped the page still starts and shows the coins',
      offline ? `${seen.coins} of ${coins}` : 'no first frame');

    // ---- a new build is picked up: a new sw.js brings its files and drops the old cache ----
    nextBuild(site, copy, { page: (text) => text.replace('<title>', '<meta name="boingy-build" content="next">\n<title>') });
    server = await serve(copy, port);
    await page.reload({ waitUntil: 'load' });
    const swapped = await until('the new cache', () => quietly(page, async (before) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] !== before ? names : null;
    }, worker && worker[0]), 15000);
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    const next = await quietly(page, () => !!document.querySelector('meta[name=boingy-build]'));
    check(swapped && next, 'a new build replaces the old cache, and the next visit shows it', swapped ? swapped.join(', ') : 'the old cache stayed');

    // The sound button on the title turns the sound off, and the page's local storage keeps it
    // for the next visit.
    const soundButton = (await probe(page, ['TitleSound'])).objects.TitleSound;
    if (soundButton && soundButton.rect) {
      await page.touchscreen.tap(soundButton.rect[0] + soundButton.rect[2] / 2, soundButton.rect[1] + soundButton.rect[3] / 2);
    }
    const keptSound = await until('the sound setting kept', () => quietly(page, () => {
      const text = localStorage.getItem('boingy-player');
      return text && text.includes('sound = false') ? text : null;
    }), 5000);
    check(!!keptSound, 'the sound button turns the sound off and the local storage keeps it', JSON.stringify(keptSound));
    await browser.close();

    browser = await launch(profile);
    page = await openPage(browser, url, problems);
    seen = await probe(page, []);
    check(seen.coins === coins && coins > 0, 'a new browser on the same profile shows the coins', `${seen.coins} of ${coins}`);

    // Once the game's code has failed (here as a trap would say so), it may have stopped inside a
    // commit: the store in IndexedDB stays the last whole one, whatever the game holds after.
    await quietly(page, () => window.dispatchEvent(new ErrorEvent('error', { error: new WebAssembly.RuntimeError('a trap') })));
    const playAgain = (await probe(page, ['PlayButton'])).objects.PlayButton;
    await page.touchscreen.tap(playAgain.rect[0] + playAgain.rect[2] / 2, playAgain.rect[1] + playAgain.rect[3] / 2);
    const more = await until('another coin', async () => {
      const s = await probe(page, []);
      return s.coins > coins ? s : null;
    }, 30000);
    await sleep(1000);
    const kept = await storedFile(page);
    const keptCoins = kept ? storedCoins(kept, out).coins : null;
    check(more && keptCoins === coins, 'after the game\'s code has failed, IndexedDB keeps the store as it last was',
      `${more ? more.coins : '-'} coins in the game, ${keptCoins} stored`);

    await page.close();

    // ---- two tabs on one address; then the storage full ----
    let tab;
    ({ page: tab, coins } = await twoTabs(browser, url, problems, coins));
    coins = await storageFull(tab, coins);
    await tab.close();
    coins = await twoTabsWithoutLocks(browser, url, problems);
    coins = await takenBeforeItsScript(browser, url, problems);

    // ---- damaged and foreign records: only the store's own record is read, the rest is left ----
    // A page of the site without the game, to plant records with.
    const planter = await watchedPage(browser, problems);
    await planter.goto(`${url}manifest.webmanifest`, { waitUntil: 'load' });
    const now = { date: new Date().toISOString() };
    const held = await records(planter);
    const foreign = {
      '/progress/../assets/scenes/main.json': { timestamp: now, mode: 33188, contents: bytesOf('{"objects": []}') },
      'a stray record': { note: 'not the game\'s' },
      '/progress/no-contents': { timestamp: now, mode: 33188 },
    };
    const setAside = {
      '/progress/progress.db.broken-20260101-000000': { timestamp: now, mode: 33188, contents: bytesOf('one') },
      '/progress/progress.db.broken-20260102-000000': { timestamp: now, mode: 33188, contents: bytesOf('two') },
    };
    await records(planter, { ...foreign, ...setAside, [storeRecord]: { ...held[storeRecord], timestamp: 'not a date' } });
    let game = await watchedPage(browser, problems);
    await game.goto(url, { waitUntil: 'load' });
    let started = await firstFrame(game).then(() => true, () => false);
    seen = started && await probe(game, ['PlayButton']);
    const onTitle = started && seen.objects.PlayButton && seen.objects.PlayButton.visible;
    check(onTitle && seen.coins === coins && !(await shownText(game, 'notice')),
      'a stored record with a timestamp that is not a date, stray records and a key outside the folder: the game\'s own scene and the coins',
      started ? `${seen.coins} of ${coins}, Play ${onTitle ? 'shown' : 'not shown'}` : 'no first frame');
    const oneMore = started && await earnACoin(game, coins);
    check(oneMore && await storedBecomes(game, oneMore), 'such a store is saved again', `${oneMore}`);
    let all = await records(game);
    check(Object.entries(foreign).every(([key, record]) => same(all[key], record)) && same(setAsideKeys(all), ['/progress/progress.db.broken-20260102-000000']),
      'the other records are left as they were, and of the stores set aside only the latest is kept', setAsideKeys(all).join(', '));
    if (oneMore) coins = oneMore;
    await game.close();

    // A damaged store is set aside (the one kept set aside), the player is told, and play starts afresh.
    const damaged = [
      ['a record without its file', { timestamp: now, mode: 33188 }, 'damaged'],
      ['a file that is not a store', { timestamp: now, mode: 33188, contents: bytesOf('not a progress store') }, 'not a valid preference store'],
    ];
    for (const [what, record, says] of damaged) {
      await records(planter, { [storeRecord]: record });
      game = await openPage(browser, url, problems);
      const told = await shownText(game, 'notice');
      seen = await probe(game, []);
      await planter.bringToFront();
      await game.bringToFront();
      const saved = await until('the fresh store', async () => {
        const now2 = await records(game);
        return now2[storeRecord] && now2[storeRecord].contents && setAsideKeys(now2).length === 1 ? now2 : null;
      }, 5000);
      const aside = saved && saved[setAsideKeys(saved)[0]];
      const fresh = saved && storedCoins(Buffer.from(saved[storeRecord].contents.bytes), out);
      check(told && told.includes(says) && seen.coins === 0 && fresh && fresh.integrity === 'ok' && aside &&
        same(aside.contents, record.contents),
      `${what}: the player is told on the screen, play starts afresh, and it is the one store kept set aside`,
      `"${told}"; ${seen.coins} coins; ${saved ? setAsideKeys(saved).join(', ') : 'not saved'}`);
      await game.close();
    }

    // ---- a read of the stored progress that fails, or is slow, and the page hidden meanwhile ----
    const reads = [['fails'], ['is slow']];
    for (const [how] of reads) {
      const before = await storedFile(planter);
      game = await watchedPage(browser, problems);
      await game.evaluateOnNewDocument((way) => {
        const open = IDBFactory.prototype.open;
        let first = true;
        IDBFactory.prototype.open = function (...args) {
          if (!first) return open.apply(this, args);
          first = false;
          if (way === 'fails') throw new DOMException('the test refuses the read', 'UnknownError');
          // Slow: the request answers three seconds late.
          const factory = this;
          const standIn = {};
          setTimeout(() => {
            const real = open.apply(factory, args);
            for (const name of ['onupgradeneeded', 'onsuccess', 'onerror', 'onblocked']) real[name] = (event) => standIn[name] && standIn[name](event);
          }, 3000);
          return standIn;
        };
      }, how);
      await game.goto(url, { waitUntil: 'load' });
      await planter.bringToFront();
      await sleep(300);
      await game.bringToFront();
      started = await firstFrame(game).then(() => true, () => false);
      const told = started && await shownText(game, 'notice');
      const earned = started && how === 'fails' ? await earnACoin(game, 0) : true;
      await planter.bringToFront();
      await sleep(500);
      const after = await storedFile(planter);
      check(started && before && after && before.equals(after) && earned && (how === 'fails' ? told && told.includes('cannot be read') : !told),
        `a read that ${how}, then the page hidden: the stored record stays as it was${how === 'fails' ? ', and the player is told that nothing is saved' : ''}`,
        `${started ? 'started' : 'no first frame'}; ${before && after && before.equals(after) ? 'unchanged' : 'changed'}; notice: ${told || 'none'}`);
      await game.close();
    }

    check(problems.length === 0, 'no page errors', problems.join('; '));
    const figures = figuresOf(firstFrameMs, frameWork, heapBytes);
    fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
    console.log(`figures: first frame ${figures.navigationToFirstFrameMs} ms after navigation; frame work median ` +
      `${figures.frameWorkMs.median.toFixed(2)} ms, 99th percentile ${figures.frameWorkMs.p99.toFixed(2)} ms over ` +
      `${figures.frameWorkMs.frames} frames; wasm heap ${(heapBytes / 1048576).toFixed(1)} MB; download to the first frame ` +
      `${megabytes(figures.start.bytes)} MB, ${megabytes(figures.start.gzipped)} MB gzipped; the whole site ` +
      `${megabytes(figures.total.bytes)} MB, ${megabytes(figures.total.gzipped)} MB gzipped (${path.join(out, 'figures.json')})`);
  } catch (error) {
    check(false, 'the test ran to its end', error.message);
  } finally {
    await browser.close().catch(() => {});
    stop(server);
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(copy, { recursive: true, force: true });
  }
  finish();
}

main();
