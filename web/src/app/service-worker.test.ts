// The offline worker (public/sw.js), stamped as the build stamps it, run against a fake worker scope.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { buildId, stampWorkerSource, type PrecacheEntry } from "../../tools/precache.mjs";

const SOURCE = readFileSync(resolve("public/sw.js"), "utf8");
const ORIGIN = "http://127.0.0.1:4173";
const FILES: PrecacheEntry[] = [
  { url: "/", integrity: "sha256-page" },
  { url: "/assets/index-abc.js", integrity: "sha256-index" },
  { url: "/assets/Export-def.js", integrity: "sha256-export" },
  { url: "/manifest.json", integrity: "sha256-manifest" },
];
const CACHE = `quillmoor-${buildId(FILES)}`;

type Handler = (event: unknown) => void;

function fakeResponse(status: number, body = `body ${status}`) {
  const r = { status, ok: status >= 200 && status < 300, body, clone: () => ({ ...r, cloned: true }) };
  return r;
}
type FakeResponse = ReturnType<typeof fakeResponse>;
type Network = (url: string, init?: { cache?: string; integrity?: string }) => Promise<FakeResponse>;

/** The origin's caches, by name in the order they were made; workers of several builds share them. */
type Stores = Map<string, Map<string, FakeResponse>>;

function loadWorker(network: Network, files: PrecacheEntry[] = FILES, stores: Stores = new Map()) {
  const handlers = new Map<string, Handler>();
  const key = (req: { url: string } | string) => new URL(typeof req === "string" ? req : req.url, ORIGIN).href;
  const open = async (name: string) => {
    if (!stores.has(name)) stores.set(name, new Map());
    const store = stores.get(name)!;
    return {
      put: async (req: { url: string }, res: FakeResponse) => void store.set(key(req), res),
      match: async (req: { url: string } | string) => store.get(key(req)),
      // As the platform's: all or nothing.
      addAll: async (requests: Request[]) => {
        const answers = await Promise.all(requests.map((r) => network(r.url, { cache: r.cache, integrity: r.integrity })));
        requests.forEach((r, i) => store.set(key(r), answers[i]));
      },
    };
  };
  const caches = {
    open,
    keys: async () => [...stores.keys()],
    delete: async (name: string) => stores.delete(name),
  };
  const self = {
    location: { origin: ORIGIN },
    addEventListener: (type: string, fn: Handler) => handlers.set(type, fn),
    skipWaiting: vi.fn(),
    clients: { claim: vi.fn(async () => {}) },
  };
  const fetch = vi.fn((req: { url: string }) => network(req.url));
  new Function("self", "caches", "fetch", stampWorkerSource(SOURCE, files))(self, caches, fetch);

  const settle = () => new Promise((r) => setTimeout(r, 0));
  return {
    self,
    fetch,
    stores,
    async lifecycle(type: "install" | "activate") {
      let wait: Promise<unknown> = Promise.resolve();
      handlers.get(type)!({ waitUntil: (p: Promise<unknown>) => (wait = p) });
      await wait;
    },
    /** Runs one fetch event: the worker's answer, or "browser" when it leaves the request alone. */
    async request(url: string, init: { method?: string; mode?: string } = {}) {
      let answer: Promise<FakeResponse> | undefined;
      handlers.get("fetch")!({
        request: { url: new URL(url, ORIGIN).href, method: init.method ?? "GET", mode: init.mode ?? "cors" },
        respondWith: (p: Promise<FakeResponse>) => (answer = p),
      });
      if (!answer) return "browser" as const;
      const result = await answer.then((r) => r, (e: Error) => `failed: ${e.message}`);
      await settle();
      return result;
    },
    cachedUrls: (name = CACHE) => [...(stores.get(name)?.keys() ?? [])].map((u) => new URL(u).pathname),
  };
}

const offline = () => Promise.reject(new Error("offline"));

