// The game's code in two parts (web/split-wasm.js): boingy.wasm, what the start runs up to the
// title's first frames, fetched before them, and boingy.deferred.wasm, the rest (the runs, the shop,
// the saves), fetched and compiled once the first frame is drawn and joined to the first part as
// soon as it is in: the functions it holds then replace their stand-ins in the function table.
// A stand-in called before that (a path the start seldom takes) fetches and joins the rest there
// and then, synchronously, and goes on: slower once, never wrong.
// (Emscripten puts this inside the game's script; its stand-ins call Module['loadSplitModule'].)

var boingyDeferredFile = 'boingy.deferred.wasm';
// module: the rest compiled; instance: joined; early: the first stand-in called before it was in.
var boingyDeferred = { module: null, instance: null, early: null };

// The rest, joined: its instance takes the first part's exports (the memory, the table, the
// functions it calls back).
function boingyJoinDeferred(instance) {
  if (!boingyDeferred.instance) boingyDeferred.instance = instance;
  return boingyDeferred.instance;
}

// The bytes of `file` at once: a synchronous request, the only way a call under way can wait (a
// main thread's synchronous request gives text only, so each byte comes as a character).
function boingyFetchNow(file) {
  var request = new XMLHttpRequest();
  request.open('GET', file, false);
  request.overrideMimeType('text/plain; charset=x-user-defined');
  request.send(null);
  if (request.status !== 200 && request.status !== 0) {
    throw new Error(file + ': the server answered ' + request.status + ' ' + request.statusText);
  }
  var text = request.responseText;
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
  return bytes;
}

Module['loadSplitModule'] = function (file, imports, name) {
  if (!boingyDeferred.instance) {
    if (!boingyDeferred.module) {
      boingyDeferred.early = name;
      boingyDeferred.module = new WebAssembly.Module(boingyFetchNow(file));
    }
    boingyJoinDeferred(new WebAssembly.Instance(boingyDeferred.module, imports));
  }
  return [boingyDeferred.instance, boingyDeferred.module];
};

// The rest fetched (through the page's loader, which keeps a copy for the service worker on a
// first visit) and compiled as it comes; once, however often asked.
var boingyDeferredCompiled = null;
function boingyCompileDeferred() {
  if (boingyDeferredCompiled) return boingyDeferredCompiled;
  var got = window.boingyGet ? window.boingyGet(boingyDeferredFile, 'application/wasm') : fetch(boingyDeferredFile);
  boingyDeferredCompiled = got.then(function (response) {
    if (!response.ok) throw new Error(boingyDeferredFile + ': the server answered ' + response.status);
    return WebAssembly.compileStreaming(response).catch(function (error) {
      // A host that sends the wasm as another type: compiled once it is all in.
      if (!(error instanceof TypeError)) throw error;
      return fetch(boingyDeferredFile).then(function (again) { return again.arrayBuffer(); })
        .then(function (bytes) { return WebAssembly.compile(bytes); });
    });
  });
  return boingyDeferredCompiled;
}

// The rest compiled and joined, as soon as the first part runs. A failure leaves the stand-ins,
// which fetch the rest again at the first call that needs it (and say so if that fails too).
function boingyJoinDeferredSoon() {
  return boingyCompileDeferred().then(function (module) {
    if (boingyDeferred.instance) return null;
    if (!boingyDeferred.module) boingyDeferred.module = module;
    return WebAssembly.instantiate(boingyDeferred.module, { 'primary': Module['asm'] });
  }).then(function (instance) {
    if (instance) boingyJoinDeferred(instance);
  }).catch(function (error) {
    console.warn('boingy: ' + boingyDeferredFile + ' did not load (' + error + ')');
  });
}

// A first visit fetches the rest once the first frame is drawn: it is not needed before.
function boingyFetchDeferred() {
  if (!boingyDeferred.instance) boingyJoinDeferredSoon();
}

// A visit the service worker answers has the rest at hand: it is fetched from the worker's cache
// at once, beside the first part, and joined before main starts (whose run waits for it), so that
// no stand-in is ever called there: the state a player's progress puts the start in may take paths
// a first visit never does, and the synchronous request a stand-in makes is not one the worker
// answers, so offline it would fail.
if (navigator.serviceWorker && navigator.serviceWorker.controller) {
  boingyCompileDeferred().catch(boingyIgnoreDeferred);
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    addRunDependency('boingy-deferred');
    boingyJoinDeferredSoon().then(function () { removeRunDependency('boingy-deferred'); });
  });
}
function boingyIgnoreDeferred() {}

// For tests and benchmarks: whether the rest is joined, and the first stand-in called before it.
Module['boingyDeferred'] = function () {
  return { joined: !!boingyDeferred.instance, early: boingyDeferred.early };
};
