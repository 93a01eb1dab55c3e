// Random edits, selections, follows, saves and closes on two pages of one note, each page wired
// as the note page wires its editor (saver, versions, local copies), over one store. The model
// is the set of sentences typed and not deliberately typed over: each must end in the note, a
// conflicted copy, or a local copy a later open puts back. A page that replaces a selection only
// removes what the user saw when selecting.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { seededRandom } from "../test-kit/seeded-random";
import { MemoryProvider } from "../core/memory-provider";
import type { DataProvider } from "../core/provider";
import type { Note } from "../core/records";
import { WRITE_ECHO_KEY } from "../core/store-writes";
import { releasePresence } from "../core/page-presence";
import { changesSelectedText, textChange } from "./follow-text";
import { createNoteSaver, type SaveSnapshot } from "./note-saver";
import { draftKey, settleDraft } from "./unsaved-drafts";
import { createNoteVersions, restoreDraft } from "./versioned-save";

const SEEDS = Array.from({ length: 40 }, (_, i) => i + 1);
const STEPS = 70;

interface Selection {
  from: number;
  to: number;
  /** The text selected when the user looked. */
  seen: string;
}

interface SimPage {
  name: string;
  text: string;
  selection: Selection | null;
  open: boolean;
  /** Set when the page goes away with its last write cut off. */
  cut: boolean;
  type(at: number, insert: string, replacing: number): void;
  selectionMoved(): void;
  close(cutWrites: boolean): void;
}

let echo = 0;
const hear = (key: string, newValue: string | null) => window.dispatchEvent(new StorageEvent("storage", { key, newValue }));

/** The store as a page reaches it: its writes are announced to the other pages, or lost once it is cut. */
function pageStore(store: DataProvider, page: { name: string; cut: boolean }): DataProvider {
  return new Proxy(store, {
    get(target, prop, receiver) {
      const value: unknown = Reflect.get(target, prop, receiver);
      if ((prop !== "updateNote" && prop !== "createNote") || typeof value !== "function") return value;
      return async (...args: unknown[]) => {
        if (page.cut) return new Promise(() => {});
        const note = await (value as (...a: unknown[]) => Promise<Note>).apply(target, args);
        hear(WRITE_ECHO_KEY, JSON.stringify({ store: "notes", id: note.id, from: page.name, seq: ++echo }));
        return note;
      };
    },
  });
}

/** Opens a page on the note the way the note page does: copies left by closed pages are put back first. */
async function openPage(name: string, store: DataProvider, noteId: string): Promise<SimPage> {
  const page = { name, text: "", selection: null as Selection | null, open: true, cut: false, title: "N" };
  const provider = pageStore(store, page);
  const snapshot = (): SaveSnapshot | null => {
    if (!page.open) return null;
    const base = versions.baseOf(noteId);
    return { noteId, title: page.title, content: page.text, basedOn: base?.updatedAt.getTime(), base };
  };
  const saver = createNoteSaver({
    snapshot,
    write: async (snap) => {
      await versions.write(snap);
      settleDraft(snap, name);
    },
    keepCopy: (snap) => {
      const kept = versions.stash(snap, true);
      if (kept) hear(draftKey(noteId, name), localStorage.getItem(draftKey(noteId, name)));
      return kept;
    },
  });
  const versions = createNoteVersions(
    () => provider,
    {
      shownId: () => (page.open ? noteId : null),
      text: () => page.text,
      title: () => page.title,
      hasUnwritten: () => saver.hasUnwritten(),
      show: (_stored, text, title) => {
        // As the editor maps its selection: a range whose text changes becomes a caret.
        const sel = page.selection;
        if (sel) {
          const change = textChange(page.text, text);
          if (change && changesSelectedText(page.text, text, [sel])) page.selection = null;
          else if (change && change.to <= sel.from) {
            const by = change.insert.length - (change.to - change.from);
            page.selection = { ...sel, from: sel.from + by, to: sel.to + by };
          }
        }
        page.text = text;
        page.title = title;
      },
      wouldTouchSelection: (text) => (page.selection ? changesSelectedText(page.text, text, [page.selection]) : false),
      changed: () => saver.changed(),
      keptAsCopy: () => {},
    },
    true,
    name,
  );
  const found = (await provider.getNote(noteId))!;
  const { draft } = await restoreDraft(provider, found, name);
  versions.remember(found);
  page.text = draft ? draft.content : found.content;
  if (draft) void saver.saveNow();

  const sim: SimPage = {
    name,
    get text() {
      return page.text;
    },
    get selection() {
      return page.selection;
    },
    set selection(s) {
      page.selection = s;
      versions.selectionMoved();
    },
    get open() {
      return page.open;
    },
    get cut() {
      return page.cut;
    },
    type(at, insert, replacing) {
      page.text = page.text.slice(0, at) + insert + page.text.slice(at + replacing);
      page.selection = null;
      saver.changed();
    },
    selectionMoved: () => versions.selectionMoved(),
    close(cutWrites) {
      // What the page does when it is closed: a synchronous copy, then the pending save.
      if (saver.hasUnwritten()) {
        const snap = snapshot();
        if (snap && versions.stash(snap)) hear(draftKey(noteId, name), localStorage.getItem(draftKey(noteId, name)));
      }
      page.cut = cutWrites;
      void saver.flush();
      saver.dispose();
      versions.dispose();
      page.open = false;
      releasePresence(name);
    },
  };
  return sim;
}

