// The page's half of the web platform, run before the game starts: the store's folder read back and
// saved (with web/progress.js), the phone's ways (the page hidden or upright, sound, full screen, the
// back gesture, the notch) and the contract for tests. What the page shows around the game (the
// splash's end, the failure page, the offline copy) is web/page.js.
// (Emscripten puts this inside the game's script, so FS and the run dependencies are at hand.)

Module['canvas'] = document.getElementById('canvas');
Module['arguments'] = ['play', '--store', boingyStoreFolder + '/progress.db'];

// What the game writes to stderr (the latest lines), kept to be shown should it fail to start.
var boingyErrors = [];
Module['printErr'] = function (text) {
  if (boingyErrors.length === 100) boingyErrors.shift();
  boingyErrors.push(text);
  console.warn(text);
  // The store's own lines (a damaged file set aside, a commit that failed) name its file first:
  // the player is told them on the page too.
  var store = 'boingy: ' + boingyStoreFolder + '/';
  if (text.indexOf(store) === 0) boingyNotice('store: ' + text, text.slice('boingy: '.length), true);
};

// Added to, not replaced: the data file's loader has put its own step there.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // The data file packs assets/ at the root: from there the game finds its scene as on the desktop.
  FS.chdir('/');
  // SDL's renderer draws with WebGL 1's core calls alone; emscripten would otherwise turn on every
  // extension the browser has as it makes the context, tens of milliseconds in some browsers
  // (multiple draw buffers, for one) for nothing the game uses.
  if (typeof EGL !== 'undefined') EGL.contextAttributes.enableExtensionsByDefault = false;
  FS.mkdir(boingyStoreFolder);
  // The game reads its progress at start: main waits until this tab holds it and it is read back
  // (the page's loader asked for it at once; web/progress.js puts it in the folder).
  addRunDependency('boingy-store');
  boingyReadBack(function () { removeRunDependency('boingy-store'); });
});

// The game's code has failed (a trap, an abort): nothing more is written back (web/progress.js).
var boingyFailed = false;
window.addEventListener('error', function (event) {
  if (typeof WebAssembly !== 'undefined' && event.error instanceof WebAssembly.RuntimeError) boingyFailed = true;
});
Module['onAbort'] = function () {
  boingyFailed = true;
};
// The page hidden (the home button, the lock, another tab) pauses a run and saves at once: a hidden
// page gets no animation frames, so the game is called directly, not left to hear of it from SDL
// at the next frame. Some browsers end a hidden page without another event.
document.addEventListener('visibilitychange', function () {
  boingyCheckAway();
  if (document.visibilityState === 'hidden') Module['boingySaveStore']();
});
window.addEventListener('pagehide', function () { Module['boingySaveStore'](); });
// A commit in a frame is copied in a task of its own just after it: IndexedDB's calls take the
// better part of a millisecond, which the frame need not wait for. Commits before that task runs
// go in the same copy. A hidden page copies at once (above): its timers may wait a second or more.
var boingyCopyQueued = false;
Module['boingyStoreCommitted'] = function () {
  if (boingyCopyQueued) return;
  boingyCopyQueued = true;
  setTimeout(function () {
    boingyCopyQueued = false;
    Module['boingySaveStore']();
  }, 0);
};

// What the player must know about the progress (it cannot be saved, or read; a damaged store set
// aside), shown over the game in index.html's #notice, one line each, by `key`. `text` null takes
// a line away; a line that may be dismissed goes at a tap on the notice.
var boingyNotices = {};
function boingyNotice(key, text, dismissible) {
  if (text === null) delete boingyNotices[key];
  else boingyNotices[key] = { text: text, dismissible: !!dismissible };
  var box = document.getElementById('notice');
  if (!box) return;
  var lines = Object.keys(boingyNotices).map(function (k) { return boingyNotices[k].text; });
  box.textContent = lines.join('\n');
  box.style.display = lines.length ? 'block' : 'none';
}
(function () {
  var box = document.getElementById('notice');
  if (!box) return;
  box.addEventListener('click', function () {
    Object.keys(boingyNotices).forEach(function (k) { if (boingyNotices[k].dismissible) boingyNotice(k, null); });
  });
})();

