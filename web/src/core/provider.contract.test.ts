import { afterEach, describe, expect, it, vi } from "vitest";
import { seededRandom } from "../test-kit/seeded-random";
import { freshProviderEachTest, PROVIDERS } from "./__fixtures__/providers";
import { localDays, notesOnDays } from "./calendar-reads";
import { NotFoundError, StaleNoteError, type DataProvider, type RestorableBatch } from "./provider";
import type { FirstTasksQuery, Note, NoteFilter, Task, TaskFilter, TaskInput } from "./records";

const T0 = new Date("2025-03-10T12:00:00.000Z");
const at = (minutes: number) => new Date(T0.getTime() + minutes * 60_000);

describe.each(PROVIDERS)("$name", ({ make, storageOrder }) => {
  let p: DataProvider;
  freshProviderEachTest(make, T0, (made) => (p = made));

  describe("hasNotesOrTasks", () => {
    it("is false when empty or with only notes in the Trash, true with a live note or any task", async () => {
      expect(await p.hasNotesOrTasks()).toBe(false);
      const trashed = await p.createNote({ title: "gone" });
      await p.updateNote(trashed.id, { archived: true });
      expect(await p.hasNotesOrTasks()).toBe(false);
      const kept = await p.createNote({ title: "kept" });
      expect(await p.hasNotesOrTasks()).toBe(true);
      await p.deleteNote(kept.id);
      expect(await p.hasNotesOrTasks()).toBe(false);
      await p.createTask({ title: "t" });
      expect(await p.hasNotesOrTasks()).toBe(true);
    });
  });

  describe("getFirstTasks", () => {
    const open = (t: Task) => !t.completed;
    const day = (d: number) => new Date(Date.UTC(2025, 2, d));
    async function seed() {
      const made: Record<string, Task> = {};
      const add = async (title: string, input: Partial<TaskInput> = {}, completed = false) => {
        made[title] = await p.createTask({ title, ...input });
        if (completed) await p.updateTask(made[title].id, { completed: true });
      };
      await add("a");
      await add("b", {}, true);
      await add("c", { dueDate: day(12) });
      await add("d", { dueDate: day(11) });
      await add("e", { dueDate: day(12) });
      await add("f", { dueDate: day(1) });
      await add("g", { dueDate: day(20) }, true);
      await add("h");
      // Moved to the end of the list: after e among the tasks due on the 12th.
      await p.updateTask(made.c.id, { sortOrder: 100 });
    }

    it.each<[string, FirstTasksQuery, string[], boolean]>([
      ["in list order, kept ones only", { order: "sortOrder", keep: (t) => open(t) && !t.dueDate, limit: 10 }, ["a", "h"], true],
      ["at most the limit", { order: "sortOrder", keep: open, limit: 3 }, ["a", "d", "e"], false],
      ["exactly as many as there are", { order: "sortOrder", keep: open, limit: 6 }, ["a", "d", "e", "f", "h", "c"], true],
      ["none kept", { order: "sortOrder", keep: () => false, limit: 5 }, [], true],
      ["by due date from a day, equal dates in list order", { order: "dueDate", dueFrom: day(11), keep: open, limit: 10 }, ["d", "e", "c"], true],
      ["by due date, at most the limit", { order: "dueDate", dueFrom: day(11), keep: () => true, limit: 2 }, ["d", "e"], false],
      ["by due date, the start day inclusive and completed ones kept when asked", { order: "dueDate", dueFrom: day(12), keep: () => true, limit: 10 }, ["e", "c", "g"], true],
    ])("%s", async (_name, query, titles, complete) => {
      await seed();
      const first = await p.getFirstTasks(query);
      expect(first.tasks.map((t) => t.title)).toEqual(titles);
      expect(first.complete).toBe(complete);
      if (first.tasks[0]) expect(first.tasks[0].createdAt).toBeInstanceOf(Date);
    });

    it("hands out copies, and reads a write just made", async () => {
      await seed();
      const [a] = (await p.getFirstTasks({ order: "sortOrder", keep: () => true, limit: 1 })).tasks;
      a.title = "changed here";
      await p.updateTask(a.id, { completed: true });
      const [next] = (await p.getFirstTasks({ order: "sortOrder", keep: open, limit: 1 })).tasks;
      expect(next.title).toBe("d");
      expect((await p.getTask(a.id))!.title).toBe("a");
    });
  });

  describe("first screens through the index keys, against the whole reads they stand in for", () => {
    const DAY_MS = 86_400_000;
    const now = T0.getTime();
    /** A store built by random creates and edits at few distinct times, so that ties fall on every edge. */
    async function seedStore(seed: number) {
      const random = seededRandom(seed);
      const pick = <T,>(items: readonly T[]) => items[Math.floor(random() * items.length)];
      const notes: Note[] = [];
      const tasks: Task[] = [];
      for (let i = 0; i < 160; i++) {
        vi.setSystemTime(now + Math.floor(random() * 6) * 60_000);
        const roll = random();
        if (roll < 0.3) notes.push(await p.createNote({ title: `n${i}`, tagIds: i % 3 === 0 ? ["tag-a"] : [] }));
        else if (roll < 0.6) {
          const due = pick([null, null, now - 3 * DAY_MS, now, now + DAY_MS, now + 2 * DAY_MS, now + 9 * DAY_MS]);
          tasks.push(await p.createTask({ title: `t${i}`, ...(due === null ? {} : { dueDate: new Date(due) }) }));
        } else if (roll < 0.8 && notes.length > 0) {
          const note = pick(notes);
          await p.updateNote(note.id, pick([{ archived: true }, { archived: false }, { pinned: true }, { pinned: false }, { title: `${note.title}+` }]));
        } else if (tasks.length > 0) {
          const task = pick(tasks);
          const dueDate = pick([null, new Date(now + DAY_MS), new Date(now - DAY_MS)]);
          await p.updateTask(task.id, pick<Partial<Task>>([{ completed: true }, { completed: true }, { completed: false }, { dueDate }, { sortOrder: Math.floor(random() * 5) }]));
        }
        if (random() < 0.03 && notes.length > 0) await p.deleteNote(notes.splice(Math.floor(random() * notes.length), 1)[0].id);
      }
      vi.setSystemTime(T0);
    }
    const ids = (records: readonly { id: string }[]) => records.map((r) => r.id);
    const tomorrow = new Date(now + DAY_MS - (now % DAY_MS));
    const tabQueries = (limit: number): [string, FirstTasksQuery, (all: Task[]) => Task[]][] => {
      const inbox = (t: Task) => !t.completed && !t.dueDate;
      const today = (t: Task) => !t.completed && !!t.dueDate && t.dueDate.getTime() < tomorrow.getTime();
      const upcoming = (t: Task) => !t.completed && !!t.dueDate && t.dueDate.getTime() >= tomorrow.getTime();
      const done = (t: Task) => t.completed;
      const completion = (t: Task) => (t.completedAt ?? t.updatedAt).getTime();
      return [
        ["inbox", { order: "sortOrder", within: { undated: true }, keep: inbox, limit }, (all) => all.filter(inbox)],
        // A screen that keeps only some of its index's records: a short read may not hold enough.
        ["inbox, every third", { order: "sortOrder", within: { undated: true }, keep: (t) => inbox(t) && Number(t.title.slice(1)) % 3 === 0, limit }, (all) => all.filter((t) => inbox(t) && Number(t.title.slice(1)) % 3 === 0)],
        ["upcoming, every other", { order: "dueDate", dueFrom: tomorrow, within: "open", keep: (t) => upcoming(t) && Number(t.title.slice(1)) % 2 === 0, limit }, (all) => all.filter((t) => upcoming(t) && Number(t.title.slice(1)) % 2 === 0).sort((a, b) => a.dueDate!.getTime() - b.dueDate!.getTime())],
        ["today", { order: "sortOrder", within: { dueBefore: tomorrow }, keep: today, limit }, (all) => all.filter(today)],
        ["upcoming", { order: "dueDate", dueFrom: tomorrow, within: "open", keep: upcoming, limit }, (all) => all.filter(upcoming).sort((a, b) => a.dueDate!.getTime() - b.dueDate!.getTime())],
        ["completed", { order: "completed", keep: done, limit }, (all) => all.filter(done).sort((a, b) => completion(b) - completion(a))],
      ];
    };

    it.each([1, 2, 3])("give the same rows as the whole lists (seed %i)", async (seed) => {
      await seedStore(seed);
      // Every first read before any whole read, which would fill a mirror that answers them instead.
      const trash = { all: await p.getArchivedNotes(), first: await p.getArchivedNotes(3) };
      const tagged = { all: await p.getTaggedNotes(), first: await p.getTaggedNotes(3) };
      const pinned = await p.getPinnedNotes();
      const recent = await p.getRecentNotes(30);
      const undated = await p.getOpenTasksWithoutDueDate();
      const dueBy = await p.getTasks({ completed: false, dueBy: new Date(now + DAY_MS) });
      const counts = { undated: await p.countOpenTasks({ undated: true }), dueBy: await p.countOpenTasks({ dueBefore: new Date(now + DAY_MS + 1) }) };
      const firsts = [];
      for (const limit of [1, 2, 4, 7, 1000]) for (const [tab, query, whole] of tabQueries(limit)) firsts.push({ tab, limit, whole, first: await p.getFirstTasks(query) });

      // The whole reads: every note in storage order (search gives them all, the Trash included), every task.
      const allNotes = (await Promise.all((await p.search("")).filter((h) => h.type === "note").map((h) => p.getNote(h.id)))) as Note[];
      const newest = (keep: (n: Note) => boolean) => allNotes.filter(keep).sort((a, b) => b.updatedAt.getTime() - a.updatedAt.getTime());
      const list = await p.getNotes();
      const allTasks = await p.getTasks();

      expect(ids(trash.all)).toEqual(ids(newest((n) => n.archived)));
      expect(ids(trash.first)).toEqual(ids(trash.all).slice(0, 3));
      expect(trash.all.length).toBeGreaterThan(3);
      expect(ids(tagged.all)).toEqual(ids(list.filter((n) => n.tagIds.length > 0)));
      expect(ids(tagged.first)).toEqual(ids(tagged.all).slice(0, 3));
      expect(tagged.all.length).toBeGreaterThan(3);
      expect(ids(pinned)).toEqual(ids(list.filter((n) => n.pinned)));
      expect(pinned.length).toBeGreaterThan(0);
      const pinnedFirst = [...list.filter((n) => n.pinned), ...list.filter((n) => !n.pinned)];
      const screen = [...pinned, ...recent.filter((n) => !n.pinned)];
      expect(ids(screen)).toEqual(ids(pinnedFirst).slice(0, screen.length));
      expect(ids(undated)).toEqual(ids(allTasks.filter((t) => !t.completed && !t.dueDate)));
      expect(ids(dueBy)).toEqual(ids(await p.getTasks({ completed: false, dueBy: new Date(now + DAY_MS) })));
      expect(dueBy.length).toBeGreaterThan(0);
      expect(counts).toEqual({ undated: undated.length, dueBy: dueBy.length });
      for (const { tab, limit, whole, first } of firsts) {
        const expected = ids(whole(allTasks));
        expect(ids(first.tasks), `${tab} ${limit}`).toEqual(expected.slice(0, ids(first.tasks).length));
        if (first.complete) expect(ids(first.tasks), `${tab} ${limit}`).toEqual(expected);
        if (limit === 1000) expect(first.complete, `${tab} ${limit}`).toBe(true);
        if (limit === 1 && expected.length > 0) expect(first.tasks.length, `${tab} ${limit}`).toBe(1);
        // Fewer tasks than any bounded read takes: every screen is as full as the whole list allows.
        expect(ids(first.tasks), `${tab} ${limit}`).toEqual(expected.slice(0, limit));
        expect(first.complete, `${tab} ${limit}`).toBe(expected.length <= limit);
      }
      for (const record of [...trash.all, ...tagged.all, ...pinned, ...undated, ...firsts.flatMap((f) => f.first.tasks)]) expect(record.updatedAt).toBeInstanceOf(Date);
    });

    it("follow each save: into and out of the Trash, pinning, completing and dating", async () => {
      const note = await p.createNote({ title: "n" });
      const task = await p.createTask({ title: "t" });
      const undatedIds = async () => ids(await p.getOpenTasksWithoutDueDate());
      const steps: [string, () => Promise<unknown>, { trash: string[]; pinned: string[]; tagged: string[]; undated: string[]; done: string[] }][] = [
        ["pinned", () => p.updateNote(note.id, { pinned: true }), { trash: [], pinned: [note.id], tagged: [], undated: [task.id], done: [] }],
        ["tagged", () => p.updateNote(note.id, { tagIds: ["tag-a"] }), { trash: [], pinned: [note.id], tagged: [note.id], undated: [task.id], done: [] }],
        ["pinned and in the Trash", () => p.updateNote(note.id, { archived: true }), { trash: [note.id], pinned: [], tagged: [], undated: [task.id], done: [] }],
        ["restored", () => p.updateNote(note.id, { archived: false }), { trash: [], pinned: [note.id], tagged: [note.id], undated: [task.id], done: [] }],
        ["untagged", () => p.updateNote(note.id, { tagIds: [] }), { trash: [], pinned: [note.id], tagged: [], undated: [task.id], done: [] }],
        ["completed", () => p.updateTask(task.id, { completed: true }), { trash: [], pinned: [note.id], tagged: [], undated: [], done: [task.id] }],
        ["reopened with a due date", () => p.updateTask(task.id, { completed: false, dueDate: T0 }), { trash: [], pinned: [note.id], tagged: [], undated: [], done: [] }],
        ["due date cleared", () => p.updateTask(task.id, { dueDate: null }), { trash: [], pinned: [note.id], tagged: [], undated: [task.id], done: [] }],
        ["deleted", () => Promise.all([p.deleteNote(note.id), p.deleteTask(task.id)]), { trash: [], pinned: [], tagged: [], undated: [], done: [] }],
      ];
      for (const [name, step, expected] of steps) {
        await step();
        const done = await p.getFirstTasks({ order: "completed", keep: () => true, limit: 5 });
        expect({ trash: ids(await p.getArchivedNotes()), pinned: ids(await p.getPinnedNotes()), tagged: ids(await p.getTaggedNotes()), undated: await undatedIds(), done: ids(done.tasks) }, name).toEqual(expected);
      }
    });
  });

  describe("getRecentNotes", () => {
    it("gives the newest notes outside the Trash, newest first, at most the limit", async () => {
      const made = [];
      for (let i = 0; i < 5; i++) {
        vi.setSystemTime(at(i));
        made.push(await p.createNote({ title: `n${i}` }));
      }
      vi.setSystemTime(at(10));
      await p.updateNote(made[1].id, { title: "n1 edited" });
      await p.updateNote(made[4].id, { archived: true });
      expect((await p.getRecentNotes(3)).map((n) => n.title)).toEqual(["n1 edited", "n3", "n2"]);
      expect((await p.getRecentNotes(10)).map((n) => n.title)).toEqual(["n1 edited", "n3", "n2", "n0"]);
      expect((await p.getRecentNotes(10))[0].updatedAt).toBeInstanceOf(Date);
    });

    it("orders notes of the same time as the whole list does", async () => {
      vi.setSystemTime(at(20));
      for (let i = 0; i < 6; i++) await p.createNote({ title: `tie ${i}` });
      // The short read first: once the whole list has been read, it answers from that.
      const recent = (await p.getRecentNotes(6)).map((n) => n.id);
      const whole = (await p.getNotes({ sortBy: "updated", sortOrder: "desc" })).map((n) => n.id);
      expect(recent).toEqual(whole.slice(0, 6));
    });
  });

  describe("notes", () => {
    it("creates a note with the defaults, in field order, and reads it back", async () => {
      const note = await p.createNote({ title: "Hello", content: "one two  three\n" });
      expect(Object.keys(note)).toEqual([
        "id", "title", "content", "format", "folderId", "tagIds", "pinned", "archived", "wordCount", "dailyDate", "createdAt", "updatedAt",
      ]);
      expect(note).toMatchObject({ title: "Hello", format: "markdown", folderId: null, tagIds: [], pinned: false, archived: false, wordCount: 3, dailyDate: null });
      expect(note.id).toMatch(/^[0-9a-f]{21}$/);
      expect(note.createdAt).toEqual(T0);
      expect(note.updatedAt).toEqual(T0);
      const read = await p.getNote(note.id);
      expect(read).toEqual(note);
      expect(read!.createdAt).toBeInstanceOf(Date);
      expect(await p.getNote("nope")).toBeNull();
    });

    it("creates many notes and links in one write, as the single writes build them", async () => {
      const made = await p.createNotes([{ title: "A", content: "one two", folderId: "f", tagIds: ["t"] }, { title: "B" }]);
      expect(made.map((n) => [n.title, n.wordCount, n.folderId, n.tagIds])).toEqual([["A", 2, "f", ["t"]], ["B", 0, null, []]]);
      expect(await p.getNote(made[0].id)).toEqual(made[0]);
      expect((await p.getNotes()).map((n) => n.id).sort()).toEqual(made.map((n) => n.id).sort());
      const links = await p.createLinks([{ sourceType: "note", sourceId: made[0].id, targetType: "note", targetId: made[1].id, label: "B" }]);
      expect(await p.getLinks("note", made[0].id)).toEqual(links);
      expect(await p.createNotes([])).toEqual([]);
    });

    it.each<[string, Record<string, unknown>, number]>([
      ["title only keeps the count", { title: "T" }, 4],
      ["empty content counts 0", { content: "" }, 0],
      ["only blanks and line breaks count 0", { content: "  \n\t \u00a0\u3000 " }, 0],
      ["unicode white space separates words", { content: "a\u2003b\u00a0c\ufeffd" }, 4],
      ["a wordCount in the patch is ignored", { wordCount: 99 }, 4],
      ["content wins over a patched wordCount", { content: "x y", wordCount: 99 }, 2],
    ])("updateNote: %s", async (_name, patch, words) => {
      const note = await p.createNote({ title: "N", content: "a b c d" });
      vi.setSystemTime(at(5));
      const updated = await p.updateNote(note.id, { ...patch, updatedAt: at(-100) });
      expect(updated.wordCount).toBe(words);
      expect(updated.updatedAt).toEqual(at(5));
      expect(updated.createdAt).toEqual(T0);
      expect(await p.getNote(note.id)).toEqual(updated);
    });

    describe("a save based on a version", () => {
      it("is written when the version is the stored one, and refused untouched once another save came between", async () => {
        const v1 = await p.createNote({ title: "N", content: "one" });
        // Same clock reading as the creation: the versions must still differ.
        const v2 = await p.updateNote(v1.id, { content: "two" }, { basedOn: v1.updatedAt });
        expect(v2.updatedAt.getTime()).toBeGreaterThan(v1.updatedAt.getTime());
        const stale = p.updateNote(v1.id, { content: "stale" }, { basedOn: v1.updatedAt });
        await expect(stale).rejects.toBeInstanceOf(StaleNoteError);
        const error = (await stale.catch((e: unknown) => e)) as StaleNoteError;
        expect(error.stored).toEqual(v2);
        expect(await p.getNote(v1.id)).toEqual(v2);
        expect(await p.updateNote(v1.id, { content: "three" }, { basedOn: v2.updatedAt })).toMatchObject({ content: "three", wordCount: 1 });
      });

      it("of two saves started from one version, only the first is written", async () => {
        const v1 = await p.createNote({ title: "N", content: "base" });
        const results = await Promise.allSettled(["a", "b"].map((content) => p.updateNote(v1.id, { content }, { basedOn: v1.updatedAt })));
        expect(results.map((r) => r.status)).toEqual(["fulfilled", "rejected"]);
        expect((await p.getNote(v1.id))!.content).toBe("a");
      });

      it("is refused for a missing note as not found", async () => {
        await expect(p.updateNote("abc", { content: "x" }, { basedOn: T0 })).rejects.toBeInstanceOf(NotFoundError);
      });
    });

    it("updateNote never changes the id and ignores fields carried as undefined", async () => {
      const note = await p.createNote({ title: "Keep", content: "body" });
      const updated = await p.updateNote(note.id, { id: "other", title: undefined, pinned: true } as never);
      expect(updated.id).toBe(note.id);
      expect(updated.title).toBe("Keep");
      expect(updated.pinned).toBe(true);
      expect(await p.getNote("other")).toBeNull();
    });

    it("reaches notes in the Trash through getNote, updateNote and getDailyNote but not getNotes", async () => {
      const daily = await p.createNote({ title: "Journal", dailyDate: "2025-03-10" });
      await p.updateNote(daily.id, { archived: true });
      expect(await p.getNotes()).toEqual([]);
      expect((await p.getNote(daily.id))!.archived).toBe(true);
      expect((await p.getDailyNote("2025-03-10"))!.id).toBe(daily.id);
      expect((await p.getArchivedNotes()).map((n) => n.id)).toEqual([daily.id]);
      const restored = await p.updateNote(daily.id, { archived: false });
      expect((await p.getNotes()).map((n) => n.id)).toEqual([restored.id]);
      expect(await p.getArchivedNotes()).toEqual([]);
    });

    it("lists the Trash newest update first", async () => {
      const ids: string[] = [];
      for (const m of [1, 3, 2]) {
        vi.setSystemTime(at(m));
        const n = await p.createNote({ title: `t${m}` });
        await p.updateNote(n.id, { archived: true });
        ids.push(n.id);
      }
      await p.createNote({ title: "kept" });
      expect((await p.getArchivedNotes()).map((n) => n.title)).toEqual(["t3", "t2", "t1"]);
    });

    it("getDailyNote gives the first note of the day in storage order, or null", async () => {
      const a = await p.createNote({ title: "a", dailyDate: "2025-01-02" });
      const b = await p.createNote({ title: "b", dailyDate: "2025-01-02" });
      await p.createNote({ title: "c", dailyDate: "2025-01-03" });
      const first = storageOrder([a.id, b.id])[0];
      expect((await p.getDailyNote("2025-01-02"))!.id).toBe(first);
      expect(await p.getDailyNote("2025-01-04")).toBeNull();
    });

    it("deleteNote removes the note and a missing id is no error", async () => {
      const n = await p.createNote({ title: "gone" });
      await p.deleteNote(n.id);
      await p.deleteNote(n.id);
      expect(await p.getNote(n.id)).toBeNull();
    });
  });

  describe("the notes query", () => {
    async function seed() {
      const rows = [
        { title: "banana", content: "Yellow fruit", folderId: "f1", tagIds: ["t1"], m: 3 },
        { title: "Apple", content: "red FRUIT", folderId: "f2", tagIds: ["t2", "t3"], m: 1 },
        { title: "cherry", content: "dark", folderId: "f1", tagIds: [], m: 2 },
        { title: "zz trash", content: "fruit", folderId: "f1", tagIds: ["t1"], m: 4 },
      ];
      for (const r of rows) {
        vi.setSystemTime(at(r.m));
        const n = await p.createNote({ title: r.title, content: r.content, folderId: r.folderId, tagIds: r.tagIds });
        if (r.title === "zz trash") await p.updateNote(n.id, { archived: true });
      }
      // Update times differ from creation order for "banana": touched last.
      const banana = (await p.getNotes({ search: "banana" }))[0];
      vi.setSystemTime(at(10));
      await p.updateNote(banana.id, { pinned: true });
    }

    it.each<[string, NoteFilter | undefined, string[]]>([
      ["no filter: updated, newest first", undefined, ["banana", "cherry", "Apple"]],
      ["folder", { folderId: "f1" }, ["banana", "cherry"]],
      ["empty folder text filters nothing", { folderId: "" }, ["banana", "cherry", "Apple"]],
      ["any of the tags", { tagIds: ["t3", "t1"] }, ["banana", "Apple"]],
      ["empty tag list filters nothing", { tagIds: [] }, ["banana", "cherry", "Apple"]],
      ["search in title or content, any case", { search: "FRUit" }, ["banana", "Apple"]],
      ["empty search filters nothing", { search: "" }, ["banana", "cherry", "Apple"]],
      ["title ascending, locale-aware", { sortBy: "title", sortOrder: "asc" }, ["Apple", "banana", "cherry"]],
      ["title descending", { sortBy: "title" }, ["cherry", "banana", "Apple"]],
      ["created ascending", { sortBy: "created", sortOrder: "asc" }, ["Apple", "cherry", "banana"]],
      ["created descending", { sortBy: "created", sortOrder: "desc" }, ["banana", "cherry", "Apple"]],
      ["updated ascending", { sortOrder: "asc" }, ["Apple", "cherry", "banana"]],
      ["offset and limit", { sortBy: "title", sortOrder: "asc", offset: 1, limit: 1 }, ["banana"]],
      ["limit 0 gives none", { limit: 0 }, []],
      ["offset beyond the end gives none", { offset: 5 }, []],
      ["filters combine", { folderId: "f1", search: "yellow" }, ["banana"]],
    ])("%s", async (_name, filter, titles) => {
      await seed();
      expect((await p.getNotes(filter)).map((n) => n.title)).toEqual(titles);
    });

    it("keeps storage order among equal sort keys", async () => {
      const ids = [];
      for (let i = 0; i < 5; i++) ids.push((await p.createNote({ title: "same" })).id);
      expect((await p.getNotes()).map((n) => n.id)).toEqual(storageOrder(ids));
      expect((await p.getNotes({ sortBy: "title", sortOrder: "asc" })).map((n) => n.id)).toEqual(storageOrder(ids));
    });
  });

  describe("tasks", () => {
    it("creates a task with the defaults and completes and reopens it", async () => {
      const t = await p.createTask({ title: "Do" });
      expect(Object.keys(t)).toEqual([
        "id", "title", "description", "completed", "completedAt", "priority", "dueDate", "recurrence", "tagIds", "parentId", "sortOrder", "createdAt", "updatedAt",
      ]);
      expect(t).toMatchObject({ description: "", completed: false, completedAt: null, priority: 2, dueDate: null, recurrence: null, tagIds: [], parentId: null, sortOrder: 0 });
    });

    it.each<[string, boolean, Record<string, unknown>, "kept" | "now" | "null"]>([
      ["completing an open task stamps now", false, { completed: true }, "now"],
      ["completing a completed task keeps the first time", true, { completed: true }, "kept"],
      ["reopening clears the time", true, { completed: false }, "null"],
      ["a patch without completed keeps the time", true, { title: "x" }, "kept"],
      ["a completedAt in the patch has no effect", true, { completedAt: new Date(0) }, "kept"],
      ["a completedAt on an open task has no effect", false, { completedAt: new Date(0) }, "null"],
    ])("completedAt: %s", async (_name, startCompleted, patch, expected) => {
      const t = await p.createTask({ title: "t" });
      if (startCompleted) await p.updateTask(t.id, { completed: true });
      vi.setSystemTime(at(30));
      const updated = await p.updateTask(t.id, patch);
      const want = { kept: startCompleted ? T0 : null, now: at(30), null: null }[expected];
      expect(updated.completedAt).toEqual(want);
      expect(updated.updatedAt).toEqual(at(30));
      expect((await p.getTask(t.id))!.completedAt).toEqual(want);
    });

    it.each<[string, boolean, boolean, boolean]>([
      ["completing an open task changes it", false, true, true],
      ["completing a task stored as completed does not", true, true, false],
      ["reopening a completed task changes it", true, false, true],
      ["reopening an open task does not", false, false, false],
    ])("setTaskCompleted: %s", async (_name, startCompleted, completed, changed) => {
      const t = await p.createTask({ title: "t", recurrence: "FREQ=DAILY" });
      if (startCompleted) await p.updateTask(t.id, { completed: true });
      vi.setSystemTime(at(30));
      const result = await p.setTaskCompleted(t.id, completed);
      expect([result.changed, result.task.completed]).toEqual([changed, completed]);
      expect(result.task.completedAt).toEqual(completed ? (startCompleted ? T0 : at(30)) : null);
      expect(await p.getTask(t.id)).toEqual(result.task);
      // A repeating task is one record, completed or not.
      expect((await p.getTasks()).length).toBe(1);
    });

    it("setTaskCompleted from two callers at once: one of them changed it", async () => {
      const t = await p.createTask({ title: "t" });
      const results = await Promise.all([p.setTaskCompleted(t.id, true), p.setTaskCompleted(t.id, true)]);
      expect(results.map((r) => r.changed).sort()).toEqual([false, true]);
      await expect(p.setTaskCompleted("missing", true)).rejects.toThrow("Task missing not found");
    });

    it.each<[string, TaskFilter | undefined, string[]]>([
      ["no filter: by sortOrder, completed and subtasks included", undefined, ["a", "b", "c", "d"]],
      ["open", { completed: false }, ["a", "c", "d"]],
      ["completed", { completed: true }, ["b"]],
      ["due by drops undated tasks", { dueBy: new Date("2025-03-05T00:00:00Z") }, ["a"]],
      ["due by is inclusive", { dueBy: new Date("2025-03-06T00:00:00Z") }, ["a", "c"]],
      ["priority", { priority: 4 }, ["c"]],
      ["priority 0 does not filter", { priority: 0 }, ["a", "b", "c", "d"]],
      ["tags", { tagIds: ["x"] }, ["b", "d"]],
      ["search title or description", { search: "NEEDLE" }, ["a", "d"]],
      ["offset and limit", { offset: 1, limit: 2 }, ["b", "c"]],
      ["limit 0", { limit: 0 }, []],
    ])("the tasks query: %s", async (_name, filter, titles) => {
      const a = await p.createTask({ title: "a", dueDate: new Date("2025-03-01T00:00:00Z"), description: "has needle" });
      const b = await p.createTask({ title: "b", tagIds: ["x"] });
      await p.updateTask(b.id, { completed: true });
      await p.createTask({ title: "c", priority: 4, dueDate: new Date("2025-03-06T00:00:00Z") });
      await p.createTask({ title: "d Needle", tagIds: ["y", "x"], parentId: a.id });
      expect((await p.getTasks(filter)).map((t) => t.title.split(" ")[0])).toEqual(titles);
    });

    it("gives a task created after a deletion a place after every other task", async () => {
      const first = await p.createTask({ title: "1" });
      await p.createTask({ title: "2" });
      await p.createTask({ title: "3" });
      await p.deleteTask(first.id);
      const fourth = await p.createTask({ title: "4" });
      expect(fourth.sortOrder).toBe(3);
      expect((await p.getTasks()).map((t) => t.title)).toEqual(["2", "3", "4"]);
    });

    it("deleting a task leaves its subtasks with their parentId", async () => {
      const parent = await p.createTask({ title: "p" });
      const child = await p.createTask({ title: "c", parentId: parent.id });
      await p.deleteTask(parent.id);
      expect((await p.getTask(child.id))!.parentId).toBe(parent.id);
    });
  });

  describe("tags and folders", () => {
    it("creates tags with and without colour and system flag", async () => {
      const plain = await p.createTag("plain");
      const off = await p.createTag("off", "#fff", false);
      const sys = await p.createTag("personal", "#228be6", true);
      expect(plain).toEqual({ id: plain.id, name: "plain", color: null, createdAt: T0 });
      expect("system" in off).toBe(false);
      expect(Object.keys(sys)).toEqual(["id", "name", "color", "system", "createdAt"]);
      expect(sys.system).toBe(true);
      expect((await p.getTags()).map((t) => t.id)).toEqual(storageOrder([plain.id, off.id, sys.id]));
    });

    it("updateTag takes only name, colour and system", async () => {
      const tag = await p.createTag("work", "#123456");
      expect(await p.updateTag(tag.id, {})).toEqual(tag);
      const cleared = await p.updateTag(tag.id, { color: null, createdAt: new Date(0) } as never);
      expect(cleared).toEqual({ ...tag, color: null });
      const flagged = await p.updateTag(tag.id, { system: true, name: "Work" });
      expect(flagged).toMatchObject({ name: "Work", color: null, system: true, createdAt: T0 });
      expect(await p.getTags()).toEqual([flagged]);
    });

    it("createTags writes the tags in the order given, as createTag builds them", async () => {
      const first = await p.createTag("first");
      const made = await p.createTags(["b", "a", "b"]);
      expect(made.map((t) => [t.name, t.color, "system" in t, t.createdAt])).toEqual([
        ["b", null, false, T0],
        ["a", null, false, T0],
        ["b", null, false, T0],
      ]);
      expect(new Set(made.map((t) => t.id)).size).toBe(3);
      expect((await p.getTags()).map((t) => t.id).sort()).toEqual([first.id, ...made.map((t) => t.id)].sort());
      expect(await p.createTags([])).toEqual([]);
    });

    it("createFolders numbers on from the stored folders and links parents within the call", async () => {
      const stored = await p.createFolder("stored");
      const made = await p.createFolders([{ name: "top" }, { name: "child", parentIndex: 0 }, { name: "under stored", parentId: stored.id }, { name: "grandchild", parentIndex: 1 }]);
      expect(made.map((f) => [f.name, f.sortOrder, f.parentId])).toEqual([
        ["top", 1, null],
        ["child", 2, made[0].id],
        ["under stored", 3, stored.id],
        ["grandchild", 4, made[1].id],
      ]);
      expect(await p.getFolders()).toEqual([stored, ...made]);
      expect((await p.createFolder("after")).sortOrder).toBe(5);
    });

    it.each([
      ["itself", 1],
      ["a later input", 2],
      ["no input", -1],
      ["a fraction", 0.5],
    ])("createFolders writes nothing when a parentIndex names %s", async (_case, parentIndex) => {
      const before = await p.getFolders();
      const failure = p.createFolders([{ name: "ok" }, { name: "bad", parentIndex }, { name: "later" }]);
      await expect(failure).rejects.toThrow(RangeError);
      expect(await p.getFolders()).toEqual(before);
      expect(await p.createFolders([])).toEqual([]);
    });

    it("orders folders, renames them and leaves notes behind on delete", async () => {
      const a = await p.createFolder("a");
      const b = await p.createFolder("b", a.id);
      expect([a.sortOrder, b.sortOrder, b.parentId, a.parentId]).toEqual([0, 1, a.id, null]);
      const renamed = await p.updateFolder(b.id, { name: "bee" });
      expect(renamed).toEqual({ ...b, name: "bee" });
      await p.createNote({ title: "in a", folderId: a.id });
      await p.deleteFolder(a.id);
      expect((await p.getNotes({ folderId: a.id })).map((n) => n.title)).toEqual(["in a"]);
      await p.deleteFolder(b.id);
      const c = await p.createFolder("c");
      expect(c.sortOrder).toBe(0);
      expect((await p.getFolders()).map((f) => f.name)).toEqual(["c"]);
    });
  });

  describe("folder moves", () => {
    const tree = async () => {
      const a = await p.createFolder("a");
      const child = await p.createFolder("child", a.id);
      const grand = await p.createFolder("grand", child.id);
      const b = await p.createFolder("b");
      const note = await p.createNote({ title: "in grand", folderId: grand.id });
      return { a, child, grand, b, note };
    };

    it("moves a folder with its subtree in place: every id and every note's folder stay", async () => {
      const t = await tree();
      vi.setSystemTime(at(5));
      const moved = await p.updateFolder(t.a.id, { parentId: t.b.id });
      expect(moved).toEqual({ ...t.a, parentId: t.b.id });
      expect(await p.getFolders()).toEqual([moved, t.child, t.grand, t.b]);
      expect((await p.getNote(t.note.id))!).toEqual(t.note);
      const both = await p.updateFolder(t.child.id, { name: "top", parentId: null });
      expect(both).toEqual({ ...t.child, name: "top", parentId: null });
    });

    it.each<[string, (t: Awaited<ReturnType<typeof tree>>) => [string, string | null], RegExp, new (message: string) => Error]>([
      ["into itself", (t) => [t.a.id, t.a.id], /cannot move into itself or a folder below it/, RangeError],
      ["into its grandchild", (t) => [t.a.id, t.grand.id], /cannot move into itself or a folder below it/, RangeError],
      ["under a missing folder", (t) => [t.a.id, "nope"], /^Folder nope not found$/, NotFoundError],
      ["a missing folder", () => ["nope", null], /^Folder nope not found$/, NotFoundError],
    ])("refuses a move %s and writes nothing", async (_name, pick, message, type) => {
      const t = await tree();
      const before = await p.getFolders();
      const [id, parentId] = pick(t);
      const failure = p.updateFolder(id, { name: "renamed", parentId });
      await expect(failure).rejects.toThrow(message);
      await expect(failure).rejects.toBeInstanceOf(type);
      expect(await p.getFolders()).toEqual(before);
    });
  });

  describe("reads after writes", () => {
    it("lists a note with a save that was begun before the list was asked for", async () => {
      const note = await p.createNote({ title: "day", content: "one two" });
      expect((await p.getNotes())[0].wordCount).toBe(2);
      const saving = p.updateNote(note.id, { content: "one two three" });
      const [listed, found] = await Promise.all([p.getNotes(), p.search("three")]);
      await saving;
      expect(listed.map((n) => n.wordCount)).toEqual([3]);
      expect(found.map((r) => r.id)).toEqual([note.id]);
    });
  });

  describe("updates of missing records", () => {
    it.each<[string, (p: DataProvider) => Promise<unknown>, string]>([
      ["updateNote", (p) => p.updateNote("abc", { title: "x" }), "Note abc not found"],
      ["updateTask", (p) => p.updateTask("abc", { completed: true }), "Task abc not found"],
      ["updateTag", (p) => p.updateTag("abc", { name: "x" }), "Tag abc not found"],
      ["updateFolder", (p) => p.updateFolder("abc", { name: "x" }), "Folder abc not found"],
      ["updateNoteTemplate", (p) => p.updateNoteTemplate("abc", { name: "x" }), "Template abc not found"],
      ["updateEvent", (p) => p.updateEvent("abc", { title: "x" }), "Event abc not found"],
    ])("%s fails with its message and writes nothing", async (_name, call, message) => {
      await expect(call(p)).rejects.toThrow(new NotFoundError(message));
      expect(await p.getNote("abc")).toBeNull();
      expect(await p.getTask("abc")).toBeNull();
      expect(await p.getTags()).toEqual([]);
      expect(await p.getFolders()).toEqual([]);
      expect(await p.getNoteTemplate("abc")).toBeNull();
      expect(await p.getEvent("abc")).toBeNull();
    });
  });

  describe("addMissing", () => {
    // A restore's records: a tag, a folder, a note in both, a task, a link between them, an event.
    const batch = () => {
      const tag = { id: "tag-r", name: "restored", color: null, createdAt: at(-60) };
      const folder = { id: "folder-r", name: "Restored", parentId: null, sortOrder: 0, createdAt: at(-60) };
      const note = { id: "note-r", title: "Restored", content: "back again", format: "markdown" as const, folderId: folder.id, tagIds: [tag.id], pinned: false, archived: false, wordCount: 2, dailyDate: null, createdAt: at(-60), updatedAt: at(-30) };
      const task = { id: "task-r", title: "Restored task", description: "", completed: false, completedAt: null, priority: 0, dueDate: null, recurrence: null, parentId: null, tagIds: [tag.id], sortOrder: 0, createdAt: at(-60), updatedAt: at(-60) };
      const link = { id: "link-r", sourceType: "note", sourceId: note.id, targetType: "task", targetId: task.id, label: null, createdAt: at(-60) };
      const event = { id: "event-r", title: "Restored call", description: "", startTime: at(60), endTime: at(90), allDay: false, color: null, location: null, recurrence: null, timezone: null, tagIds: [tag.id], createdAt: at(-60), updatedAt: at(-60) };
      return { tags: [tag], folders: [folder], notes: [note], tasks: [task], links: [link], events: [event] } satisfies RestorableBatch;
    };
    const everything = async () => ({
      tags: await p.getTags(),
      folders: await p.getFolders(),
      notes: await p.getNotes(),
      tasks: await p.getTasks(),
      links: await p.getLinks("note", "note-r"),
      events: await p.getEvents(),
    });

    it("adds every missing record of every store, leaves a present one as it is, and counts per store", async () => {
      const mine = await p.createNote({ title: "Mine" });
      const given = batch();
      const counts = await p.addMissing({ ...given, notes: [...given.notes, { ...mine, title: "From the backup" }] });
      expect(counts).toEqual({ tags: 1, folders: 1, notes: 1, tasks: 1, links: 1, noteTemplates: 0, taskTemplates: 0, workflowTemplates: 0, events: 1 });
      expect(await p.getNote(mine.id)).toEqual(mine);
      expect(await p.getNote("note-r")).toEqual(given.notes[0]);
      expect(await p.getLinks("note", "note-r")).toEqual(given.links);
      expect((await p.getEvents()).map((e) => e.id)).toEqual(["event-r"]);
      expect(Object.values(await p.addMissing(given))).toEqual([0, 0, 0, 0, 0, 0, 0, 0, 0]);
    });

    it("writes nothing at all when its last store fails, and the store goes on working", async () => {
      const mine = await p.createNote({ title: "Mine" });
      const before = await everything();
      // Too deep for either store to copy: the write fails on the events, after every other store.
      let deep: unknown[] = [];
      for (let i = 0; i < 100_000; i++) deep = [deep];
      const given = batch();
      const spoilt = { ...given, events: [{ ...given.events[0], extra: deep }] };
      await expect(p.addMissing(spoilt)).rejects.toThrow();
      expect(await everything()).toEqual(before);
      expect(await p.getNote("note-r")).toBeNull();
      expect((await p.addMissing(given)).events).toBe(1);
      expect((await p.getNotes()).map((n) => n.id).sort()).toEqual([mine.id, "note-r"].sort());
    });
  });

  describe("links, templates and events", () => {
    it("lists the links of one source in storage order", async () => {
      const l1 = await p.createLink({ sourceType: "note", sourceId: "n1", targetType: "note", targetId: "n2", label: "Two" });
      await p.createLink({ sourceType: "task", sourceId: "n1", targetType: "note", targetId: "n2", label: null });
      const l3 = await p.createLink({ sourceType: "note", sourceId: "n1", targetType: "task", targetId: "t1", label: null });
      expect(Object.keys(l1)).toEqual(["sourceType", "sourceId", "targetType", "targetId", "label", "id", "createdAt"]);
      expect((await p.getLinks("note", "n1")).map((l) => l.id)).toEqual(storageOrder([l1.id, l3.id]));
      await p.deleteLink(l1.id);
      expect((await p.getLinks("note", "n1")).map((l) => l.id)).toEqual([l3.id]);
    });

    it("stores templates with a fresh id and createdAt, ordered by sortOrder", async () => {
      const base = { description: "", content: "c", category: "note", tagNames: [], builtIn: false };
      const late = await p.createNoteTemplate({ ...base, name: "late", sortOrder: 5, id: "x", createdAt: new Date(0) } as never);
      expect(late.id).not.toBe("x");
      expect(late.createdAt).toEqual(T0);
      expect(Object.keys(late).slice(-2)).toEqual(["id", "createdAt"]);
      await p.createNoteTemplate({ ...base, name: "early", sortOrder: 1 });
      expect((await p.getNoteTemplates()).map((t) => t.name)).toEqual(["early", "late"]);
      const renamed = await p.updateNoteTemplate(late.id, { content: "new" });
      expect(renamed).toEqual({ ...late, content: "new" });
      await p.deleteNoteTemplate(late.id);
      expect(await p.getNoteTemplate(late.id)).toBeNull();

      const wf = { description: "", noteTemplate: { name: "n", description: "", content: "", category: "note", tagNames: [] }, taskTemplate: { name: "t", description: "", tasks: [] }, builtIn: true };
      await p.createWorkflowTemplate({ ...wf, name: "w2", sortOrder: 2 });
      const w1 = await p.createWorkflowTemplate({ ...wf, name: "w1", sortOrder: 1 });
      expect((await p.getWorkflowTemplates()).map((t) => t.name)).toEqual(["w1", "w2"]);
      await p.deleteWorkflowTemplate(w1.id);
      expect((await p.getWorkflowTemplates()).map((t) => t.name)).toEqual(["w2"]);

      const tt = await p.createTaskTemplate({ name: "tt", description: "", tasks: [], builtIn: false, sortOrder: 0 });
      expect((await p.getTaskTemplates()).map((t) => t.id)).toEqual([tt.id]);
      await p.deleteTaskTemplate(tt.id);
      expect(await p.getTaskTemplates()).toEqual([]);
    });

    it("queries events on their stored times, by start", async () => {
      const d = (day: number, h = 0) => new Date(Date.UTC(2025, 2, day, h));
      const late = await p.createEvent({ title: "late", startTime: d(20), endTime: d(20, 1), tagIds: ["t"] });
      await p.createEvent({ title: "early", startTime: d(1), endTime: d(2), recurrence: "FREQ=DAILY" });
      await p.createEvent({ title: "mid", startTime: d(10), endTime: d(10, 2) });
      expect(late).toMatchObject({ allDay: false, color: null, location: null, description: "", recurrence: null, timezone: null });
      const titles = async (f?: object) => (await p.getEvents(f)).map((e) => e.title);
      expect(await titles()).toEqual(["early", "mid", "late"]);
      expect(await titles({ from: d(2) })).toEqual(["early", "mid", "late"]);
      expect(await titles({ from: d(2, 1) })).toEqual(["mid", "late"]);
      expect(await titles({ to: d(10) })).toEqual(["early", "mid"]);
      expect(await titles({ tagIds: ["t"] })).toEqual(["late"]);
      vi.setSystemTime(at(9));
      const moved = await p.updateEvent(late.id, { title: "later" });
      expect(moved).toEqual({ ...late, title: "later", updatedAt: at(9) });
      expect(await p.getEvent(late.id)).toEqual(moved);
      await p.deleteEvent(late.id);
      expect(await titles()).toEqual(["early", "mid"]);
    });
  });

  describe("search", () => {
    it("puts title hits first, notes before tasks, and cuts snippets around the hit", async () => {
      const body = "0123456789needle" + "x".repeat(200);
      const nBody = await p.createNote({ title: "plain", content: body });
      const nTitle = await p.createNote({ title: "A Needle here", content: "y".repeat(200) });
      const nTrash = await p.createNote({ title: "trashed needle", content: "" });
      await p.updateNote(nTrash.id, { archived: true });
      const tBody = await p.createTask({ title: "task", description: "about the needle" });
      const tTitle = await p.createTask({ title: "needle task", description: "d".repeat(150) });
      await p.createNote({ title: "miss", content: "nothing" });

      const results = await p.search("NEEDLE");
      const noteTitleHits = storageOrder([nTitle.id, nTrash.id]);
      expect(results.map((r) => [r.type, r.id, r.score])).toEqual([
        ...noteTitleHits.map((id) => ["note", id, 1]),
        ["task", tTitle.id, 1],
        ["note", nBody.id, 0.5],
        ["task", tBody.id, 0.5],
      ]);
      const byId = Object.fromEntries(results.map((r) => [r.id, r]));
      expect(byId[nBody.id].snippet).toBe(body.slice(0, 90));
      expect(byId[nTitle.id].snippet).toBe("y".repeat(120));
      expect(byId[tTitle.id].snippet).toBe("d".repeat(120));
      expect(byId[nBody.id].title).toBe("plain");
    });

    it("centres a far body hit: 40 characters before, 80 from the hit", async () => {
      const content = "a".repeat(100) + "Needle" + "b".repeat(100);
      const n = await p.createNote({ title: "t", content });
      const [hit] = await p.search("needle");
      expect(hit).toEqual({ type: "note", id: n.id, title: "t", snippet: content.slice(60, 180), score: 0.5 });
    });

    it("with the empty query gives every note and task with score 1", async () => {
      const n = await p.createNote({ title: "n", content: "z".repeat(100) });
      const trash = await p.createNote({ title: "gone" });
      await p.updateNote(trash.id, { archived: true });
      const t = await p.createTask({ title: "t", description: "desc" });
      const results = await p.search("");
      expect(results.map((r) => r.score)).toEqual([1, 1, 1]);
      expect(results.find((r) => r.id === n.id)!.snippet).toBe("z".repeat(80));
      expect(results.find((r) => r.id === t.id)!.snippet).toBe("desc");
      expect(results.some((r) => r.id === trash.id)).toBe(true);
    });
  });

  describe("activity", () => {
    it("logs with the points of the type and filters newest first", async () => {
      vi.setSystemTime(new Date("2025-03-01T10:00:00.000Z"));
      const open = await p.logActivity("app_open");
      expect(open).toEqual({ id: open.id, type: "app_open", points: 1, timestamp: "2025-03-01T10:00:00.000Z" });
      expect("metadata" in open).toBe(false);
      vi.setSystemTime(new Date("2025-03-02T10:00:00.000Z"));
      const task = await p.logActivity("task_complete", { taskId: "t1" });
      expect(task).toMatchObject({ points: 5, metadata: { taskId: "t1" } });
      await p.putActivity({ id: "fixed", type: "journal_write", points: 77, timestamp: "2025-03-03T00:00:00.000Z", metadata: { noteId: "n", wordCount: 3 } });
      const ids = async (f?: object) => (await p.getActivityEvents(f)).map((e) => e.id);
      expect(await ids()).toEqual(["fixed", task.id, open.id]);
      expect(await ids({ type: "task_complete" })).toEqual([task.id]);
      expect(await ids({ since: "2025-03-02T10:00:00.000Z" })).toEqual(["fixed", task.id]);
      expect(await ids({ until: "2025-03-02T10:00:00.000Z" })).toEqual([task.id, open.id]);
      expect(await ids({ since: "2025-03-02T00:00:00.000Z", until: "2025-03-02T23:59:59.999Z" })).toEqual([task.id]);
      expect(await ids({ type: "task_complete", since: "2025-03-01T00:00:00.000Z", until: "2025-03-01T23:59:59.999Z" })).toEqual([]);
      expect(await ids({ since: "2025-03-03T00:00:00.000Z", until: "2025-03-01T00:00:00.000Z" })).toEqual([]);
      expect(await ids({ limit: 1 })).toEqual(["fixed"]);
      expect(await ids({ limit: 0 })).toEqual(["fixed", task.id, open.id]);
      expect((await p.getActivityEvents({ type: "journal_write" }))[0].points).toBe(77);
      vi.setSystemTime(new Date("2025-03-03T12:00:00.000Z"));
      expect(await p.getStats("UTC")).toEqual({ totalKarma: 83 + 6, level: "sprig", currentStreak: 3, longestStreak: 3, lastActiveDate: "2025-03-03" });
    });
  });

  describe("safety of concurrent and held records", () => {
    it("lands two patches of one note started together", async () => {
      const n = await p.createNote({ title: "n", content: "old" });
      await Promise.all([p.updateNote(n.id, { content: "auto saved text" }), p.updateNote(n.id, { pinned: true })]);
      expect(await p.getNote(n.id)).toMatchObject({ content: "auto saved text", pinned: true, wordCount: 3 });
    });

    it("lands two patches of one task started together", async () => {
      const t = await p.createTask({ title: "t" });
      await Promise.all([p.updateTask(t.id, { completed: true }), p.updateTask(t.id, { title: "renamed" })]);
      expect(await p.getTask(t.id)).toMatchObject({ completed: true, title: "renamed", completedAt: T0 });
    });

    it("gives distinct places to tasks and folders created together", async () => {
      const tasks = await Promise.all([1, 2, 3].map((i) => p.createTask({ title: `t${i}` })));
      expect(new Set(tasks.map((t) => t.sortOrder)).size).toBe(3);
      const folders = await Promise.all([1, 2, 3].map((i) => p.createFolder(`f${i}`)));
      expect(new Set(folders.map((f) => f.sortOrder)).size).toBe(3);
    });

    it("is not changed by editing a record it handed out", async () => {
      const n = await p.createNote({ title: "n", tagIds: ["a"] });
      n.tagIds.push("mutated");
      n.title = "mutated";
      const listed = (await p.getNotes())[0];
      listed.tagIds.push("again");
      expect(await p.getNote(n.id)).toMatchObject({ title: "n", tagIds: ["a"] });
    });
  });

  describe("the calendar's window", () => {
    // Local times, so that every case holds in every time zone.
    const local = (m: number, d: number, h = 0, min = 0, s = 0, ms = 0) => new Date(2025, m - 1, d, h, min, s, ms);
    const iso = (date: Date) => date.toISOString();

    // Stored as given (old records held their dates as text); some share an update time.
    const notes: [string, Date | string, Partial<Note>?][] = [
      ["1 Mar 00:00", local(3, 1)],
      ["31 Mar 23:59:59.999", local(3, 31, 23, 59, 59, 999)],
      ["28 Feb 23:59:59.999", local(2, 28, 23, 59, 59, 999)],
      ["1 Apr 00:00", local(4, 1)],
      ["journal of 15 Mar written in January", local(1, 5, 9), { dailyDate: "2025-03-15" }],
      ["journal of 2 Apr written in March", local(3, 10, 9), { dailyDate: "2025-04-02" }],
      ["journal of 1 Mar written that day", local(3, 1, 8), { dailyDate: "2025-03-01" }],
      ["empty journal day, created 12 Mar", local(3, 12), { dailyDate: "" }],
      ["in the Trash, 5 Mar", local(3, 5), { archived: true }],
      ["text-dated 20 Mar", iso(local(3, 20, 12))],
      ["text-dated 20 Apr", iso(local(4, 20, 12))],
      ["unreadable date", "some day"],
    ];
    const noteRecords = () =>
      notes.map(([title, createdAt, extra], i) => ({
        id: `note-${String(i).padStart(2, "0")}`, title, content: "", format: "markdown", folderId: null, tagIds: [], pinned: false, archived: false,
        wordCount: 0, dailyDate: null, createdAt, updatedAt: typeof createdAt === "string" ? iso(at(i % 4)) : at(i % 4), ...extra,
      })) as unknown as Note[];

    const MARCH = [
      "1 Mar 00:00", "31 Mar 23:59:59.999", "journal of 15 Mar written in January", "journal of 1 Mar written that day",
      "empty journal day, created 12 Mar", "text-dated 20 Mar",
    ];
    it.each<[string, string, string, string[]]>([
      ["March: its first and last instant, journal notes on their own day, no Trash, text dates read", "2025-03-01", "2025-03-31", MARCH],
      ["one day: the last instant of 28 February only", "2025-02-28", "2025-02-28", ["28 Feb 23:59:59.999"]],
      ["April: a journal note on its day though written in March", "2025-04-01", "2025-04-30", ["1 Apr 00:00", "journal of 2 Apr written in March", "text-dated 20 Apr"]],
      ["January: a journal note is not on the day it was written", "2025-01-01", "2025-01-31", []],
      ["days the wrong way round give none", "2025-03-31", "2025-03-01", []],
    ])("notes on the days of %s", async (_name, first, last, titles) => {
      await p.addMissing({ notes: noteRecords() });
      // First without the whole store in memory, then with it: both give the same.
      const read = await p.getNotesOnDays(first, last);
      const whole = await p.getNotes();
      expect(await p.getNotesOnDays(first, last)).toEqual(read);
      expect(read.map((n) => n.title).sort()).toEqual([...titles].sort());
      expect(read.map((n) => n.id)).toEqual(whole.filter((n) => titles.includes(n.title)).map((n) => n.id));
    });

    const tasks: [string, Date | string | null, Partial<Task>?][] = [
      ["at the start", local(3, 1), { sortOrder: 5 }],
      ["at the end", local(3, 31, 23, 59, 59, 999), { sortOrder: 1 }],
      ["just before", local(2, 28, 23, 59, 59, 999), { sortOrder: 2 }],
      ["just after", local(4, 1), { sortOrder: 3 }],
      ["completed", local(3, 10), { sortOrder: 4, completed: true, completedAt: local(3, 9) }],
      ["subtask", local(3, 11), { sortOrder: 0, parentId: "task-04" }],
      ["undated", null, { sortOrder: 6 }],
      ["text-dated", iso(local(3, 20)), { sortOrder: 7 }],
      ["unreadable", "soon", { sortOrder: 8 }],
      ["tie b", local(3, 2), { sortOrder: 9, id: "task-tie-b" }],
      ["tie a", local(3, 2), { sortOrder: 9, id: "task-tie-a" }],
    ];
    const taskRecords = () =>
      tasks.map(([title, dueDate, extra], i) => ({
        id: `task-${String(i).padStart(2, "0")}`, title, description: "", completed: false, completedAt: null, priority: 2, dueDate, recurrence: null,
        tagIds: [], parentId: null, sortOrder: 0, createdAt: T0, updatedAt: T0, ...extra,
      })) as unknown as Task[];

    // Equal `sortOrder`s keep the order of the whole store ("tie b" was stored first).
    const tiesInStorageOrder = () => storageOrder(["task-tie-b", "task-tie-a"]).map((id) => `tie ${id.slice(-1)}`);
    it.each<[string, Date, Date, string[]]>([
      ["March, both ends included, completed tasks and subtasks too", local(3, 1), local(3, 31, 23, 59, 59, 999),
        ["subtask", "at the end", "completed", "at the start", "text-dated", ...tiesInStorageOrder()]],
      ["one instant", local(3, 1), local(3, 1), ["at the start"]],
      ["a range the wrong way round", local(3, 31), local(3, 1), []],
    ])("tasks due in %s", async (_name, from, to, titles) => {
      await p.addMissing({ tasks: taskRecords() });
      const read = await p.getTasksDueBetween(from, to);
      await p.getTasks();
      expect(await p.getTasksDueBetween(from, to)).toEqual(read);
      expect(read.map((t) => t.title)).toEqual(titles);
    });

    describe("counted per day", () => {
      const zoneAtStart = process.env.TZ;
      afterEach(() => {
        process.env.TZ = zoneAtStart;
      });
      // Days on which some zone below changes its clock: at 2:00, by half an hour, or at midnight.
      const CHANGE_DAYS = ["2025-03-09", "2025-03-30", "2025-04-05", "2025-04-06", "2025-09-07", "2025-10-05", "2025-10-26", "2025-11-02"];

      /** Notes around each clock change: a grid of instants, each local midnight and the instant before it, and the odd kinds. */
      const seedNotes = (): Note[] => {
        const created: (Date | string | number)[] = [];
        for (const day of CHANGE_DAYS) {
          const noon = Date.parse(`${day}T12:00:00.000Z`);
          for (let t = noon - 36 * 3_600_000; t <= noon + 36 * 3_600_000; t += 50 * 60_000) created.push(new Date(t));
          for (const { start } of localDays(shift(day, -2), shift(day, 2))) created.push(start, new Date(start.getTime() - 1));
        }
        const notes = created.map((c, i) => note(`grid-${String(i).padStart(4, "0")}`, c, { archived: i % 7 === 3 }));
        return [
          ...notes,
          note("journal on a change day, written long before", new Date(2024, 5, 1), { dailyDate: "2025-09-07" }),
          note("journal of the day before it", new Date(2025, 8, 6, 23, 30), { dailyDate: "2025-09-06" }),
          note("journal in the Trash", new Date(2025, 8, 7, 12), { dailyDate: "2025-09-07", archived: true }),
          note("empty journal day: filed by creation", new Date(2025, 2, 9, 1, 30), { dailyDate: "" }),
          note("journal key that is no day", new Date(2025, 2, 9, 12), { dailyDate: "2025-03-09x" }),
          note("text-dated", new Date(2025, 2, 30, 2, 30).toISOString()),
          note("text-dated in the Trash", new Date(2025, 2, 30, 5).toISOString(), { archived: true }),
          note("unreadable", "spring"),
          note("a number", new Date(2025, 2, 30, 12).getTime()),
        ];
      };
      const shift = (key: string, days: number) => {
        const d = new Date(`${key}T12:00:00.000Z`);
        d.setUTCDate(d.getUTCDate() + days);
        return d.toISOString().slice(0, 10);
      };
      const note = (id: string, createdAt: Date | string | number, extra: Partial<Note> = {}) =>
        ({ id, title: id, content: "", format: "markdown", folderId: null, tagIds: [], pinned: false, archived: false, wordCount: 0, dailyDate: null, createdAt, updatedAt: T0, ...extra }) as unknown as Note;
      // What the listed notes of each day give, one day at a time.
      const listedPerDay = (notes: Note[], first: string, last: string) =>
        new Map(localDays(first, last).flatMap(({ key }) => {
          const n = notesOnDays(notes, key, key).length;
          return n > 0 ? [[key, n] as const] : [];
        }));

      it.each(["UTC", "America/New_York", "Europe/Berlin", "America/Santiago", "Australia/Lord_Howe", "Asia/Kolkata"])("agree with the notes listed on each day, in %s", async (zone) => {
        process.env.TZ = zone;
        const notes = seedNotes();
        await p.addMissing({ notes });
        const spans: [string, string][] = [["2025-03-01", "2025-11-30"], ["2025-09-07", "2025-09-07"], ["2025-04-05", "2025-04-06"]];
        // First through the store's own reads, then with the whole store in memory: both give the same.
        const counted = [];
        for (const [first, last] of spans) counted.push(await p.countNotesOnDays(first, last));
        await p.getNotes();
        for (const [i, [first, last]] of spans.entries()) {
          const expected = listedPerDay(notes, first, last);
          expect(counted[i], `${first}…${last}`).toEqual(expected);
          expect(await p.countNotesOnDays(first, last), `${first}…${last}`).toEqual(expected);
        }
        const whole = counted[0];
        expect([...whole.values()].reduce((a, b) => a + b, 0)).toBe(notesOnDays(notes, "2025-03-01", "2025-11-30").length - 1);
        expect(whole.get("2025-09-07")).toBeGreaterThan(0);
        expect(await p.countNotesOnDays("2025-03-31", "2025-03-01")).toEqual(new Map());
      });

      it("follow each save: into and out of the Trash, onto a journal day and back, deleted", async () => {
        vi.setSystemTime(new Date(2025, 2, 4, 10));
        const n = await p.createNote({ title: "n" });
        const counts = async () => Object.fromEntries(await p.countNotesOnDays("2025-03-01", "2025-03-31"));
        const steps: [string, () => Promise<unknown>, Record<string, number>][] = [
          ["created", async () => {}, { "2025-03-04": 1 }],
          ["in the Trash", () => p.updateNote(n.id, { archived: true }), {}],
          ["restored", () => p.updateNote(n.id, { archived: false }), { "2025-03-04": 1 }],
          ["made the journal of another day", () => p.updateNote(n.id, { dailyDate: "2025-03-20" }), { "2025-03-20": 1 }],
          ["a plain note again", () => p.updateNote(n.id, { dailyDate: null }), { "2025-03-04": 1 }],
          ["deleted", () => p.deleteNote(n.id), {}],
        ];
        for (const [name, step, expected] of steps) {
          await step();
          expect(await counts(), name).toEqual(expected);
        }
      });
    });

    it.each<[string, (p: DataProvider) => Promise<unknown>, RegExp]>([
      ["a day that does not exist", (p) => p.getNotesOnDays("2025-02-30", "2025-03-01"), /Invalid day "2025-02-30"/],
      ["a day in another shape", (p) => p.getNotesOnDays("2025-03-01", "March"), /Invalid day "March"/],
      ["a day that does not exist, counted", (p) => p.countNotesOnDays("2025-03-01", "2025-04-31"), /Invalid day "2025-04-31"/],
      ["an invalid date", (p) => p.getTasksDueBetween(new Date(NaN), local(3, 1)), /Invalid end of a time range/],
    ])("refuses %s", async (_name, read, message) => {
      const failure = read(p);
      await expect(failure).rejects.toThrow(message);
      await expect(failure).rejects.toBeInstanceOf(RangeError);
    });

    it("lists a note and a task whose writes were begun before the read was asked for", async () => {
      vi.setSystemTime(local(3, 4, 10));
      const saving = [p.createNote({ title: "new" }), p.createTask({ title: "due", dueDate: local(3, 5) })];
      const [listed, due] = await Promise.all([p.getNotesOnDays("2025-03-04", "2025-03-04"), p.getTasksDueBetween(local(3, 5), local(3, 5))]);
      await Promise.all(saving);
      expect([listed.map((n) => n.title), due.map((t) => t.title)]).toEqual([["new"], ["due"]]);
    });
  });
});
