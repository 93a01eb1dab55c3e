// Offline service worker of the browser build. At install it stores every file
// of its build, so each view opens offline after the first load; static files
// are then served cache first, the host page and the web manifest network first
// with the stored copy as the offline answer. Never registered inside the
// desktop host.

// Filled in by the build (tools/precache.mjs): every file with its hash, and an id made from them.
const BUILD = { id: "unbuilt", files: [] };
const CACHE_NAME = `quillmoor-${BUILD.id}`;
const HOST_PAGE = "/";
const MANIFEST = "/manifest.json";
const STATIC_FILE = /\.(js|css|png|svg|woff|woff2|ico|json)$/;

self.addEventListener("install", (event) => {
  // Fetched past the HTTP cache and checked against the build's hashes: a server that already
  // holds another build fails the install instead of mixing two builds in one cache.
  const requests = BUILD.files.map(
    (file) => new Request(self.location.origin + file.url, { cache: "reload", integrity: file.integrity }),
  );
  event.waitUntil(caches.open(CACHE_NAME).then((cache) => cache.addAll(requests)));
  self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== CACHE_NAME).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// Vary is ignored: servers answer "Vary: Origin", and a module script's request carries an
// Origin header that the install's requests did not, yet the build's files are the same for both.
function fromOwnCache(request) {
  return caches.open(CACHE_NAME).then((cache) => cache.match(request, { ignoreVary: true }));
}

// Written without waiting; a failed write goes unnoticed, the response is already on its way.
function store(request, response) {
  caches
    .open(CACHE_NAME)
    .then((cache) => cache.put(request, response))
    .catch(() => {});
}

async function cacheFirst(request) {
  const cached = await fromOwnCache(request);
  if (cached) return cached;
  const response = await fetch(request);
  if (response.ok) store(request, response.clone());
  return response;
}

// Nothing fetched here is written to the cache: the stored copy is the one of this worker's
// build, whose files are all stored with it. A newer host page kept here would ask offline for
// files this cache does not have; a newer build arrives as a new worker instead.
async function networkFirst(request, fallback) {
  try {
    return await fetch(request);
  } catch (error) {
    const cached = await fromOwnCache(fallback);
    if (cached) return cached;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  // Compared as origins: a plain prefix test would take "http://host:80" for "http://host:8080".
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    // Every route is the same host page, so the stored one answers every route offline.
    event.respondWith(networkFirst(request, HOST_PAGE));
  } else if (url.pathname === MANIFEST && url.search === "") {
    // An installed copy must see a later build's name, colours and icons.
    event.respondWith(networkFirst(request, MANIFEST));
  } else if (STATIC_FILE.test(request.url)) {
    event.respondWith(cacheFirst(request));
  }
});
