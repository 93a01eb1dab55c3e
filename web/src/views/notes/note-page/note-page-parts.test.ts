import { EditorState } from "@codemirror/state";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryProvider } from "../../../core/memory-provider";
import type { Note } from "../../../core/records";
import { syncLinks } from "./link-sync";
import { backlinkLabel, backlinksTo, countsLabel, findByTitle, wordCountDelta } from "./note-text";
import { countWords } from "../../../core/text-measures";
import { templateFromNote } from "./TemplatePopover";

describe("counts", () => {
  it.each<[number, string]>([
    [0, "0 words · ~1 min"],
    [1, "1 words · ~1 min"],
    [200, "200 words · ~1 min"],
    [201, "201 words · ~2 min"],
  ])("%i words read as %j", (n, label) => {
    expect(countsLabel(n)).toBe(label);
  });

  it.each<[number, string]>([
    [0, "0 backlinks"],
    [1, "1 backlink"],
    [2, "2 backlinks"],
  ])("%i reads %j", (n, label) => {
    expect(backlinkLabel(n)).toBe(label);
  });
});

const note = (id: string, title: string, content = ""): Note =>
  ({ id, title, content, format: "markdown", folderId: null, tagIds: [], pinned: false, archived: false, wordCount: 0, dailyDate: null, createdAt: new Date(0), updatedAt: new Date(0) });

describe("backlinks and titles", () => {
  const notes = [
    note("self", "Plan", "[[Plan]] of myself"),
    note("a", "", "see [[plan]]"),
    note("b", "B", "[[Other]] only"),
    note("c", "C", "[[ PLAN ]]"),
  ];
  it("lists other notes linking to the title, case ignored, untitled as Untitled", () => {
    expect(backlinksTo(notes[0], notes)).toEqual([
      { noteId: "a", noteTitle: "Untitled" },
      { noteId: "c", noteTitle: "C" },
    ]);
  });
  it("gives an untitled note no backlinks", () => {
    expect(backlinksTo(note("x", ""), [note("y", "Y", "[[]]"), note("z", "Z", "[[ ]]")])).toEqual([]);
  });
  it("finds a title without regard to case", () => {
    expect(findByTitle(notes, "PLAN")?.id).toBe("self");
    expect(findByTitle(notes, "Pla")).toBeUndefined();
  });
});

describe("syncLinks", () => {
  let provider: MemoryProvider;
  beforeEach(async () => {
    provider = new MemoryProvider();
    await provider.init();
  });
  const labels = async (id: string) => (await provider.getLinks("note", id)).map((l) => [l.label, l.targetId]);

  it("links a wiki link to the note of that title, and deletes it when the text goes", async () => {
    const source = await provider.createNote({ title: "Source" });
    const ideas = await provider.createNote({ title: "ideas" });
    await syncLinks(provider, source.id, "See [[Ideas]] and [[Nowhere]].");
    expect(await labels(source.id)).toEqual([["Ideas", ideas.id]]);
    // A second save makes no duplicate.
    await syncLinks(provider, source.id, "See [[Ideas]] again.");
    expect(await labels(source.id)).toEqual([["Ideas", ideas.id]]);
    await syncLinks(provider, source.id, "no links now");
    expect(await labels(source.id)).toEqual([]);
  });

  it("never touches links without a label, and never re-points a link", async () => {
    const source = await provider.createNote({ title: "Source" });
    const first = await provider.createNote({ title: "Target" });
    await provider.createLink({ sourceType: "note", sourceId: source.id, targetType: "task", targetId: "t1", label: null });
    await syncLinks(provider, source.id, "[[Target]]");
    await provider.updateNote(first.id, { title: "Renamed" });
    await provider.createNote({ title: "Target" });
    await syncLinks(provider, source.id, "[[Target]]");
    expect(await labels(source.id)).toEqual([
      [null, "t1"],
      ["Target", first.id],
    ]);
    await syncLinks(provider, source.id, "");
    expect(await labels(source.id)).toEqual([[null, "t1"]]);
  });

  it("drops storage failures", async () => {
    const source = await provider.createNote({ title: "Source" });
    vi.spyOn(provider, "getLinks").mockRejectedValue(new Error("disk gone"));
    await expect(syncLinks(provider, source.id, "[[x]]")).resolves.toBeUndefined();
  });
});

describe("template record", () => {
  it("describes its source note and files itself as custom", () => {
    expect(templateFromNote("Weekly", "", "body")).toEqual({
      name: "Weekly",
      description: 'Created from "Untitled"',
      content: "body",
      category: "custom",
      tagNames: [],
      builtIn: false,
      sortOrder: 100,
    });
  });
});

describe("word count by change", () => {
  // Random edits from a seed, checked against a full recount of a plain string.
  function random(seed: number) {
    return () => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return seed / 0x7fffffff;
    };
  }
  const PIECES = ["a", "word ", " ", "\n", "two words", "\t", "x\ny", "  \n  ", "é"];

  it.each([1, 2, 3, 42, 2024])("matches a full recount for seed %i", (seed) => {
    const rand = random(seed);
    let state = EditorState.create({ doc: "start here\n" });
    let count = countWords(state.doc.toString());
    for (let step = 0; step < 300; step++) {
      const len = state.doc.length;
      const changes = [];
      let at = 0;
      // One to three non-overlapping changes per transaction, as a multi-cursor edit makes.
      for (let k = 0, n = 1 + Math.floor(rand() * 3); k < n && at <= len; k++) {
        const from = at + Math.floor(rand() * (len - at + 1) * 0.5);
        const to = Math.min(len, from + Math.floor(rand() * 4));
        changes.push({ from, to, insert: rand() < 0.3 ? "" : PIECES[Math.floor(rand() * PIECES.length)] });
        at = to + 1;
      }
      const tr = state.update({ changes });
      count += wordCountDelta({ changes: tr.changes, startState: state, state: tr.state });
      state = tr.state;
      expect(count, `step ${step}`).toBe(countWords(state.doc.toString()));
    }
  });
});
