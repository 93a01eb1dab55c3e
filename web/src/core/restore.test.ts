import { describe, expect, it } from "vitest";
import { freshProviderEachTest, PROVIDERS } from "./__fixtures__/providers";
import { backupToJSON, exportAllData } from "./backup";
import { checkIntegrity } from "./integrity";
import { toDateKey } from "./ids";
import { MemoryProvider } from "./memory-provider";
import { RESTORABLE_STORES, type DataProvider } from "./provider";
import {
  BackupFileError,
  describeRestore,
  MAX_RECORD_DEPTH,
  NOT_A_BACKUP,
  restoreFromText,
  unsupportedFormatMessage,
} from "./restore";

const NOW = new Date("2025-04-01T10:00:00.000Z");
const MB = 1024 * 1024;
/** Only a guard against a hang: big inputs are slow on a loaded machine, never a measure of speed. */
const HANG_GUARD_MS = 120_000;

/** Reproducible bytes that are not text (a small linear congruential generator). */
function binaryBytes(length: number): Uint8Array {
  const bytes = new Uint8Array(length);
  let x = 12345;
  for (let i = 0; i < length; i++) bytes[i] = (x = (x * 1103515245 + 12345) >>> 0) >>> 24;
  return bytes;
}

/** A store with one record of every kind a backup carries; the tag "Personal" is on the note, task and event. */
async function sourceStore(): Promise<DataProvider> {
  const p = new MemoryProvider();
  await p.init();
  const personal = await p.createTag("Personal", "#228be6");
  const work = await p.createTag("work");
  const folder = await p.createFolder("Projects");
  const note = await p.createNote({ title: "Plan", content: "one two", folderId: folder.id, tagIds: [personal.id, work.id] });
  const task = await p.createTask({ title: "Ship", dueDate: new Date("2025-04-03T09:17:00.000Z"), tagIds: [personal.id] });
  await p.updateTask(task.id, { completed: true });
  await p.createLink({ sourceType: "note", sourceId: note.id, targetType: "task", targetId: task.id, label: null });
  await p.createNoteTemplate({ name: "Mine", description: "", content: "# {{title}}", category: "custom", tagNames: [], builtIn: false, sortOrder: 0 });
  await p.createTaskTemplate({ name: "Steps", description: "", tasks: [], builtIn: false, sortOrder: 0 });
  await p.createWorkflowTemplate({
    name: "Flow",
    description: "",
    noteTemplate: { name: "N", description: "", content: "", category: "note", tagNames: [] },
    taskTemplate: { name: "T", description: "", tasks: [] },
    builtIn: false,
    sortOrder: 0,
  });
  await p.createEvent({ title: "Call", startTime: new Date("2025-04-02T09:00:00.000Z"), endTime: new Date("2025-04-02T10:00:00.000Z"), tagIds: [personal.id] });
  return p;
}

const backupText = async (p: DataProvider) => backupToJSON(await exportAllData(p));
/** The integrity check's problems with the store. */
const problems = async (p: DataProvider) => (await checkIntegrity(p)).problems;
// Every store's records in id order: a store lists them in an order of its own.
const everything = async (p: DataProvider) => {
  const file = await exportAllData(p);
  const byId = (a: { id: string }, b: { id: string }) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);
  return Object.fromEntries(Object.entries(file.stores).map(([name, records]) => [name, [...(records as { id: string }[])].sort(byId)]));
};
const added = (report: Awaited<ReturnType<typeof restoreFromText>>) => RESTORABLE_STORES.map((s) => report.counts[s].added);

