// The page's half of the web platform, run before the game starts: the store's folder kept in the
// browser's IndexedDB, the contract for tests, and what the player sees when the game cannot start.
// (Emscripten puts this inside the game's script, so FS, IDBFS and the run dependencies are at hand.)

// Where the store lives: a folder that IndexedDB keeps across visits.
var boingyStoreFolder = '/progress';

Module['canvas'] = document.getElementById('canvas');
Module['arguments'] = ['play', '--store', boingyStoreFolder + '/progress.db'];

// What the game writes to stderr (the latest lines), kept to be shown should it fail to start.
var boingyErrors = [];
Module['printErr'] = function (text) {
  if (boingyErrors.length === 100) boingyErrors.shift();
  boingyErrors.push(text);
  console.warn(text);
};

// Added to, not replaced: the data file's loader has put its own step there.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // The data file packs assets/ at the root: from there the game finds its scene as on the desktop.
  FS.chdir('/');
  FS.mkdir(boingyStoreFolder);
  FS.mount(IDBFS, {}, boingyStoreFolder);
  // The game reads its progress at start: main waits until the folder is back from IndexedDB.
  addRunDependency('boingy-store');
  FS.syncfs(true, function (error) {
    if (error) {
      Module['printErr']('boingy: the saved progress cannot be read from the browser\'s storage (' + error +
        '); playing without it, and nothing is saved in this visit');
    } else {
      boingyStoreRestored = true;
    }
    removeRunDependency('boingy-store');
  });
});

// Copies the store's folder to IndexedDB: after every commit, and when the page is hidden. One copy
// runs at a time; a request made meanwhile runs once it is done, with whatever the folder holds then.
// Never before the folder has been read back: a copy of the empty folder would wipe what is stored.
var boingyStoreRestored = false;
var boingySaving = false;
var boingySaveAgain = false;
var boingySaveFailure = '';
Module['boingySaveStore'] = function () {
  if (!boingyStoreRestored) return;
  if (boingySaving) {
    boingySaveAgain = true;
    return;
  }
  boingySaving = true;
  FS.syncfs(false, function (error) {
    boingySaving = false;
    // Said once for each new reason, not at every commit; the next copy tries again.
    var failure = error ? String(error) : '';
    if (failure && failure !== boingySaveFailure) {
      Module['printErr']('boingy: the progress cannot be written to the browser\'s storage (' + failure + '); it is tried again at the next save');
    }
    boingySaveFailure = failure;
    if (boingySaveAgain) {
      boingySaveAgain = false;
      Module['boingySaveStore']();
    }
  });
};
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') Module['boingySaveStore']();
});

// Each frame's work in milliseconds, the latest kept; the first frame's end is the contract for tests.
var boingyFrameWorkMs = [];
Module['boingyFrameDone'] = function (workMs) {
  if (window.boingyFirstFrameMs === undefined) window.boingyFirstFrameMs = performance.now();
  if (boingyFrameWorkMs.length === 600) boingyFrameWorkMs.shift();
  boingyFrameWorkMs.push(workMs);
};
Module['boingyFrameWorkMs'] = function () { return boingyFrameWorkMs.slice(); };

Module['boingyShowFailure'] = function () {
  var box = document.getElementById('failure');
  box.textContent = 'Boingy cannot start.\n\n' + boingyErrors.join('\n');
  box.style.display = 'block';
};

// No menu from a long press or a right click.
document.addEventListener('contextmenu', function (event) { event.preventDefault(); });

// For tests: what the running game shows of itself (src/frontend/web/play.cpp, boingy_probe).
Module['boingyProbe'] = function (names) {
  var text = (names || []).join('\n');
  var size = lengthBytesUTF8(text) + 1;
  var buffer = _malloc(size);
  stringToUTF8(text, buffer, size);
  var answer = JSON.parse(UTF8ToString(_boingy_probe(buffer)));
  _free(buffer);
  return answer;
};
