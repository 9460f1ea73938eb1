// The service worker: every file of the site kept in a cache of this build's own, so that after one
// visit the game starts with no network and can be added to the home screen. web/seal-site writes
// the build's version (a hash of the files' contents) and each file's SHA-256 in. A new build is a
// new sw.js, which the browser notices at the next visit: it gathers the new build's files into a
// new cache, takes over (the page then offers the new version on its title), and drops the old
// cache. The progress is kept in IndexedDB, never here.
//
// A file is kept only when its bytes have this build's hash: a host or a cache between may still
// send a file of another build (the new sw.js and page may arrive before the new boingy.wasm), and
// a page that ran an old boingy.wasm with a new boingy.js would fail at every start. Each file is
// taken from the first of these that holds it with the right bytes: a cache of an earlier build
// (an unchanged file crosses the network no more), the copies the page fetched for its own start
// (the first visit fetches each of the game's files once, whatever the host's caching headers), the
// HTTP cache, the network past the HTTP cache. A file found nowhere with its hash fails the
// install: the build before stays, and the browser tries again at a later visit.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'boingy-' + VERSION;

// The hex SHA-256 of a response's body.
async function hashOf(response) {
  const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// A copy of `file` whose bytes have the hash `hash`, or null: from the caches kept (the builds'
// before and "boingy-handed", where web/index.html leaves what the page fetched), then the network.
async function find(file, hash) {
  const kept = (await caches.keys()).filter((name) => name.startsWith('boingy-') && name !== CACHE);
  for (const name of kept) {
    const response = await (await caches.open(name)).match(file, { ignoreSearch: true });
    if (response && response.ok && await hashOf(response.clone()) === hash) return response;
  }
  for (const cache of ['default', 'reload']) {
    const response = await fetch(new Request(file, { cache })).catch(() => null);
    if (response && response.ok && await hashOf(response.clone()) === hash) return response;
  }
  return null;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const wrong = [];
    // Files of the same bytes (the page as "./" and as index.html) are found once.
    const found = {};
    await Promise.all(Object.entries(FILES).map(async ([file, hash]) => {
      found[hash] = found[hash] || find(file, hash);
      const response = await found[hash];
      if (response) await cache.put(file, response.clone());
      else wrong.push(file);
    }));
    if (wrong.length > 0) {
      await caches.delete(CACHE);
      throw new Error(`boingy: ${wrong.join(', ')} not found with this build's contents; the build before stays`);
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('boingy-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The build's files from its cache; anything else (another site, a file not in the build) from the
// network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
