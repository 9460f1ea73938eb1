// What the page shows around the game, run inside the game's script after pre.js and keyboard.js:
// the splash's end at the first frame, the failure page when the game cannot start or stops, the
// screen's state for screen readers, the offline copy (the service worker) and the new versions it
// brings, and what is said about the browser's storage. The page's loader and the failure page's
// words are in index.html.

// ---- The first frame, and the game's failures ----
var boingyFrames = 0;
var boingyPageFrameDone = Module['boingyFrameDone'];
Module['boingyFrameDone'] = function (workMs) {
  boingyPageFrameDone(workMs);
  boingyFrames++;
  if (boingyFrames === 1) {
    boingyEndSplash();
    boingyWatchScreen();
  }
};

// The splash goes with the first frame. Should the browser not have shown the page yet (a start
// faster than its first paint, as in a browser just started on a fast machine), it goes in the
// frame after the browser's first paint (within a second at most): the page's contentful paint is
// the splash, and the game's picture comes a frame later.
function boingyEndSplash() {
  var splash = document.getElementById('splash');
  if (!splash) return;
  var hide = function () { splash.style.display = 'none'; };
  var types = window.PerformanceObserver && PerformanceObserver.supportedEntryTypes;
  if (!types || types.indexOf('paint') < 0 || performance.getEntriesByType('paint').length > 0) return hide();
  var painted = new PerformanceObserver(function () {
    painted.disconnect();
    requestAnimationFrame(hide);
  });
  painted.observe({ type: 'paint' });
  setTimeout(hide, 1000);
}

// The game could not start: what it wrote to stderr goes under the plain words. A browser without
// WebGL is told so: the game cannot make its picture there.
Module['boingyShowFailure'] = function () {
  var gl = null;
  try {
    gl = document.createElement('canvas').getContext('webgl');
  } catch (error) {}
  window.boingyFail(gl ? 'start' : 'browser', boingyErrors.join('\n'));
};

// A trap or an abort: before the first frame the game could not start; after it, the page says the
// game stopped once its frames have stopped coming (an error that the game's code outlives changes
// nothing on the screen).
function boingyStopped(what) {
  if (boingyFrames === 0) {
    window.boingyFail('start', boingyErrors.concat([String(what)]).join('\n'));
    return;
  }
  // A hidden page draws no frames either: it is looked at again once it is back in view.
  var frames = boingyFrames;
  setTimeout(function () {
    if (document.visibilityState !== 'visible') boingyStopped(what);
    else if (boingyFrames === frames) window.boingyFail('stopped', String(what));
  }, 1000);
}
window.addEventListener('error', function (event) {
  if (typeof WebAssembly !== 'undefined' && event.error instanceof WebAssembly.RuntimeError) boingyStopped(event.error);
});
var boingyPageAbort = Module['onAbort'];
Module['onAbort'] = function (what) {
  if (boingyPageAbort) boingyPageAbort(what);
  boingyStopped(what);
};

// ---- The screen's state, for screen readers ----
// Read from the scene a few times a second (boingy_probe): the title, a run, the pause, a floor
// cleared with its pay, a run over. Said by the live region #status as it changes; the title's
// notes (a new version, the storage) show only on the title, never in a run.
var boingyScreen = '';
var boingyScreenEveryMs = 300;
function boingyScreenNow() {
  var seen = Module['boingyProbe'](['PauseScreen', 'Collected', 'Ribbon', 'PauseButton'], ['Coins']);
  if (!seen) return null;
  var shown = function (name) { return seen.objects[name] && seen.objects[name].visible; };
  var state;
  if (shown('Ribbon')) state = 'cleared';
  else if (shown('Collected')) state = 'over';
  else if (shown('PauseScreen')) state = 'paused';
  else if (shown('PauseButton')) state = 'playing';
  else state = 'title';
  var words = {
    title: 'Title screen: tap Play to start a run.',
    playing: 'Playing: hold to jump.',
    paused: 'Paused.',
    cleared: shown('Ribbon') && seen.objects.Ribbon.text ? seen.objects.Ribbon.text + ' coins.' : 'Floor cleared.',
    over: 'Run over: this floor pays nothing; the coins taken are kept.',
  }[state];
  return { state: state, words: words, coins: seen.prefs.Coins };
}
function boingyWatchScreen() {
  if ((typeof boingyFailed !== 'undefined' && boingyFailed) || typeof _boingy_probe !== 'function') return;
  if (!boingyAway) {
    var now = boingyScreenNow();
    if (now) {
      if (now.words !== boingyScreen) {
        boingyScreen = now.words;
        document.getElementById('status').textContent = now.words;
      }
      boingyShowNotes(now.state === 'title');
      boingyAskToPersist(now);
    }
  }
  setTimeout(boingyWatchScreen, boingyScreenEveryMs);
}

