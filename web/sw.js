// The service worker: every file of the site kept in a cache of this build's own, so that after one
// visit the game starts with no network and can be added to the home screen. web/seal-site writes
// the build's version (a hash of the files' contents) and the list of files in; a new build is a
// new sw.js, which the browser notices at the next visit: it fetches the new files into a new cache,
// takes over, and drops the old cache. The progress is kept in IndexedDB, never here.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'boingy-' + VERSION;

self.addEventListener('install', (event) => {
  // 'no-cache': each file is checked with the server, never taken unchecked from the HTTP cache,
  // which could still hold one of an older build.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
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
