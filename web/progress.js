// The progress kept in the browser's IndexedDB: one tab at a time holds it, the store's file alone is
// read back into the game's folder before main starts, and it is written back after every commit and
// whenever the page is hidden. What could not be saved, or read, is told on the page, not only in
// the console.
// (Emscripten puts this after web/pre.js inside the game's script: FS and the page's notices are at
// hand. This tab's claim on the progress and the read of its file are started by the page's loader,
// as soon as the page is read, in index.html: the database's names, the lock and the read are there.)
//
// The database is the one the page has always used (IndexedDB "/progress", version 21, the object
// store "FILE_DATA" with its "timestamp" index), and the file's record has the same shape,
// { timestamp: Date, mode, contents: bytes } under the key "/progress/progress.db", so earlier
// builds read what this one writes. Beside it:
//  - "boingy-owner": { owner: the token of the tab that holds the progress }. Each write checks it
//    in its own transaction and refuses to write when another tab has claimed the progress since:
//    the last writer never wins over coins earned in another tab.
//  - at most one damaged store set aside, "/progress/progress.db.broken-<time>", the latest (of 1 MiB
//    at most: a progress store is a few kilobytes); any earlier one is dropped at the first save of
//    a visit. It is never read back, so it costs a start nothing.
// Any other record (a stray one, a key outside the folder, the backup earlier builds kept) is
// neither read nor changed.

var boingySetAsidePrefix = boingyStoreFile + '.broken-';
var boingySetAsideMostBytes = 1 << 20;
// While a write keeps failing (the storage full), it is tried again this often, as well as at
// every commit.
var boingyRetryMs = 3000;
var boingyStorePlace = 'the browser\'s storage (IndexedDB ' + boingyStoreFolder + ', ' + boingyStoreFile + ')';

// The owner record as this tab last saw it, or its own token once it has claimed or written.
var boingyOwnerSeen = null;
// The stored store's timestamp as this tab read it back (null: none was stored). A tab whose claim
// could not be made at the read writes only while the stored store is still the one it read: one
// written since is another tab's, and it must not be written over.
var boingyReadStamp = null;
var boingyStoreRestored = false;
var boingyTakenOver = false;
var boingySaving = false;
var boingySaveAgain = false;
var boingySaveFailure = '';
var boingyRetryTimer = null;
// The file's modification time as last written: an unchanged file is not written again.
var boingyWrittenTime = null;
// A damaged record found at the file's key, to be set aside at the first write.
var boingyDamaged = null;
var boingyFirstWrite = true;

function boingyReason(error) {
  if (!error) return 'the browser gave no reason';
  if (error.name === 'QuotaExceededError') return 'the browser\'s storage is full (' + (error.message || error.name) + ')';
  return error.name && error.message ? error.name + ': ' + error.message : String(error);
}

// A record's bytes, or null when it holds none (no contents, or something else than bytes; a list
// of byte values counts, as a browser may hand back a file stored so).
function boingyBytesOf(record) {
  var contents = record && typeof record === 'object' ? record.contents : null;
  if (contents instanceof ArrayBuffer) return new Uint8Array(contents);
  if (ArrayBuffer.isView(contents)) return new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength);
  if (Array.isArray(contents) && contents.every(function (b) { return b === (b & 0xff); })) return Uint8Array.from(contents);
  return null;
}

function boingyStamp() {
  var d = new Date();
  var two = function (n) { return (n < 10 ? '0' : '') + n; };
  return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds());
}

