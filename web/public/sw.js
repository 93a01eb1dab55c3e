// Offline service worker of the browser build. At install it stores every file
// of its build, so each view opens offline after the first load; static files
// are then served cache first, the host page and the web manifest network first
// with the stored copy as the offline answer. Never registered inside the
// desktop host.
//
// Across a deploy: a new worker waits until no page is left under the one before it, so a
// page that stays open keeps the files of the build it runs (a view it opens later is
// fetched from its build's cache). Pages of the new build opened meanwhile run under the
// old worker, which finds their files in the new worker's cache.

// Filled in by the build (tools/precache.mjs): every file with its hash, and an id made from them.
const BUILD = { id: "unbuilt", files: [] };
const CACHE_PREFIX = "quillmoor-";
const CACHE_NAME = `${CACHE_PREFIX}${BUILD.id}`;
const HOST_PAGE = "/";
const MANIFEST = "/manifest.json";
const STATIC_FILE = /\.(js|css|png|svg|woff|woff2|ico|json)$/;

self.addEventListener("install", (event) => {
  // Fetched past the HTTP cache and checked against the build's hashes: a server that already
  // holds another build fails the install instead of mixing two builds in one cache.
  const requests = BUILD.files.map(
    (file) => new Request(self.location.origin + file.url, { cache: "reload", integrity: file.integrity }),
  );
  // No skipWaiting: taking over the open pages of the build before would leave them without
  // the files they load later, once the server holds this build instead.
  event.waitUntil(caches.open(CACHE_NAME).then((cache) => cache.addAll(requests)));
});

// Reached once no page is left under the worker before, so no page needs the other builds' files
// any more; the pages that loaded without any worker are taken over.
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
function storedIn(name, request) {
  return caches.open(name).then((cache) => cache.match(request, { ignoreVary: true }));
}

// The builds' caches, newest first (the platform keeps them in the order they were made).
async function buildCaches() {
  return (await caches.keys()).filter((name) => name.startsWith(CACHE_PREFIX)).reverse();
}

// This build's copy, else the newest other build's: a page of a newer build runs under this
// worker until it is gone, and the newer worker's install stored every file of that build.
async function fromStoredFiles(request) {
  const own = await storedIn(CACHE_NAME, request);
  if (own) return own;
  for (const name of await buildCaches()) {
    const found = name === CACHE_NAME ? undefined : await storedIn(name, request);
    if (found) return found;
  }
  return undefined;
}

// The newest build's copy: offline, a load brings up the build the server had last.
async function fromNewestBuild(request) {
  for (const name of await buildCaches()) {
    const found = await storedIn(name, request);
    if (found) return found;
  }
  return undefined;
}

// Written without waiting; a failed write goes unnoticed, the response is already on its way.
function store(request, response) {
  caches
    .open(CACHE_NAME)
    .then((cache) => cache.put(request, response))
    .catch(() => {});
}

async function cacheFirst(request) {
  const cached = await fromStoredFiles(request);
  if (cached) return cached;
  const response = await fetch(request);
  if (response.ok) store(request, response.clone());
  return response;
}

// Nothing fetched here is written to the cache: the stored copies are those of the builds'
// installs, each stored with all of its files. A host page kept here could ask offline for
// files no cache has; a newer build arrives as a new worker instead.
async function networkFirst(request, fallback) {
  try {
    return await fetch(request);
  } catch (error) {
    const cached = await fromNewestBuild(fallback);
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