// Each frame's work in milliseconds, the latest kept; the first frame's end is the contract for tests.
// The start's steps are marks on the page's performance timeline, for benchmarks and profiles:
// "boingy-main" (the code and the data are in, the progress read back: main starts), "boingy-open"
// (the store, the scene, the window and the game are made) and "boingy-first-frame".
var boingyFrameWorkMs = [];
Module['onRuntimeInitialized'] = function () { performance.mark('boingy-main'); };
Module['boingyFrameDone'] = function (workMs) {
  if (window.boingyFirstFrameMs === undefined) {
    window.boingyFirstFrameMs = performance.now();
    performance.mark('boingy-first-frame');
    // The code's deferred part, when the build has one (web/deferred.js), before the page hands
    // its copies to the service worker.
    if (typeof boingyFetchDeferred === 'function') boingyFetchDeferred();
    boingyKeepOffline();
    boingyLinkIcons();
  }
  if (boingyFrameWorkMs.length === 600) boingyFrameWorkMs.shift();
  boingyFrameWorkMs.push(workMs);
};
Module['boingyFrameWorkMs'] = function () { return boingyFrameWorkMs.slice(); };

// ---- The phone: away, sound, full screen, the back gesture, the notch ----
var boingyRunning = false;
function boingyIgnore() {}

// Upright on a touch screen, the page shows "Turn your phone" over the game (index.html), and the
// game is away as when the page is hidden: a run pauses, the sound sleeps.
var boingyUpright = window.matchMedia('(orientation: portrait) and (pointer: coarse)');
var boingyAway = false;
function boingyCheckAway() {
  var away = document.visibilityState === 'hidden' || boingyUpright.matches || boingyTakenOver;
  if (!boingyRunning || away === boingyAway) return;
  boingyAway = away;
  if (away) _boingy_page_away();
  else _boingy_page_back();
  var sound = boingyAudioContext();
  if (sound && away) sound.suspend().catch(boingyIgnore);
  else boingyWakeAudio();
}
if (boingyUpright.addEventListener) boingyUpright.addEventListener('change', boingyCheckAway);

// SDL's sound starts suspended until the page has been touched, and only tries to resume it once,
// at the first touchstart, which browsers do not count as a touch that allows sound: the context
// is resumed at the end of every touch, click or key until it runs (and after an interruption).
function boingyAudioContext() { return Module['SDL2'] && Module['SDL2'].audioContext; }
function boingyWakeAudio() {
  var sound = boingyAudioContext();
  if (sound && sound.state !== 'running' && !boingyAway) sound.resume().catch(boingyIgnore);
}
['touchend', 'pointerup', 'click', 'keydown'].forEach(function (name) {
  document.addEventListener(name, boingyWakeAudio, true);
});

// The first touch takes the page full screen and turns it to landscape where the browser lets it
// (both need a touch; each may be refused, which changes nothing). An installed game is full
// screen already.
function boingyFirstTouch() {
  document.removeEventListener('touchend', boingyFirstTouch, true);
  var root = document.documentElement;
  var full = root.requestFullscreen || root.webkitRequestFullscreen;
  var already = document.fullscreenElement || document.webkitFullscreenElement ||
    window.matchMedia('(display-mode: fullscreen)').matches;
  var turn = function () {
    if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(boingyIgnore);
  };
  if (already || !full) return turn();
  try {
    var asked = full.call(root, { navigationUI: 'hide' });
    if (asked && asked.then) asked.then(turn, boingyIgnore);
  } catch (error) {}
}
document.addEventListener('touchend', boingyFirstTouch, true);