// Puts what the page's loader read of the progress (index.html, boingyClaimAndRead) into the
// folder, once it has: the store's file, or what is to be said of it. Then `done()`: main may start.
function boingyReadBack(done) {
  boingyWhenProgressRead(function (answer) {
    var error = answer.error;
    var record = answer.record;
    // The claim may fail where the reads did not (the storage full): the progress is read, and the
    // claim is made again with the first write, unless another tab has made one since.
    if (!answer.read) {
      boingyNotice('read', 'The saved progress cannot be read from ' + boingyStorePlace + ': ' + boingyReason(error) +
        '. Playing without it: nothing is saved in this visit (reload the page to try again).');
      Module['printErr']('boingy: the saved progress cannot be read from ' + boingyStorePlace + ' (' + boingyReason(error) +
        '); playing without it, and nothing is saved in this visit');
      return done();
    }
    boingyReadStamp = boingyStampOf(record);
    boingyOwnerSeen = error ? answer.previous : boingyToken;
    if (record !== undefined) {
      var bytes = boingyBytesOf(record);
      if (bytes) {
        FS.writeFile(boingyStoreFile, bytes);
      } else {
        // Kept set aside unless it is too large to be anyone's progress.
        var large = record && typeof record === 'object' && record.contents && record.contents.length > boingySetAsideMostBytes;
        boingyDamaged = { key: boingySetAsidePrefix + boingyStamp(), record: large ? null : record };
        boingyNotice('damaged', 'The saved progress in ' + boingyStorePlace + ' is damaged (the record holds no file); ' +
          (large ? 'it is too large to be progress and is dropped' : 'it is set aside as ' + boingyDamaged.key) +
          ', and play starts afresh.', true);
      }
    }
    boingyStoreRestored = true;
    boingyAnnounceClaim();
    // Taken by another tab before the game's script ran.
    if (boingyProgressStolen) boingyLost();
    done();
  });
}

// The store's file and what the store set aside in the folder (damaged files it found), to be written.
function boingyFolderToWrite() {
  var file = null;
  try {
    var time = FS.stat(boingyStoreFile).mtime.getTime();
    if (time !== boingyWrittenTime) file = { time: time, bytes: FS.readFile(boingyStoreFile) };
  } catch (error) {
    // No file (yet): nothing to write.
  }
  var asides = FS.readdir(boingyStoreFolder).map(function (name) { return boingyStoreFolder + '/' + name; })
    .filter(function (path) { return path.indexOf(boingySetAsidePrefix) === 0; }).sort();
  return { file: file, asides: asides };
}

