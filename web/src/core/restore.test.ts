import { describe, expect, it } from "vitest";
import { freshProviderEachTest, PROVIDERS } from "./__fixtures__/providers";
import { backupToJSON, exportAllData } from "./backup";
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
// Every store's records in id order: a store lists them in an order of its own.
const everything = async (p: DataProvider) => {
  const file = await exportAllData(p);
  const byId = (a: { id: string }, b: { id: string }) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);
  return Object.fromEntries(Object.entries(file.stores).map(([name, records]) => [name, [...(records as { id: string }[])].sort(byId)]));
};
const added = (counts: Awaited<ReturnType<typeof restoreFromText>>) => RESTORABLE_STORES.map((s) => counts[s].added);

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
    expect(second.notes.present).toBe(1);
    expect(await everything(target)).toEqual(await everything(source));
  });

  it("leaves records with the same id untouched and maps a tag onto the existing one of that name, ignoring case", async () => {
    const source = await sourceStore();
    const [sourceNote] = await source.getNotes();
    const sourcePersonal = (await source.getTags()).find((t) => t.name === "Personal")!;
    // The user's own store: the same note, edited since, and their own "personal" tag.
    const mine = { ...sourceNote, title: "Edited since", tagIds: [] };
    await target.addMissing({ notes: [mine] });
    const personal = await target.createTag("personal", "#ff0000", true);

    const counts = await restoreFromText(target, await backupText(source));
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
    expect(describeRestore(counts)).toBe("Added 1 task, 1 tag, 1 folder, 1 link, 3 templates, 1 event. Already there: 1 note, 1 tag.");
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