// The page's text field is for the phone's keyboard: out of the accessibility tree while no field
// of the game's is open, in it while the player types.
(function () {
  var field = document.getElementById('keyboard');
  if (!field) return;
  field.addEventListener('focus', function () { field.removeAttribute('aria-hidden'); });
  field.addEventListener('blur', function () { field.setAttribute('aria-hidden', 'true'); });
})();

// ---- The title's notes: a new version ready, a browser that keeps nothing ----
var boingyNewVersion = false;
// Said once: on the title until the first run starts.
var boingyStorageNote = null;
function boingyShowNotes(onTitle) {
  var update = document.getElementById('update');
  var note = document.getElementById('note');
  if (boingyStorageNote === null) {
    boingyStorageNote = typeof boingyStoreRestored !== 'undefined' && !boingyStoreRestored;
    if (boingyStorageNote) note.textContent = 'Your progress will not be kept in this browser: it gives this page no storage.';
  }
  if (!onTitle) boingyStorageNote = false;
  update.style.display = onTitle && boingyNewVersion ? 'block' : 'none';
  note.style.display = onTitle && boingyStorageNote && !boingyNewVersion ? 'block' : 'none';
}
// A tap on the note takes the new version: the progress is saved as the page goes (pagehide).
document.getElementById('update').addEventListener('click', function () { location.reload(); });

// ---- Storage that the browser keeps ----
// Asked once the progress is worth keeping: the first purchase or code (the coins changing outside
// a run: a purchase spends them, a code grants them).
var boingyCoinsOnTitle = null;
var boingyPersistAsked = false;
function boingyAskToPersist(now) {
  if (boingyPersistAsked || now.state !== 'title') {
    boingyCoinsOnTitle = null;
    return;
  }
  if (boingyCoinsOnTitle !== null && now.coins !== boingyCoinsOnTitle) {
    boingyPersistAsked = true;
    window.boingyPersistAsked = true;
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(boingyIgnore);
  }
  boingyCoinsOnTitle = now.coins;
}

// The web app's manifest and icons, linked once the first frame is drawn: a browser fetches them
// as soon as they are linked (the tab's icon twice over, 22 KiB), and the game's own files come
// first.
function boingyLinkIcons() {
  [
    { rel: 'manifest', href: 'manifest.webmanifest' },
    { rel: 'icon', type: 'image/png', sizes: '192x192', href: 'icon-192.png' },
    { rel: 'apple-touch-icon', href: 'apple-touch-icon.png' },
  ].forEach(function (attributes) {
    var link = document.createElement('link');
    for (var name in attributes) link.setAttribute(name, attributes[name]);
    document.head.appendChild(link);
  });
}

// ---- The offline copy, and its new versions ----
// Once the game runs it is kept for playing offline (the service worker sw.js keeps every file of
// the site), asked for only then so that it does not compete with the game's own download, and
// once the page has left the copies of what it fetched for the worker (index.html). A new build
// found later (at each start, and when the page comes back into view) is gathered by the new
// worker while the game plays on; once it has taken over, the title offers it.
function boingyKeepOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  var wasControlled = !!navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener('controllerchange', function () {
    if (wasControlled) boingyNewVersion = true;
    wasControlled = true;
  });
  var handed = window.boingyHanded ? window.boingyHanded() : Promise.resolve();
  handed.then(function () {
    return navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' });
  }).then(function (registration) {
    // Once a worker runs it has taken what it wanted of the page's copies (and dropped them as it
    // took over); whatever came after goes too.
    navigator.serviceWorker.ready.then(function () { return caches.delete('boingy-handed'); }).catch(boingyIgnore);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'visible') registration.update().catch(boingyIgnore);
    });
  }).catch(function (error) {
    console.warn('boingy: the game cannot be kept for playing offline (' + error + ')');
  });
}

// ---- Less motion ----
// A player whose system asks for less motion (prefers-reduced-motion) gets the game's setting for
// it (docs/settings.md): the camera jumps over its long travels.
var boingyLessMotion = '/boingy-settings.toml';
if (window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches) {
  Module['arguments'].push('--settings', boingyLessMotion);
  Module['preRun'].push(function () { FS.writeFile(boingyLessMotion, 'reduced_motion = true\n'); });
}
