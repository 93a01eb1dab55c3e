import { beforeEach, describe, expect, it } from "vitest";
import { MemoryProvider } from "../../core/memory-provider";
import { seedDefaultTags } from "../../core/system-tags";
import { ensureJournalEntry } from "./journal-entry";
import { selectDay } from "./today-date";

describe("ensureJournalEntry", () => {
  let provider: MemoryProvider;
  beforeEach(async () => {
    provider = new MemoryProvider();
    await provider.init();
  });

  it("creates the day's note once from the named template, dated by that day, with the system tag", async () => {
    const [personal] = await seedDefaultTags(provider);
    await provider.createNoteTemplate({
      name: "Mine",
      description: "",
      content: "# {{date}} ({{day_of_week}})\n\nWins:",
      category: "daily",
      tagNames: [],
      builtIn: false,
      sortOrder: 0,
    });
    const day = selectDay("2024-02-29");
    const tags = await provider.getTags();
    const [a, b] = await Promise.all([ensureJournalEntry(provider, day, "Mine", tags), ensureJournalEntry(provider, day, "Mine", tags)]);
    const again = await ensureJournalEntry(provider, day, "Mine", tags);

    expect(new Set([a.id, b.id, again.id]).size).toBe(1);
    expect((await provider.getNotes()).length).toBe(1);
    const longDate = new Date(2024, 1, 29).toLocaleDateString(navigator.language, {
      weekday: "long",
      year: "numeric",
      month: "long",
      day: "numeric",
    });
    const weekday = new Date(2024, 1, 29).toLocaleDateString(navigator.language, { weekday: "long" });
    expect(a).toMatchObject({
      title: day.longForm,
      dailyDate: "2024-02-29",
      format: "markdown",
      tagIds: [personal.id],
      content: `# ${longDate} (${weekday})\n\nWins:`,
    });
  });

  it("falls back to the first template, and starts without tags when the system tag is missing", async () => {
    const template = { description: "", category: "daily", tagNames: [], builtIn: false };
    await provider.createNoteTemplate({ ...template, name: "Second", content: "second", sortOrder: 2 });
    await provider.createNoteTemplate({ ...template, name: "First", content: "first", sortOrder: 1 });
    const note = await ensureJournalEntry(provider, selectDay("2023-07-01"), "No such template", []);
    expect([note.content, note.tagIds]).toEqual(["first", []]);
  });

  it("finds a note the day already has and creates nothing", async () => {
    const existing = await provider.createNote({ title: "Kept", content: "x", dailyDate: "2024-05-05" });
    const found = await ensureJournalEntry(provider, selectDay("2024-05-05"), "Stoic Journal", []);
    expect(found.id).toBe(existing.id);
    expect((await provider.getNotes()).length).toBe(1);
  });
});