describe.each(PROVIDERS)("restoring a backup into $name", ({ make }) => {
  let target: DataProvider;
  freshProviderEachTest(make, NOW, (made) => (target = made));

  it("gives back every record of an empty store, dates as dates, and a second run adds nothing", async () => {
    const source = await sourceStore();
    const text = await backupText(source);

    const first = await restoreFromText(target, text);
    expect(added(first)).toEqual([2, 1, 1, 1, 1, 1, 1, 1, 1]);
    expect(await everything(target)).toEqual(await everything(source));
    const [task] = await target.getTasks();
    expect(task.dueDate).toBeInstanceOf(Date);
    expect(task.completedAt).toBeInstanceOf(Date);
    expect((await target.getEvents())[0].startTime).toEqual(new Date("2025-04-02T09:00:00.000Z"));

    const second = await restoreFromText(target, text);
    expect(added(second)).toEqual([0, 0, 0, 0, 0, 0, 0, 0, 0]);
    expect(second.counts.notes.present).toBe(1);
    expect(await problems(target)).toEqual([]);
    expect(await everything(target)).toEqual(await everything(source));
  });

  it("leaves records with the same id untouched and maps a tag onto the existing one of that name, ignoring case", async () => {
    const source = await sourceStore();
    const [sourceNote] = await source.getNotes();
    const sourcePersonal = (await source.getTags()).find((t) => t.name === "Personal")!;
    // The user's own store: the same note, its tags taken off since, and their own "personal" tag.
    const mine = { ...sourceNote, tagIds: [] };
    await target.addMissing({ notes: [mine] });
    const personal = await target.createTag("personal", "#ff0000", true);

    const report = await restoreFromText(target, await backupText(source));
    const counts = report.counts;
    expect([counts.notes, counts.tags]).toEqual([
      { added: 0, present: 1 },
      { added: 1, present: 1 },
    ]);
    expect(await target.getNote(sourceNote.id)).toEqual(mine);
    const tags = await target.getTags();
    expect(tags.map((t) => t.name).sort()).toEqual(["personal", "work"]);
    expect(tags.find((t) => t.name === "personal")).toEqual(personal);
    expect(tags.some((t) => t.id === sourcePersonal.id)).toBe(false);
    expect((await target.getTasks())[0].tagIds).toEqual([personal.id]);
    expect((await target.getEvents())[0].tagIds).toEqual([personal.id]);
    expect(describeRestore(report)).toBe("Added 1 task, 1 tag, 1 folder, 1 link, 3 templates, 1 event. Already there: 1 note, 1 tag.");
    expect(await problems(target)).toEqual([]);
  });

  it("restores a backup written at schema version 5 into the pinned group, the open and completed tasks and the calendar's counts", async () => {
    const source = await sourceStore();
    const [note] = await source.getNotes();
    await source.updateNote(note.id, { pinned: true });
    const open = await source.createTask({ title: "Undated" });
    const text = (await backupText(source)).replace(/"schemaVersion": \d+/, '"schemaVersion": 5');
    expect(text).toContain('"schemaVersion": 5');

    await restoreFromText(target, text);
    expect(await everything(target)).toEqual(await everything(source));
    expect((await target.getPinnedNotes()).map((n) => n.id)).toEqual([note.id]);
    expect((await target.getOpenTasksWithoutDueDate()).map((t) => t.id)).toEqual([open.id]);
    expect((await target.getFirstTasks({ order: "completed", keep: () => true, limit: 5 })).tasks.map((t) => t.title)).toEqual(["Ship"]);
    const day = toDateKey(note.createdAt);
    expect(await target.countNotesOnDays(day, day)).toEqual(new Map([[day, 1]]));
  });

  it("restores a 50 MB backup whole", { timeout: HANG_GUARD_MS }, async () => {
    const text = (await backupText(await sourceStore())).replace('"content": "one two"', `"content": "${"word ".repeat(10 * MB)}"`);
    expect(text.length).toBeGreaterThan(50 * MB);
    await restoreFromText(target, text);
    const notes = await target.getNotes();
    expect(notes.map((n) => n.content.length)).toEqual([50 * MB]);
  });

  it.each<[string, (text: string) => string, string]>([
    ["text that is not JSON", () => "quillmoor", `${NOT_A_BACKUP} It is not JSON text.`],
    ["JSON that is not a backup", () => '{"title":"x"}', NOT_A_BACKUP],
    ["a list", () => "[]", NOT_A_BACKUP],
    ["another format version", (t) => t.replace('"formatVersion": 1', '"formatVersion": 2'), unsupportedFormatMessage(2)],
    ["a backup missing a list", (t) => t.replace('"events": [', '"evts": ['), `${NOT_A_BACKUP} Its "events" list is missing.`],
    ["a record without an id", (t) => t.replace(/"id": "[0-9a-f]+",\n\s*"title": "Call"/, '"title": "Call"'), `${NOT_A_BACKUP} events[0] has no id.`],
    ["a date that is not one", (t) => t.replace('"startTime": "2025-04-02T09:00:00.000Z"', '"startTime": "soon"'), `${NOT_A_BACKUP} events[0].startTime is not a date: "soon"`],
    ["a tag name that is not text", (t) => t.replace('"name": "work"', '"name": 7'), `${NOT_A_BACKUP} tags[1].name is not text.`],
    ["a backup cut off half-way", (t) => t.slice(0, t.length / 2), `${NOT_A_BACKUP} It is not JSON text.`],
    ["binary bytes", () => new TextDecoder().decode(binaryBytes(4096)), `${NOT_A_BACKUP} It is not JSON text.`],
    ["50 MB of text that is not JSON", () => "{".padEnd(50 * MB, "a"), `${NOT_A_BACKUP} It is not JSON text.`],
    ["50 MB of JSON that is not a backup", () => JSON.stringify({ stores: "x".repeat(50 * MB) }), NOT_A_BACKUP],
    // A note the database could not copy: refused with its place before anything is written.
    [
      "a note nested 100,000 levels deep",
      (t) => t.replace('"title": "Plan"', `"title": "Plan", "extra": ${"[".repeat(100_000)}${"]".repeat(100_000)}`),
      `${NOT_A_BACKUP} notes[0] nests more than ${MAX_RECORD_DEPTH} levels deep.`,
    ],
  ])("refuses %s and writes nothing", { timeout: HANG_GUARD_MS }, async (_name, spoil, message) => {
    const text = spoil(await backupText(await sourceStore()));
    const before = await everything(target);
    const refusal = await restoreFromText(target, text).catch((e: unknown) => e);
    expect(refusal).toBeInstanceOf(BackupFileError);
    expect((refusal as Error).message).toBe(message);
    expect(await everything(target)).toEqual(before);
  });
});