let online: Network;
beforeEach(() => {
  online = async (url) => fakeResponse(url.includes("missing") ? 404 : 200, `from network ${new URL(url).pathname}`);
});

/** A worker installed online, then offline from here on. */
async function installedThenOffline() {
  let net = online;
  const sw = loadWorker((u, i) => net(u, i));
  await sw.lifecycle("install");
  await sw.lifecycle("activate");
  net = offline;
  sw.fetch.mockClear();
  return sw;
}

describe("service worker", () => {
  it("stores every file of its build at install, fresh from the server and checked against its hash", async () => {
    const asked: [string, unknown][] = [];
    const sw = loadWorker(async (url, init) => (asked.push([new URL(url).pathname, init]), fakeResponse(200)));
    await sw.lifecycle("install");
    expect(sw.cachedUrls()).toEqual(FILES.map((f) => f.url));
    expect(asked).toEqual(FILES.map((f) => [f.url, { cache: "reload", integrity: f.integrity }]));
    // It waits for the pages under the worker before it to go.
    expect(sw.self.skipWaiting).not.toHaveBeenCalled();
  });

  it("fails the install when a file cannot be fetched, storing nothing", async () => {
    const sw = loadWorker(async (url) => (url.endsWith("Export-def.js") ? Promise.reject(new TypeError("integrity")) : fakeResponse(200)));
    await expect(sw.lifecycle("install")).rejects.toThrow("integrity");
    expect(sw.cachedUrls()).toEqual([]);
  });

  it("names its cache after its files: another build has another cache, and the old one goes on activation", async () => {
    const changed = FILES.map((f) => (f.url === "/manifest.json" ? { ...f, integrity: "sha256-renamed" } : f));
    expect(buildId(changed)).not.toBe(buildId(FILES));
    const sw = loadWorker(online, changed);
    sw.stores.set(CACHE, new Map());
    sw.stores.set("quillmoor-v1.0.0", new Map());
    await sw.lifecycle("install");
    await sw.lifecycle("activate");
    expect([...sw.stores.keys()]).toEqual([`quillmoor-${buildId(changed)}`]);
    expect(sw.self.clients.claim).toHaveBeenCalled();
  });

  it("refuses a worker source the build cannot fill in", () => {
    expect(() => stampWorkerSource("const CACHE_NAME = 'x';", FILES)).toThrow(/no line/);
  });

  it.each([
    ["a POST", "/api", { method: "POST", mode: "navigate" }],
    ["another origin", "https://fonts.googleapis.com/css2?family=Inter", {}],
    ["an address that only looks like our origin", "http://127.0.0.1:41730/app.js", {}],
    ["a script with a query", "/assets/index-abc.js?v=2", {}],
    ["a plain fetch of a non-static address", "/data", { mode: "cors" }],
  ])("leaves %s to the browser", async (_name, url, init) => {
    const sw = loadWorker(online);
    expect(await sw.request(url, init)).toBe("browser");
    expect(sw.fetch).not.toHaveBeenCalled();
  });

  it("serves stored files without the network, and stores other successful static files on first use", async () => {
    const sw = await installedThenOffline();
    expect(await sw.request("/assets/Export-def.js")).toMatchObject({ body: "from network /assets/Export-def.js" });
    expect(sw.fetch).not.toHaveBeenCalled();

    const fresh = loadWorker(online);
    expect(await fresh.request("/images/extra.png")).toMatchObject({ status: 200 });
    expect(fresh.cachedUrls()).toEqual(["/images/extra.png"]);
    expect(await fresh.request("/images/missing.png")).toMatchObject({ status: 404 });
    expect(fresh.cachedUrls()).toEqual(["/images/extra.png"]);
  });

  it("fails a static file offline that neither the build nor a visit stored", async () => {
    const sw = await installedThenOffline();
    expect(await sw.request("/assets/never.css")).toBe("failed: offline");
  });

  it.each([
    ["the host page", "/", { mode: "navigate" }],
    ["a route", "/notes/abc", { mode: "navigate" }],
    ["the manifest", "/manifest.json", {}],
  ])("fetches %s from the network first, keeping the build's stored copy", async (_name, url, init) => {
    let net = online;
    const sw = loadWorker((u, i) => net(u, i));
    await sw.lifecycle("install");
    net = async (u) => fakeResponse(u.includes("missing") ? 404 : 200, `newer ${new URL(u).pathname}`);
    expect(await sw.request(url, init)).toMatchObject({ body: `newer ${url}` });
    expect(sw.fetch).toHaveBeenCalledTimes(1);
    expect(await sw.request("/missing-page", { mode: "navigate" })).toMatchObject({ status: 404 });
    net = offline;
    expect(await sw.request(url, init)).toMatchObject({ body: `from network ${url === "/manifest.json" ? url : "/"}` });
  });

  it.each([
    ["the host page", "/", { mode: "navigate" }, "from network /"],
    ["a route never visited, with a query", "/calendar?view=week", { mode: "navigate" }, "from network /"],
    ["the manifest", "/manifest.json", {}, "from network /manifest.json"],
  ])("offline, answers %s from the build's stored copy", async (_name, url, init, body) => {
    const sw = await installedThenOffline();
    expect(await sw.request(url, init)).toMatchObject({ body });
  });

  it("fails an offline navigation when nothing at all is stored", async () => {
    const sw = loadWorker(offline);
    expect(await sw.request("/tasks", { mode: "navigate" })).toBe("failed: offline");
  });
  describe("across a deploy", () => {
    // The next build: every script renamed, as a change to any module renames them all.
    const NEXT: PrecacheEntry[] = [
      { url: "/", integrity: "sha256-page2" },
      { url: "/assets/index-xyz.js", integrity: "sha256-index2" },
      { url: "/assets/Export-uvw.js", integrity: "sha256-export2" },
      { url: "/manifest.json", integrity: "sha256-manifest" },
    ];
    const NEXT_CACHE = `quillmoor-${buildId(NEXT)}`;

    /** The first build's worker, active, and the next build's, installed beside it over the same caches; then offline. */
    async function nextBuildWaiting() {
      const stores: Stores = new Map();
      let net: Network = async (url) => fakeResponse(200, `first ${new URL(url).pathname}`);
      const first = loadWorker((u, i) => net(u, i), FILES, stores);
      await first.lifecycle("install");
      await first.lifecycle("activate");
      net = async (url) => fakeResponse(200, `next ${new URL(url).pathname}`);
      const next = loadWorker((u, i) => net(u, i), NEXT, stores);
      await next.lifecycle("install");
      net = offline;
      return { first, next, stores };
    }

    it("keeps the old build's files for its open pages while the next build waits, and serves the next build's too", async () => {
      const { first, stores } = await nextBuildWaiting();
      expect([...stores.keys()]).toEqual([CACHE, NEXT_CACHE]);
      // A view the old page opens only now, and one of a page of the next build under the same worker.
      expect(await first.request("/assets/Export-def.js")).toMatchObject({ body: "first /assets/Export-def.js" });
      expect(await first.request("/assets/Export-uvw.js")).toMatchObject({ body: "next /assets/Export-uvw.js" });
      // Offline, a load brings up the newest build the server gave.
      expect(await first.request("/tasks", { mode: "navigate" })).toMatchObject({ body: "next /" });
    });

    it("lets the old build's cache go once the next worker takes over, when no page of the old one is left", async () => {
      const { next, stores } = await nextBuildWaiting();
      await next.lifecycle("activate");
      expect([...stores.keys()]).toEqual([NEXT_CACHE]);
      expect(await next.request("/assets/Export-uvw.js")).toMatchObject({ body: "next /assets/Export-uvw.js" });
      expect(next.self.clients.claim).toHaveBeenCalled();
    });
  });
});