// The back gesture (or button) is Esc: a history entry of the page's own is there to be taken back,
// laid anew each time Esc pressed something. Where it pressed nothing (the title), back goes on
// back as it would without the game. The entry is laid at the first touch, click or key: browsers
// pass over entries that a page laid before it was touched.
var boingyBackLaid = false;
function boingyLayBack() {
  if (boingyBackLaid) return;
  boingyBackLaid = true;
  history.pushState({ boingy: 'back' }, '');
}
['touchend', 'pointerup', 'keydown'].forEach(function (name) {
  document.addEventListener(name, boingyLayBack, true);
});
window.addEventListener('popstate', function () {
  if (!boingyBackLaid) return;
  boingyBackLaid = false;
  if (boingyRunning && _boingy_back()) boingyLayBack();
  else history.back();
});

// The safe area (env(safe-area-inset-*), the padding of an element of index.html) is handed to the
// game, which keeps its anchored UI inside it; the element's content box changes with it.
function boingyWatchSafeArea() {
  var probe = document.getElementById('safe-area');
  if (probe && window.ResizeObserver) new ResizeObserver(boingySafeArea).observe(probe);
  boingySafeArea();
}
function boingySafeArea() {
  var probe = document.getElementById('safe-area');
  if (!boingyRunning || !probe) return;
  var s = getComputedStyle(probe);
  _boingy_set_safe_area(parseFloat(s.paddingTop) || 0, parseFloat(s.paddingRight) || 0,
    parseFloat(s.paddingBottom) || 0, parseFloat(s.paddingLeft) || 0);
}
window.addEventListener('resize', boingySafeArea);
window.addEventListener('orientationchange', boingySafeArea);

// Nothing under a finger scrolls, zooms (a pinch, a double tap) or selects; the CSS of index.html
// says so too, but older mobile browsers heed only these.
function boingyRefuse(event) { event.preventDefault(); }
document.addEventListener('touchmove', boingyRefuse, { passive: false });
['gesturestart', 'gesturechange', 'gestureend', 'dblclick', 'selectstart'].forEach(function (name) {
  document.addEventListener(name, boingyRefuse);
});

// The game is open (src/frontend/web/play.cpp), its first frame not yet drawn.
Module['boingyStarted'] = function () {
  performance.mark('boingy-open');
  boingyRunning = true;
  boingyWatchSafeArea();
  boingyCheckAway();
};

// Sprites are made ahead in the browser's idle time between frames (boingy_idle), for as long as
// it says there is, less a millisecond's margin and at most boingyIdleMostMs at a time; a browser
// without idle callbacks (Safari) gives them 2 ms a frame's time after each. Not while the game is
// away, nor after it has failed.
var boingyIdleMostMs = 8;
function boingyIdle(deadline) {
  if (boingyFailed) return;
  var ms = Math.min(deadline.timeRemaining() - 1, boingyIdleMostMs);
  if (ms >= 0.5 && !boingyAway) _boingy_idle(ms);
  boingyAskIdle();
}
function boingyAskIdle() {
  if (window.requestIdleCallback) window.requestIdleCallback(boingyIdle);
  else setTimeout(function () { boingyIdle({ timeRemaining: function () { return 3; } }); }, 16);
}
Module['boingyFirstFrameDrawn'] = boingyAskIdle;

// No menu from a long press or a right click.
document.addEventListener('contextmenu', function (event) { event.preventDefault(); });

// For tests: what the running game shows of itself (src/frontend/web/play.cpp, boingy_probe).
// `names`: objects; `keys`: store keys.
Module['boingyProbe'] = function (names, keys) {
  var lines = function (list) {
    var text = (list || []).join('\n');
    var size = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(size);
    stringToUTF8(text, buffer, size);
    return buffer;
  };
  var nameBuffer = lines(names);
  var keyBuffer = lines(keys);
  var answer = JSON.parse(UTF8ToString(_boingy_probe(nameBuffer, keyBuffer)));
  _free(nameBuffer);
  _free(keyBuffer);
  return answer;
};

// For tests: every button and label the last frame showed, in CSS pixels (boingy_shown).
Module['boingyShown'] = function () {
  return JSON.parse(UTF8ToString(_boingy_shown()));
};
