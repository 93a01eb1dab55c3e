// Offline service worker of the browser build: static files cache first,
// page navigations network first with the cache as the offline answer.
// Never registered inside the desktop host.

const CACHE_NAME = "quillmoor-v1.0.0";
const APP_SHELL = ["/", "/manifest.json"];
const STATIC_FILE = /\.(js|css|png|svg|woff|woff2|ico|json)$/;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE_NAME).then((cache) => cache.addAll(APP_SHELL)));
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

// Written without waiting; a failed write goes unnoticed, the response is already on its way.
function store(request, response) {
  caches
    .open(CACHE_NAME)
    .then((cache) => cache.put(request, response))
    .catch(() => {});
}

async function cacheFirst(request) {
  const cached = await caches.match(request);
  if (cached) return cached;
  const response = await fetch(request);
  if (response.ok) store(request, response.clone());
  return response;
}

async function networkFirst(request) {
  try {
    const response = await fetch(request);
    // Only successful pages: an error page kept here would be served offline
    // in place of the application.
    if (response.ok) store(request, response.clone());
    return response;
  } catch (error) {
    const cached = (await caches.match(request)) ?? (await caches.match("/"));
    if (cached) return cached;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  // Compared as origins: a plain prefix test would take "http://host:80" for "http://host:8080".
  if (new URL(request.url).origin !== self.location.origin) return;
  if (STATIC_FILE.test(request.url)) {
    event.respondWith(cacheFirst(request));
  } else if (request.mode === "navigate") {
    // Every route is the same host page, so the cached "/" answers a route never visited.
    event.respondWith(networkFirst(request));
  }
});
