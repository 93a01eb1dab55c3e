import { describe, expect, it } from "vitest";
import { MemoryProvider } from "./memory-provider";
import type { Tag } from "./records";
import { getPersonalTag, seedDefaultTags, type OriginLock } from "./system-tags";

const tag = (name: string, system?: true): Tag => ({ id: name + String(system), name, color: null, ...(system ? { system } : {}), createdAt: new Date(0) });

describe("seedDefaultTags", () => {
  it.each<[string, [string, string | null][], { name: string; color: string | null; system: boolean }[]]>([
    ["an empty store gets personal", [], [{ name: "personal", color: "#228be6", system: true }]],
    ["a user's PERSONAL is flagged and keeps name and colour", [["PERSONAL", "#000000"]], [{ name: "PERSONAL", color: "#000000", system: true }]],
    [
      "of two tags named personal only the first is flagged",
      [["personal", "#111111"], ["Personal", null]],
      [{ name: "personal", color: "#111111", system: true }, { name: "Personal", color: null, system: false }],
    ],
  ])("%s", async (_name, existing, expected) => {
    const p = new MemoryProvider();
    for (const [name, color] of existing) await p.createTag(name, color);
    const taken = await seedDefaultTags(p);
    const tags = await p.getTags();
    expect(tags.map((t) => ({ name: t.name, color: t.color, system: t.system === true }))).toEqual(expected);
    expect(taken).toEqual([tags[0]]);
    expect(getPersonalTag(tags)).toEqual(tags[0]);
  });

  it("makes one personal tag when two pages start at once, each taking the lock in turn", async () => {
    // One shared store, reads and writes that take a turn of the event loop each, as a database's do.
    const p = new MemoryProvider();
    const slow = Object.assign(Object.create(p), {
      getTags: async () => (await new Promise((r) => setTimeout(r, 1)), p.getTags()),
      createTag: async (...args: Parameters<MemoryProvider["createTag"]>) => (await new Promise((r) => setTimeout(r, 1)), p.createTag(...args)),
    }) as MemoryProvider;
    let held: Promise<unknown> = Promise.resolve();
    const lock: OriginLock = (_name, fn) => {
      const run = held.then(fn);
      held = run.catch(() => {});
      return run;
    };
    const [a, b] = await Promise.all([seedDefaultTags(slow, lock), seedDefaultTags(slow, lock)]);
    expect((await p.getTags()).map((t) => t.name)).toEqual(["personal"]);
    expect(a).toEqual(b);
  });

  it("keeps a system tag as it is and brings back a deleted one", async () => {
    const p = new MemoryProvider();
    const [first] = await seedDefaultTags(p);
    expect(await seedDefaultTags(p)).toEqual([first]);
    expect(await p.getTags()).toHaveLength(1);
    await p.deleteTag(first.id);
    const [again] = await seedDefaultTags(p);
    expect(again.id).not.toBe(first.id);
    expect(again).toMatchObject({ name: "personal", color: "#228be6", system: true });
  });
});

describe("getPersonalTag", () => {
  it.each<[string, Tag[], string | undefined]>([
    ["none in an empty list", [], undefined],
    ["ignores a personal tag without the system flag", [tag("personal")], undefined],
    ["ignores a system tag of another name", [tag("work", true)], undefined],
    ["finds it in any case", [tag("work"), tag("Personal", true)], "Personaltrue"],
  ])("%s", (_name, tags, id) => {
    expect(getPersonalTag(tags)?.id).toBe(id);
  });
});
