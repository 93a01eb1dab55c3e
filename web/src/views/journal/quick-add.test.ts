import { beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryProvider } from "../../core/memory-provider";
import { QUICK_ADD_TAG_COLORS, resolveQuickAddTags } from "./quick-add";

describe("resolveQuickAddTags", () => {
  let provider: MemoryProvider;
  beforeEach(async () => {
    provider = new MemoryProvider();
    await provider.init();
  });

  it("finds existing tags ignoring case and names a repeated word's tag once", async () => {
    const work = await provider.createTag("Work", "#000000");
    const ids = await resolveQuickAddTags(provider, ["work", "WORK", "errands", "Errands"]);
    const tags = await provider.getTags();
    expect(tags.map((t) => t.name)).toEqual(["Work", "errands"]);
    expect(ids).toEqual([work.id, tags[1].id]);
  });

  it("creates new tags as typed, with consecutive quick-add colours from the tag count", async () => {
    for (const name of ["a", "b", "c", "d"]) await provider.createTag(name, null);
    await resolveQuickAddTags(provider, ["Home", "Garden", "home"]);
    const created = (await provider.getTags()).slice(4);
    expect(created.map((t) => [t.name, t.color])).toEqual([
      ["Home", QUICK_ADD_TAG_COLORS[4]],
      ["Garden", QUICK_ADD_TAG_COLORS[0]],
    ]);
    expect(QUICK_ADD_TAG_COLORS).toEqual(["#228be6", "#40c057", "#fab005", "#fa5252", "#be4bdb"]);
  });

  it("reads nothing for a text without tag words", async () => {
    vi.spyOn(provider, "getTags").mockRejectedValue(new Error("store closed"));
    await expect(resolveQuickAddTags(provider, [])).resolves.toEqual([]);
  });
});