// Copies the store's file to IndexedDB: after every commit, and when the page is hidden. One copy
// runs at a time; a request made meanwhile runs once it is done, with whatever the folder holds then.
// Never before the file has been read back (a copy made then would be of no store or an empty one),
// nor after the game's code has failed (a trap, an abort: it may have stopped inside a commit), nor
// once another tab holds the progress. A failed copy changes nothing stored: the last whole store
// stays, and the copy is tried again.
Module['boingySaveStore'] = function () {
  if (!boingyStoreRestored || boingyFailed || boingyTakenOver) return;
  if (boingySaving) {
    boingySaveAgain = true;
    return;
  }
  var found = boingyFolderToWrite();
  if (!found.file && found.asides.length === 0 && !boingyDamaged && !boingyFirstWrite) return;
  if (boingyRetryTimer !== null) {
    clearTimeout(boingyRetryTimer);
    boingyRetryTimer = null;
  }
  boingySaving = true;
  var refused = false;
  var kept = boingyDamaged && boingyDamaged.record !== null ? boingyDamaged : null;
  var newest = found.asides.length ? found.asides[found.asides.length - 1] : null;
  if (newest) {
    var size = FS.stat(newest).size;
    kept = size <= boingySetAsideMostBytes
      ? { key: newest, record: { timestamp: new Date(), mode: 33188, contents: FS.readFile(newest) } } : null;
    if (!kept) console.warn('boingy: the damaged store ' + newest + ' (' + size + ' bytes) is too large to keep; dropped');
  }
  var tidy = boingyFirstWrite || !!kept;
  var thrown = null;
  // What the write puts, once the owner record allows it. A request may also fail at once (a browser
  // that finds its storage full there and then).
  var write = function (records, t, owner) {
    try {
      if (owner !== boingyToken) records.put({ owner: boingyToken }, boingyOwnerKey);
      if (found.file) records.put({ timestamp: new Date(found.file.time), mode: 33188, contents: found.file.bytes }, boingyStoreFile);
      if (kept) records.put(kept.record, kept.key);
    } catch (error) {
      thrown = error;
      t.abort();
      return;
    }
    // One set-aside store at most: the one just set aside, else the latest.
    if (tidy) {
      records.getAllKeys(IDBKeyRange.bound(boingySetAsidePrefix, boingySetAsidePrefix + '\uffff')).onsuccess = function (e) {
        var keys = e.target.result;
        var keep = kept ? kept.key : keys[keys.length - 1];
        keys.forEach(function (key) { if (key !== keep) records.delete(key); });
      };
    }
  };
  boingyTransaction(function (records, t) {
    records.get(boingyOwnerKey).onsuccess = function (event) {
      var owner = event.target.result;
      owner = owner && typeof owner === 'object' ? owner.owner : null;
      if (owner !== boingyToken && owner !== boingyOwnerSeen) {
        refused = true;
        t.abort();
        return;
      }
      if (owner !== boingyToken) {
        // Not claimed yet (the claim at the read failed): only over the store this tab read.
        records.get(boingyStoreFile).onsuccess = function (e) {
          if (boingyStampOf(e.target.result) !== boingyReadStamp) {
            refused = true;
            t.abort();
            return;
          }
          write(records, t, owner);
        };
        return;
      }
      write(records, t, owner);
    };
  }, function (error) {
    boingySaving = false;
    if (refused) return boingyLost();
    if (thrown) error = thrown;
    if (error) {
      var failure = boingyReason(error);
      // Said on the console once for each new reason, not at every commit; on the page while it lasts.
      if (failure !== boingySaveFailure) {
        Module['printErr']('boingy: the progress cannot be written to ' + boingyStorePlace + ' (' + failure + '); it is tried again');
      }
      boingySaveFailure = failure;
      boingyNotice('save', 'Progress cannot be saved to ' + boingyStorePlace + ': ' + failure +
        '. Trying again; keep the game open to keep what you earn.');
      boingyRetryTimer = setTimeout(function () {
        boingyRetryTimer = null;
        Module['boingySaveStore']();
      }, boingyRetryMs);
    } else {
      boingySaveFailure = '';
      boingyNotice('save', null);
      boingyOwnerSeen = boingyToken;
      boingyFirstWrite = false;
      if (found.file) boingyWrittenTime = found.file.time;
      boingyDamaged = null;
      found.asides.forEach(function (path) { try { FS.unlink(path); } catch (ignored) {} });
    }
    if (boingySaveAgain) {
      boingySaveAgain = false;
      Module['boingySaveStore']();
    }
  });
};

// ---- One tab at a time ----
// (The lock is taken, and waited for, in index.html's boingyHoldStore.) With Web Locks, a tab holds
// the lock "boingy-progress" for as long as it lives. A tab that finds it held says "Boingy is open in another tab" and waits: it plays once the other tab closes, or at
// once when the player takes over ("Play here", which takes the lock from the other tab). The tab
// taken from stops writing at once and says so; its own "Play here" reloads it to take the progress
// back. Without Web Locks, the newest tab plays: its claim is told to the others on a
// BroadcastChannel, and the owner record stops any write that still comes from an older one.
var boingyChannel = null;

function boingyAnnounceClaim() {
  if (navigator.locks && navigator.locks.request) return;
  if (typeof BroadcastChannel === 'undefined') return;
  boingyChannel = new BroadcastChannel(boingyLockName);
  boingyChannel.onmessage = function (event) {
    if (event.data && event.data.claimed && event.data.claimed !== boingyToken) boingyLost();
  };
  boingyChannel.postMessage({ claimed: boingyToken });
}

// Another tab holds the progress now: this one writes nothing more, pauses, and says so. (Called by
// the lock's holder in index.html too.)
Module['boingyProgressLost'] = function () { boingyLost(); };
function boingyLost() {
  if (boingyTakenOver) return;
  boingyTakenOver = true;
  if (boingyRetryTimer !== null) clearTimeout(boingyRetryTimer);
  boingyRetryTimer = null;
  boingyNotice('save', null);
  boingyShowElsewhere('This tab has stopped saving: the other one keeps your progress now.', function () {
    try {
      sessionStorage.setItem(boingyTakeOverMark, '1');
    } catch (error) {}
    location.reload();
  });
  boingyCheckAway();
}