/** The backup file of `text` changed by `edit` (given the parsed file, stores included). */
function edited(text: string, edit: (file: { exportedAt: string; stores: Record<string, Record<string, unknown>[]> }) => void): string {
  const file = JSON.parse(text) as { exportedAt: string; stores: Record<string, Record<string, unknown>[]> };
  edit(file);
  return JSON.stringify(file);
}

// Late on 31 March in UTC: 1 April in Berlin, where the tests run first, and 31 March west of it.
const EXPORTED_AT = "2025-03-31T23:30:00.000Z";
const BACKUP_DAY = toDateKey(new Date(EXPORTED_AT));

describe.each(PROVIDERS)("a restore into $name of records the store holds otherwise", ({ make }) => {
  let target: DataProvider;
  freshProviderEachTest(make, NOW, (made) => (target = made));

  /** The source's backup restored into a store that already holds the source, then changed by `change`. */
  async function restoreOverChanged(change: (store: DataProvider) => Promise<unknown>, spoil: (text: string) => string = (t) => t) {
    const source = await sourceStore();
    const text = spoil(edited(await backupText(source), (f) => (f.exportedAt = EXPORTED_AT)));
    await restoreFromText(target, text);
    await change(target);
    const before = await everything(target);
    const report = await restoreFromText(target, text);
    return { text, before, report };
  }

  it.each<[string, (p: DataProvider, id: string) => Promise<unknown>]>([
    ["its text was edited since", (p, id) => p.updateNote(id, { content: "one two three" })],
    ["its title was changed since", (p, id) => p.updateNote(id, { title: "Plan B" })],
    ["it was emptied", (p, id) => p.updateNote(id, { title: "", content: "" })],
  ])("keeps a note whose %s and adds the backup's as a dated copy in the same folder with the same tags", async (_what, change) => {
    let noteId = "";
    const { text, before, report } = await restoreOverChanged(async (p) => {
      noteId = (await p.getNotes())[0].id;
      await change(p, noteId);
    });
    const [backupNote] = (JSON.parse(text) as { stores: { notes: { title: string; content: string; folderId: string; tagIds: string[] }[] } }).stores.notes;
    const title = `Plan (from backup ${BACKUP_DAY})`;
    expect(report.copies.map((c) => c.title)).toEqual([title]);
    const after = await everything(target);
    expect(after.notes.find((n) => n.id === noteId)).toEqual(before.notes.find((n) => n.id === noteId));
    const copy = (await target.getNotes()).find((n) => n.id === report.copies[0].id)!;
    expect(copy).toMatchObject({ title, content: backupNote.content, folderId: backupNote.folderId, dailyDate: null });
    expect(copy.tagIds.sort()).toEqual([...backupNote.tagIds].sort());
    expect(report.counts.notes).toEqual({ added: 0, present: 0 });
    expect(describeRestore(report)).toBe(
      `1 note here differs from the backup's: both are kept, the backup's as “${title}”. Nothing else was added. Already there: 1 task, 2 tags, 1 folder, 1 link, 3 templates, 1 event.`,
    );
    expect(await problems(target)).toEqual([]);

    // The same file again keeps the one copy, which the user may have changed in the meantime.
    await target.updateNote(copy.id, { content: "my own words" });
    const again = await restoreFromText(target, text);
    expect(again.copies).toEqual([]);
    expect((await target.getNotes()).filter((n) => n.title === title).map((n) => n.content)).toEqual(["my own words"]);
    expect(await problems(target)).toEqual([]);
  });

  it("takes a note that differs only in its tags, folder or pin as already there", async () => {
    const { before, report } = await restoreOverChanged(async (p) => {
      const [note] = await p.getNotes();
      await p.updateNote(note.id, { tagIds: [], folderId: null, pinned: true });
    });
    expect([report.counts.notes, report.copies]).toEqual([{ added: 0, present: 1 }, []]);
    expect(await everything(target)).toEqual(before);
  });

  it.each<[string, (p: DataProvider) => Promise<unknown>, string]>([
    ["task", async (p) => p.updateTask((await p.getTasks())[0].id, { title: "Ship it now", completed: false }), "1 task"],
    ["tag", async (p) => p.updateTag((await p.getTags()).find((t) => t.name === "work")!.id, { name: "job" }), "2 tags"],
    ["folder", async (p) => p.updateFolder((await p.getFolders())[0].id, { name: "Archive" }), "1 folder"],
    ["event", async (p) => p.updateEvent((await p.getEvents())[0].id, { title: "Call moved" }), "1 event"],
    ["template", async (p) => p.updateNoteTemplate((await p.getNoteTemplates())[0].id, { content: "changed" }), "3 templates"],
  ])("keeps the stored %s of an id the backup holds otherwise, counts it and makes no copy", async (_kind, change, counted) => {
    const { before, report } = await restoreOverChanged(change);
    expect(report.copies).toEqual([]);
    expect(await everything(target)).toEqual(before);
    expect(describeRestore(report)).toContain(counted);
    expect(describeRestore(report)).toMatch(/^Added nothing\. Already there: 1 note, /);
    expect(await problems(target)).toEqual([]);
  });

  it.each<[string, { day: string; title: string; content: string }, boolean]>([
    ["another entry of the same day", { day: "2025-03-30", title: "Mine", content: "written here" }, true],
    ["the same entry under another id", { day: "2025-03-30", title: "Sunday", content: "written there" }, false],
  ])("keeps one journal entry a day: a backup's entry for a day that has %s", async (_what, mine, copied) => {
    const source = await sourceStore();
    await source.createNote({ title: "Sunday", content: "written there", dailyDate: "2025-03-30" });
    const own = await target.createNote({ title: mine.title, content: mine.content, dailyDate: mine.day });
    const report = await restoreFromText(target, edited(await backupText(source), (f) => (f.exportedAt = EXPORTED_AT)));
    const journal = (await target.getNotes()).filter((n) => n.dailyDate);
    expect(journal).toEqual([own]);
    expect(report.copies.map((c) => c.title)).toEqual(copied ? [`Sunday (from backup ${BACKUP_DAY})`] : []);
    expect(report.counts.notes).toEqual({ added: 1, present: copied ? 0 : 1 });
    expect(await problems(target)).toEqual([]);
  });
});

