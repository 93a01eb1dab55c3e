import { describe, expect, it, vi } from "vitest";
import { StoreCache } from "./store-cache";

type R = { id: string; v: number };

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe("StoreCache", () => {
  it("shares one read among every caller that asks while it runs", async () => {
    const cache = new StoreCache<R>();
    const read = deferred<R[]>();
    const load = vi.fn(() => read.promise);
    const asks = [cache.all(load), cache.all(load), cache.all(load)];
    read.resolve([{ id: "a", v: 1 }]);
    expect(await Promise.all(asks)).toEqual([[{ id: "a", v: 1 }], [{ id: "a", v: 1 }], [{ id: "a", v: 1 }]]);
    expect(load).toHaveBeenCalledTimes(1);
    expect(await cache.all(load)).toEqual([{ id: "a", v: 1 }]);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("after a write during a read, a new caller reads afresh and the stale read is not kept", async () => {
    const cache = new StoreCache<R>();
    const first = deferred<R[]>();
    const second = deferred<R[]>();
    const load = vi.fn().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const early = cache.all(load);
    cache.put({ id: "b", v: 2 }); // committed while the first read ran
    const late = cache.all(load);
    first.resolve([{ id: "a", v: 1 }]);
    second.resolve([{ id: "a", v: 1 }, { id: "b", v: 2 }]);
    expect(await early).toEqual([{ id: "a", v: 1 }]);
    expect(await late).toEqual([{ id: "a", v: 1 }, { id: "b", v: 2 }]);
    expect(load).toHaveBeenCalledTimes(2);
    expect(await cache.all(load)).toEqual([{ id: "a", v: 1 }, { id: "b", v: 2 }]);
  });

  it("a failed read reaches its callers and the next caller tries again", async () => {
    const cache = new StoreCache<R>();
    const load = vi.fn().mockRejectedValueOnce(new Error("disk")).mockResolvedValueOnce([{ id: "a", v: 1 }]);
    await expect(Promise.all([cache.all(load), cache.all(load)])).rejects.toThrow("disk");
    expect(await cache.all(load)).toEqual([{ id: "a", v: 1 }]);
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("tells the read it is no longer wanted only once every caller has stopped waiting", async () => {
    const cache = new StoreCache<R>();
    const read = deferred<R[]>();
    const given: AbortSignal[] = [];
    const load = vi.fn((unwanted: AbortSignal) => (given.push(unwanted), read.promise));
    const [a, b] = [new AbortController(), new AbortController()];
    const asks = [cache.all(load, a.signal), cache.all(load, b.signal)];
    a.abort();
    expect(given[0].aborted).toBe(false);
    b.abort();
    expect(given[0].aborted).toBe(true);
    // A caller without a signal waits to the end of the fill it joins.
    const other = new StoreCache<R>();
    const c = other.all(load);
    const d = new AbortController();
    void other.all(load, d.signal).catch(() => {});
    d.abort();
    expect(given[1].aborted).toBe(false);
    read.resolve([{ id: "a", v: 1 }]);
    expect(await Promise.all([...asks, c])).toEqual([[{ id: "a", v: 1 }], [{ id: "a", v: 1 }], [{ id: "a", v: 1 }]]);
    expect(load).toHaveBeenCalledTimes(2);
    await expect(cache.all(load, a.signal)).rejects.toMatchObject({ name: "AbortError" });
  });

  it("a read given up for its callers is started again for one who came meanwhile", async () => {
    const cache = new StoreCache<R>();
    const given = deferred<R[]>();
    const load = vi.fn().mockReturnValueOnce(given.promise).mockResolvedValueOnce([{ id: "a", v: 1 }]);
    const leaving = new AbortController();
    const first = cache.all(load, leaving.signal);
    leaving.abort();
    const late = cache.all(load);
    given.reject(new DOMException("given up", "AbortError"));
    await expect(first).rejects.toMatchObject({ name: "AbortError" });
    expect(await late).toEqual([{ id: "a", v: 1 }]);
    expect(load).toHaveBeenCalledTimes(2);
  });
});
