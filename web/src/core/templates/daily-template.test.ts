import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryProvider } from "../memory-provider";
import { getDailyTemplateContent } from "./daily-template";
import { seedBuiltInTemplates } from "./seeding";

const GRATITUDE =
  "## Today I'm grateful for\n\n1. \n2. \n3. \n4. \n5. \n\n---\n\n## One thing I want to appreciate more deeply\n\n";

describe("getDailyTemplateContent", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2026, 11, 14, 8, 0));
  });
  afterEach(() => vi.useRealTimers());

  it("gives the named template resolved, or the first template when no name matches", async () => {
    const store = new MemoryProvider();
    const templates = await seedBuiltInTemplates(store);
    expect(await getDailyTemplateContent(store, "Gratitude Journal")).toBe(GRATITUDE);
    expect(await getDailyTemplateContent(store, "Free Flow")).toBe("# Monday, December 14, 2026\n\n");
    expect(await getDailyTemplateContent(store, "Free Flow", "", new Date(2026, 0, 5))).toBe("# Monday, January 5, 2026\n\n");
    expect(await getDailyTemplateContent(store, "free flow")).toBe(templates[0].content);
    expect(templates[0].name).toBe("Stoic Journal");
  });

  it("takes the first template of the name by sort order, whatever its category", async () => {
    const store = new MemoryProvider();
    await seedBuiltInTemplates(store);
    const mine = { name: "Gratitude Journal", description: "", category: "custom", tagNames: [], builtIn: false };
    await store.createNoteTemplate({ ...mine, content: "later {{title}}", sortOrder: 100 });
    expect(await getDailyTemplateContent(store, "Gratitude Journal", "T")).toBe(GRATITUDE);
    await store.createNoteTemplate({ ...mine, content: "first {{title}}", sortOrder: -1 });
    expect(await getDailyTemplateContent(store, "Gratitude Journal", "T")).toBe("first T");
  });

  it("gives a dated heading when the store holds no template", async () => {
    const store = new MemoryProvider();
    expect(await getDailyTemplateContent(store, "Stoic Journal")).toBe("# 12/14/2026\n\n");
    expect(await getDailyTemplateContent(store, "Stoic Journal", "", new Date(2026, 1, 3))).toBe("# 2/3/2026\n\n");
  });
});