describe.each(PROVIDERS)("a restore into $name of records that point at missing ones", ({ make }) => {
  let target: DataProvider;
  freshProviderEachTest(make, NOW, (made) => (target = made));

  type Stores = Record<string, Record<string, unknown>[]>;
  const byTitle = (stores: Stores, store: string, title: string) => stores[store].find((r) => r.title === title || r.name === title)!;
  const drop = (stores: Stores, store: string, id: unknown) => (stores[store] = stores[store].filter((r) => r.id !== id));

  it.each<[string, (s: Stores) => void, (p: DataProvider) => Promise<unknown>, unknown, string]>([
    [
      "a note's tag and folder that are not in the file",
      (s) => {
        drop(s, "tags", byTitle(s, "tags", "work").id);
        drop(s, "folders", byTitle(s, "folders", "Projects").id);
      },
      async (p) => (await p.getNotes()).map((n) => [n.title, n.tagIds.length, n.folderId]),
      [["Plan", 1, null]],
      "Left out 2 tags, folders or parent tasks",
    ],
    [
      "a subtask's parent and an event's tag",
      (s) => {
        const parent = byTitle(s, "tasks", "Ship");
        s.tasks.push({ ...parent, id: "0a0a0a0a0a0a0a0a0a0a0", title: "Pack", parentId: "0b0b0b0b0b0b0b0b0b0b0" });
        byTitle(s, "events", "Call").tagIds = ["0c0c0c0c0c0c0c0c0c0c0"];
      },
      async (p) => [(await p.getTasks()).map((t) => [t.title, t.parentId]).sort(), (await p.getEvents()).map((e) => e.tagIds)],
      [
        [
          ["Pack", null],
          ["Ship", null],
        ],
        [[]],
      ],
      "Left out 2 tags, folders or parent tasks",
    ],
    [
      "a folder's parent",
      (s) => {
        byTitle(s, "folders", "Projects").parentId = "0d0d0d0d0d0d0d0d0d0d0";
      },
      async (p) => (await p.getFolders()).map((f) => [f.name, f.parentId]),
      [["Projects", null]],
      "Left out 1 tag, folder or parent task",
    ],
    [
      "a link to a task that is not in the file",
      (s) => drop(s, "tasks", byTitle(s, "tasks", "Ship").id),
      async (p) => (await p.getLinks("note", (await p.getNotes())[0].id)).length,
      0,
      "Left out 1 link",
    ],
    [
      "a link from a note that is not in the file",
      (s) => drop(s, "notes", byTitle(s, "notes", "Plan").id),
      async (p) => (await p.getTasks()).length,
      1,
      "Left out 1 link",
    ],
  ])("leaves out %s, and the store passes the integrity check", async (_what, spoil, read, kept, said) => {
    const text = edited(await backupText(await sourceStore()), (f) => spoil(f.stores));
    const report = await restoreFromText(target, text);
    expect(await problems(target)).toEqual([]);
    expect(describeRestore(report)).toContain(said);
    expect(await read(target)).toEqual(kept);
  });

  it("keeps references to records the store holds though the file does not", async () => {
    const source = await sourceStore();
    const text = await backupText(source);
    await restoreFromText(target, text);
    const [note] = await target.getNotes();
    const tag = await target.createTag("later");
    const folder = await target.createFolder("Later");
    const laterNote = await target.createNote({ title: "Later" });
    const file = edited(text, (f) => {
      const n = f.stores.notes[0];
      f.stores.notes = [{ ...n, id: "0e0e0e0e0e0e0e0e0e0e0", title: "New", tagIds: [tag.id], folderId: folder.id }];
      f.stores.links = [{ ...f.stores.links[0], id: "0f0f0f0f0f0f0f0f0f0f0", sourceType: "note", sourceId: "0e0e0e0e0e0e0e0e0e0e0", targetType: "note", targetId: laterNote.id }];
    });
    const report = await restoreFromText(target, file);
    expect([report.linksLeftOut, report.referencesLeftOut]).toEqual([0, 0]);
    expect(await target.getNote("0e0e0e0e0e0e0e0e0e0e0")).toMatchObject({ tagIds: [tag.id], folderId: folder.id });
    expect((await target.getLinks("note", "0e0e0e0e0e0e0e0e0e0e0")).map((l) => l.targetId)).toEqual([laterNote.id]);
    expect(note.title).toBe("Plan");
    expect(await problems(target)).toEqual([]);
  });

  it.each<[string, string, unknown, string]>([
    ["a short id", "notes", "n1", `note 1 “Plan” of this backup has the id "n1"`],
    ["an id in capitals", "tasks", "ABCDEF0123456789ABCDE", `task 1 “Ship” of this backup has the id "ABCDEF0123456789ABCDE"`],
    ["an id one character too long", "tags", "0123456789abcdef012345", `tag 2 “work” of this backup has the id "0123456789abcdef012345"`],
    ["an id with a path in it", "folders", "../0123456789abcdef012", `folder 1 “Projects” of this backup has the id "../0123456789abcdef012"`],
    ["a number for an id", "events", 12345, "no id"],
  ])("refuses a file with %s, names the record and writes nothing", async (_what, store, id, named) => {
    const text = edited(await backupText(await sourceStore()), (f) => {
      const records = f.stores[store];
      records[store === "tags" ? records.findIndex((r) => r.name === "work") : 0].id = id;
    });
    const before = await everything(target);
    const refusal = await restoreFromText(target, text).catch((e: unknown) => e);
    expect(refusal).toBeInstanceOf(BackupFileError);
    expect((refusal as Error).message).toContain(named);
    if (typeof id === "string") expect((refusal as Error).message).toMatch(/^Nothing was restored: /);
    expect(await everything(target)).toEqual(before);
  });
});
