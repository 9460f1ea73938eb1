// The page's raster cache: the pixels the browser made of each sprite, kept in IndexedDB so that a
// second visit reads them back instead of decoding the sprite again
// (src/frontend/sprites/web/rasterizer.cpp names the entries and checks what is read back).
// (Emscripten puts this after web/pre.js inside the game's script.)
//
// The database is its own ("boingy-rasters", never the progress's): its object store "rasters" holds
// one record an entry, { key, width, height, sumLow, sumHigh, kept: Date.now(), pixels: Blob }
// under the entry's name, which holds the SVG's content hash, the size and the way it was made. A
// new build with changed sprites asks for other names; their old entries are trimmed in time.
// Past the bound the game gives (the desktop cache's) of pixels in all, the entries this visit did not use go, the oldest
// kept first. A record of another shape is passed over and written anew; a storage that cannot be
// opened or refuses a write (private browsing, full) only turns the cache off for the visit, and a
// write never takes the last of the origin's room: the progress needs it more.
var boingyRastersDatabase = 'boingy-rasters';
var boingyRastersStore = 'rasters';
// What a write leaves free of the origin's quota, at least.
var boingyRastersSpareBytes = 16 << 20;
// null: not opened yet; a promise of the database, or of null when there is none to be had.
var boingyRastersOpened = null;
// The entries as the database held them when it was opened, by name: their pixels are Blobs, read
// only when asked for. Read once, so that a job costs no transaction of its own.
var boingyRastersKept = {};
var boingyRastersRefused = false;
// The entries this visit read or wrote: the trim leaves them.
var boingyRastersUsed = {};

function boingyRastersOpen() {
  if (boingyRastersOpened) return boingyRastersOpened;
  boingyRastersOpened = new Promise(function (resolve) {
    var request;
    try {
      request = indexedDB.open(boingyRastersDatabase, 1);
    } catch (error) {
      return resolve(null);
    }
    request.onupgradeneeded = function () {
      var db = request.result;
      if (!db.objectStoreNames.contains(boingyRastersStore)) db.createObjectStore(boingyRastersStore, { keyPath: 'key' });
    };
    request.onsuccess = function () {
      var db = request.result;
      // A later build that wants another version of the database: this tab lets it.
      db.onversionchange = function () { db.close(); boingyRastersRefused = true; };
      if (!db.objectStoreNames.contains(boingyRastersStore)) return resolve(null);
      var all = db.transaction(boingyRastersStore, 'readonly').objectStore(boingyRastersStore).getAll();
      all.onsuccess = function () {
        all.result.forEach(function (record) { if (record) boingyRastersKept[record.key] = record; });
        resolve(db);
      };
      all.onerror = function (event) {
        event.preventDefault();
        resolve(db);
      };
    };
    request.onerror = function (event) {
      event.preventDefault();
      resolve(null);
    };
    request.onblocked = function () { resolve(null); };
  }).catch(function () { return null; });
  return boingyRastersOpened;
}

// A sound-looking record for `key`: its size and checksum, and bytes to match.
function boingyRastersShaped(record, key) {
  return !!record && record.key === key && typeof Blob !== 'undefined' && record.pixels instanceof Blob &&
    Number.isInteger(record.width) && Number.isInteger(record.height) && record.width > 0 && record.height > 0 &&
    Number.isInteger(record.sumLow) && Number.isInteger(record.sumHigh) &&
    record.pixels.size === 4 * record.width * record.height;
}

// Calls `then` with the entry kept for `key` ({ width, height, sumLow, sumHigh, pixels: Uint8Array })
// or null: none, one of another shape, or no database.
Module['boingyRasterRead'] = function (key, then) {
  boingyRastersOpen().then(function (db) {
    var record = boingyRastersKept[key];
    if (!db || boingyRastersRefused || !boingyRastersShaped(record, key)) return null;
    return record.pixels.arrayBuffer().then(function (bytes) {
      boingyRastersUsed[key] = true;
      return { width: record.width, height: record.height, sumLow: record.sumLow, sumHigh: record.sumHigh,
        pixels: new Uint8Array(bytes) };
    });
  }).catch(function () { return null; }).then(then);
};

// Whether a raster given to boingyRasterKeep may be kept: not once the storage has refused one.
Module['boingyRasterTakes'] = function () { return !boingyRastersRefused; };

// Keeps `pixels` (width x height, 4 bytes each, copied at once) for `key`, in place of what is kept
// there, within `mostBytes` of entries in all.
Module['boingyRasterKeep'] = function (key, pixels, width, height, sumLow, sumHigh, mostBytes) {
  if (boingyRastersRefused || pixels.length > mostBytes) return;
  var blob;
  try {
    blob = new Blob([pixels]);
  } catch (error) {
    return;
  }
  boingyRastersUsed[key] = true;
  var room = navigator.storage && navigator.storage.estimate ? navigator.storage.estimate() : Promise.resolve(null);
  Promise.all([boingyRastersOpen(), room]).then(function (both) {
    var db = both[0];
    var estimate = both[1];
    if (!db || boingyRastersRefused) return;
    if (estimate && estimate.quota && estimate.quota - (estimate.usage || 0) < blob.size + boingyRastersSpareBytes) return;
    var transaction = db.transaction(boingyRastersStore, 'readwrite');
    var store = transaction.objectStore(boingyRastersStore);
    // The trim and the write in one transaction: two tabs do not count the same bytes twice.
    var all = store.getAll();
    all.onsuccess = function () {
      try {
        boingyRastersTrimAndPut(store, all.result, mostBytes, { key: key, width: width, height: height, sumLow: sumLow,
          sumHigh: sumHigh, kept: Date.now(), pixels: blob });
      } catch (error) {
        boingyRastersRefused = true;
        try { transaction.abort(); } catch (ignored) {}
      }
    };
    transaction.onerror = function (event) {
      // The storage refused (full, private browsing): no more writes this visit.
      event.preventDefault();
      boingyRastersRefused = true;
    };
    transaction.onabort = function () { boingyRastersRefused = true; };
  }).catch(function () { boingyRastersRefused = true; });
};

// Writes `record` in `store`, whose records are `records`, once `mostBytes` leaves it room: past it,
// the entries this visit did not use go, the oldest kept first. No room even so: it is not kept.
function boingyRastersTrimAndPut(store, records, mostBytes, record) {
  var size = function (r) { return r.pixels instanceof Blob ? r.pixels.size : 0; };
  var others = records.filter(function (r) { return r && r.key !== record.key; });
  var total = others.reduce(function (sum, r) { return sum + size(r); }, size(record));
  others.sort(function (a, b) { return (Number(a.kept) || 0) - (Number(b.kept) || 0); });
  for (var i = 0; i < others.length && total > mostBytes; i++) {
    if (boingyRastersUsed[others[i].key]) continue;
    store.delete(others[i].key);
    total -= size(others[i]);
  }
  if (total <= mostBytes) store.put(record);
}
