// The offline worker (public/sw.js) run against a fake worker scope.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { beforeEach, describe, expect, it, vi } from "vitest";

const SOURCE = readFileSync(resolve("public/sw.js"), "utf8");
const ORIGIN = "http://127.0.0.1:4173";

type Handler = (event: unknown) => void;

function fakeResponse(status: number, body = `body ${status}`) {
  const r = { status, ok: status >= 200 && status < 300, body, clone: () => ({ ...r, cloned: true }) };
  return r;
}
type FakeResponse = ReturnType<typeof fakeResponse>;

function loadWorker(network: (url: string) => Promise<FakeResponse>) {
  const handlers = new Map<string, Handler>();
  const stores = new Map<string, Map<string, FakeResponse>>();
  const key = (req: { url: string } | string) => new URL(typeof req === "string" ? req : req.url, ORIGIN).href;
  const open = async (name: string) => {
    if (!stores.has(name)) stores.set(name, new Map());
    const store = stores.get(name)!;
    return {
      put: async (req: { url: string }, res: FakeResponse) => void store.set(key(req), res),
      addAll: async (urls: string[]) => {
        for (const u of urls) store.set(key(u), await network(key(u)));
      },
    };
  };
  const caches = {
    open,
    keys: async () => [...stores.keys()],
    delete: async (name: string) => stores.delete(name),
    match: async (req: { url: string } | string) => {
      for (const store of stores.values()) if (store.has(key(req))) return store.get(key(req));
      return undefined;
    },
  };
  const self = {
    location: { origin: ORIGIN },
    addEventListener: (type: string, fn: Handler) => handlers.set(type, fn),
    skipWaiting: vi.fn(),
    clients: { claim: vi.fn(async () => {}) },
  };
  const fetch = vi.fn((req: { url: string }) => network(req.url));
  new Function("self", "caches", "fetch", SOURCE)(self, caches, fetch);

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
    cached: (url: string) => stores.get("quillmoor-v1.0.0")?.get(new URL(url, ORIGIN).href),
  };
}

const offline = () => Promise.reject(new Error("offline"));

let online: (url: string) => Promise<FakeResponse>;
beforeEach(() => {
  online = async (url) => fakeResponse(url.includes("missing") ? 404 : 200, `from network ${new URL(url).pathname}`);
});

describe("service worker", () => {
  it("installs the app shell, takes over at once and drops caches of other versions", async () => {
    const sw = loadWorker(online);
    sw.stores.set("quillmoor-v0.9.0", new Map());
    await sw.lifecycle("install");
    expect([...sw.stores.get("quillmoor-v1.0.0")!.keys()]).toEqual([`${ORIGIN}/`, `${ORIGIN}/manifest.json`]);
    expect(sw.self.skipWaiting).toHaveBeenCalled();
    await sw.lifecycle("activate");
    expect([...sw.stores.keys()]).toEqual(["quillmoor-v1.0.0"]);
    expect(sw.self.clients.claim).toHaveBeenCalled();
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

  it("serves static files cache first, storing only successful ones", async () => {
    const sw = loadWorker(online);
    const first = await sw.request("/assets/index-abc.js");
    expect(first).toMatchObject({ status: 200, body: "from network /assets/index-abc.js" });
    expect(sw.cached("/assets/index-abc.js")).toMatchObject({ cloned: true });
    sw.fetch.mockClear();
    expect(await sw.request("/assets/index-abc.js")).toMatchObject({ status: 200 });
    expect(sw.fetch).not.toHaveBeenCalled();

    expect(await sw.request("/images/missing.png")).toMatchObject({ status: 404 });
    expect(sw.cached("/images/missing.png")).toBeUndefined();
  });

  it("fails a never-fetched static file offline", async () => {
    const sw = loadWorker(offline);
    expect(await sw.request("/assets/never.css")).toBe("failed: offline");
  });

  it("answers navigations from the network first and keeps successful pages", async () => {
    const sw = loadWorker(online);
    expect(await sw.request("/notes/abc", { mode: "navigate" })).toMatchObject({ body: "from network /notes/abc" });
    expect(sw.cached("/notes/abc")).toBeDefined();
    expect(await sw.request("/missing-page", { mode: "navigate" })).toMatchObject({ status: 404 });
    expect(sw.cached("/missing-page")).toBeUndefined();
  });

  it.each([
    ["a visited page gets its own stored copy", "/notes/abc", "from network /notes/abc"],
    ["a page never visited gets the stored host page", "/calendar?view=week", "from network /"],
  ])("offline, %s", async (_name, url, body) => {
    let net = online;
    const sw = loadWorker((u) => net(u));
    await sw.lifecycle("install");
    await sw.request("/notes/abc", { mode: "navigate" });
    net = offline;
    expect(await sw.request(url, { mode: "navigate" })).toMatchObject({ body });
  });

  it("fails an offline navigation when nothing at all is stored", async () => {
    const sw = loadWorker(offline);
    expect(await sw.request("/tasks", { mode: "navigate" })).toBe("failed: offline");
  });
});