const sentencesIn = (text: string) => new Set(text.match(/S\d+x/g) ?? []);

async function run(seed: number): Promise<void> {
  const random = seededRandom(seed);
  const store = new MemoryProvider();
  await store.init();
  const note = await store.createNote({ title: "N", content: "one\ntwo\nthree" });
  let pageCount = 0;
  const pages: SimPage[] = [await openPage(`p${pageCount++}`, store, note.id), await openPage(`p${pageCount++}`, store, note.id)];
  const alive = new Set<string>();
  let typed = 0;
  const log: string[] = [];
  const lineSpan = (text: string, line: number) => {
    const lines = text.split("\n");
    const i = Math.min(line, lines.length - 1);
    const from = lines.slice(0, i).reduce((n, l) => n + l.length + 1, 0);
    return { from, to: from + lines[i].length };
  };

  for (let step = 0; step < STEPS; step++) {
    const which = random() < 0.5 ? 0 : 1;
    const page = pages[which];
    const roll = random();
    const sentence = () => `S${typed++}x`;
    if (roll < 0.25) {
      const { to } = lineSpan(page.text, Math.floor(random() * 4));
      const s = sentence();
      alive.add(s);
      log.push(`${step}: ${page.name} appends ${s} at ${to}`);
      page.type(to, ` ${s}`, 0);
    } else if (roll < 0.35) {
      const s = sentence();
      alive.add(s);
      log.push(`${step}: ${page.name} adds a line ${s}`);
      page.type(page.text.length, `\n${s}`, 0);
    } else if (roll < 0.5) {
      const { from, to } = lineSpan(page.text, Math.floor(random() * 4));
      log.push(`${step}: ${page.name} selects ${from}-${to}`);
      page.selection = { from, to, seen: page.text.slice(from, to) };
    } else if (roll < 0.65 && page.selection) {
      // Types over the selection: what the user saw there goes, nothing else.
      const sel = page.selection;
      const over = page.text.slice(sel.from, sel.to);
      const seen = sentencesIn(sel.seen);
      for (const gone of sentencesIn(over)) if (seen.has(gone)) alive.delete(gone);
      const s = sentence();
      alive.add(s);
      log.push(`${step}: ${page.name} types ${s} over ${JSON.stringify(over)} (saw ${JSON.stringify(sel.seen)})`);
      page.type(sel.from, s, sel.to - sel.from);
    } else if (roll < 0.7) {
      log.push(`${step}: ${page.name} closes`);
      page.close(random() < 0.5);
      pages[which] = await openPage(`p${pageCount++}`, store, note.id);
    } else {
      const ms = Math.floor(random() * 2600);
      log.push(`${step}: ${ms} ms pass`);
      await vi.advanceTimersByTimeAsync(ms);
    }
    await vi.advanceTimersByTimeAsync(Math.floor(random() * 40));
  }
  // The user moves on: selections go, everything is written, and a page opened last takes in
  // what closed pages left.
  for (const page of pages) page.selection = null;
  await vi.advanceTimersByTimeAsync(10_000);
  for (const page of pages) page.close(false);
  await vi.advanceTimersByTimeAsync(10_000);
  const last = await openPage(`p${pageCount++}`, store, note.id);
  await vi.advanceTimersByTimeAsync(10_000);
  const stored = (await store.getNotes()).map((n) => n.content).join("\n");
  const missing = [...alive].filter((s) => !sentencesIn(stored).has(s));
  expect(missing, `seed ${seed}: lost ${missing.join(", ")}\n${log.join("\n")}\nstored: ${stored}`).toEqual([]);
  const kept = (await store.getNote(note.id))!.content;
  expect(last.text, `seed ${seed}: the last page shows the stored note`).toBe(kept);
  last.close(false);
}

/** Web Locks as the pages use them to say they are open: held until released. */
function fakeLocks() {
  const names = new Map<string, number>();
  return {
    request: (name: string, fn: () => Promise<unknown>) => {
      names.set(name, (names.get(name) ?? 0) + 1);
      return fn().finally(() => names.set(name, names.get(name)! - 1));
    },
    query: async () => ({ held: [...names].filter(([, n]) => n > 0).map(([name]) => ({ name })) }),
  };
}

describe("the save path of two pages on one note", () => {
  beforeEach(() => {
    vi.stubGlobal("navigator", Object.assign(Object.create(navigator) as Navigator, { locks: fakeLocks() }));
    vi.useFakeTimers({ now: new Date(2026, 11, 18, 9, 0) });
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
    localStorage.clear();
  });

  it.each(SEEDS)("loses no sentence (seed %i)", async (seed) => {
    await run(seed);
  });
});
