// What the cold-start benchmarks share, so that Chromium and the desktop window are timed on the
// same library and the same milestones the same way: the seeding, the clicks and opens with the
// selectors that mark each first screen, the page-side code that times them, and the row each size
// becomes.

/** Writes `n` notes and `n` tasks straight into the store's database (the app has made it). Runs in the page. */
export function seed(n) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open("quillmoor");
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(["notes", "tasks", "tags"], "readwrite");
      const body = "Some words of a long note that goes on. ".repeat(50);
      // One note and one task an hour, as a library grows over months and years: a calendar month
      // holds the notes of its own days, not the whole library.
      const STEP = 3_600_000;
      const base = Date.now() - n * STEP;
      // A tag on every tenth note and task, and every hundredth note in the Trash, for the tag page and the Trash.
      tx.objectStore("tags").put({ id: "bench-tag", name: "bench", color: "#228be6", createdAt: new Date(base) });
      for (let i = 0; i < n; i++) {
        const at = new Date(base + i * STEP);
        const tagIds = i % 10 === 0 ? ["bench-tag"] : [];
        const pinned = i % 500 === 0;
        const archived = i % 100 === 1;
        const completed = i % 3 === 0;
        const dueDate = i % 4 === 0 ? at : null;
        // With the index keys the store writes beside the booleans on every save (src/core/index-keys.ts).
        const noteKeys = archived
          ? { archivedAt: at.getTime() }
          : { ...(pinned ? { pinnedAt: at.getTime() } : {}), ...(tagIds.length > 0 ? { taggedAt: at.getTime() } : {}), calendarAt: at.getTime() };
        const taskKeys = completed ? { doneAt: at.getTime() } : dueDate ? { openDue: dueDate.getTime(), dueOrder: i } : { undatedOrder: i };
        tx.objectStore("notes").put({ id: `bench-note-${String(i).padStart(6, "0")}`, title: `Note ${i}`, content: body, format: "markdown", folderId: null, tagIds, pinned, archived, wordCount: 450, dailyDate: null, createdAt: at, updatedAt: at, ...noteKeys });
        tx.objectStore("tasks").put({ id: `bench-task-${String(i).padStart(6, "0")}`, title: `Task ${i}`, description: "", completed, completedAt: null, priority: 2, dueDate, recurrence: null, tagIds, parentId: null, sortOrder: i, createdAt: at, updatedAt: at, ...taskKeys });
      }
      tx.oncomplete = () => (db.close(), resolve());
      tx.onabort = () => reject(tx.error);
    };
    open.onerror = () => reject(open.error);
  });
}

/** What shows each first screen. */
export const MILESTONES = {
  header: '[data-testid="today-date"]',
  journal: '[data-testid="today"] .cm-line, [data-testid="today"] [data-testid="due-count"]',
  notesList: '[data-testid="note-row"]',
  todayReady: '[data-testid="today"] .cm-line',
};

const sidebarLink = (href) => `[data-testid="sidebar"] a[href="${href}"]`;

// What a person does on Today once its journal shows, each on a fresh start, and what shows the
// view it leads to. Both engines run these in the page (see `timeClick`), so each act is data the
// page can do: `{ click: selector }`, `{ key, ctrl, target }` (a key pressed on `target`, the
// focused element when none), or `{ blur: true }`. A `before` step is done first and, with a
// `selector`, waited on until painted; the time runs from the act to the first frame showing
// `selector` (with a text starting with `text`, when given).
export const CLICKS = [
  { label: "click Notes → list", act: { click: sidebarLink("/notes") }, selector: MILESTONES.notesList },
  { label: "click Tasks → list", act: { click: sidebarLink("/tasks") }, selector: '[data-testid="task-row"]' },
  { label: "click Calendar → counts", act: { click: sidebarLink("/calendar") }, selector: '[data-testid="note-count"]' },
  { label: "click tag → items", act: { click: sidebarLink("/tags/bench") }, selector: '[data-testid="tag-note"]' },
  { label: "click Trash → rows", act: { click: sidebarLink("/trash") }, selector: '[data-testid="trash-row"]' },
  {
    label: "palette → recent notes",
    // Out of the editor, where the shortcut would be the editor's.
    before: [{ act: { blur: true } }],
    act: { key: "k", ctrl: true },
    selector: '[data-testid="command-palette"] [data-testid="palette-label"]',
    text: "Note ",
  },
  {
    label: "back to Today → journal",
    before: [{ act: { click: sidebarLink("/notes") }, selector: MILESTONES.notesList }],
    act: { click: sidebarLink("/today") },
    selector: MILESTONES.journal,
  },
];

/** Views opened by their address on a cold start, and what shows each. */
export const OPENS = [
  { label: "open /notes → list", path: "/notes", selector: MILESTONES.notesList },
  { label: "open /tasks → list", path: "/tasks", selector: '[data-testid="task-row"]' },
  { label: "open /calendar → counts", path: "/calendar", selector: '[data-testid="note-count"]' },
  { label: "open /tags/bench → items", path: "/tags/bench", selector: '[data-testid="tag-note"]' },
  { label: "open /trash → rows", path: "/trash", selector: '[data-testid="trash-row"]' },
];

/**
 * In the page, at document start: notes the first frame that shows each watched element, in
 * milliseconds of the page's own clock (from the start of the navigation).
 */
export function recorder(watched) {
  const marks = { origin: performance.timeOrigin };
  window.__qmColdStart = marks;
  // Laid out, not only in the document: Today's editor is made, hidden, before its note is read.
  const shown = (selector) => [...document.querySelectorAll(selector)].some((e) => e.getClientRects().length > 0);
  for (const [name, selector] of Object.entries(watched)) {
    const check = () => {
      if (shown(selector)) requestAnimationFrame(() => (marks[name] = performance.now()));
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  }
}

/**
 * In the page, after `recorder`: once Today's journal is painted, does `click`'s steps and answers
 * the milliseconds from its act to the first frame that shows its view. Self-contained, since
 * both engines hand it to the page as text.
 */
export function timeClick(click) {
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const painted = async (selector, text = "") => {
    while (![...document.querySelectorAll(selector)].some((e) => e.getClientRects().length > 0 && e.textContent.startsWith(text))) await frame();
    await frame();
    return performance.now();
  };
  const perform = (act) => {
    if (act.blur) {
      document.activeElement?.blur();
    } else if (act.click) {
      const target = document.querySelector(act.click);
      // As a pointer does: the press moves the focus, the release clicks.
      const mouse = (type) => target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, composed: true, button: 0, view: window }));
      mouse("mousedown");
      target.focus();
      mouse("mouseup");
      target.click();
    } else if (act.key) {
      const target = (act.target ? document.querySelector(act.target) : document.activeElement) ?? document.body;
      const press = { key: act.key, ctrlKey: Boolean(act.ctrl), bubbles: true, cancelable: true, composed: true };
      target.dispatchEvent(new KeyboardEvent("keydown", press));
      target.dispatchEvent(new KeyboardEvent("keyup", press));
    } else {
      throw new Error(`no such act: ${JSON.stringify(act)}`);
    }
  };
  // A person clicks what shows: a link drawn after the journal (a tag's) is waited for.
  const shown = async (act) => {
    while (act.click && !document.querySelector(act.click)) await frame();
  };
  return (async () => {
    while (window.__qmColdStart?.journal === undefined) await frame();
    for (const step of click.before ?? []) {
      await shown(step.act);
      perform(step.act);
      if (step.selector) await painted(step.selector, step.text);
    }
    await shown(click.act);
    const clickAt = performance.now();
    perform(click.act);
    return (await painted(click.selector, click.text)) - clickAt;
  })();
}

/**
 * In the page, at document start, for a traced run: notes every IndexedDB request (what it reads,
 * when it was asked for and answered, how long its result took to unpack) and every stretch of
 * 25 ms or more in which the page ran no task, in `window.__qmTrace`, in milliseconds of the page's clock.
 */
export function idbTracer() {
  const trace = (window.__qmTrace = { requests: [], busy: [], clicks: [] });
  const now = () => performance.now();
  const key = (k) => (k instanceof Date ? k.toISOString() : String(k));
  const range = (r) => (r == null ? "" : r instanceof IDBKeyRange ? `${key(r.lower)}..${key(r.upper)}` : key(r));
  for (const [proto, kind] of [[IDBObjectStore.prototype, "store"], [IDBIndex.prototype, "index"]]) {
    for (const op of ["getAll", "getAllKeys", "count", "get", "openCursor", "openKeyCursor"]) {
      const original = proto[op];
      proto[op] = function (...args) {
        const request = original.apply(this, args);
        const entry = { op, of: kind === "index" ? `${this.objectStore.name}.${this.name}` : this.name, range: range(args[0]), asked: now() };
        trace.requests.push(entry);
        request.addEventListener("success", () => {
          entry.answered = now();
          const result = request.result;
          entry.records = Array.isArray(result) ? result.length : undefined;
          entry.unpackMs = now() - entry.answered;
        });
        request.addEventListener("error", () => ((entry.answered = now()), (entry.failed = request.error?.name)));
        return request;
      };
    }
  }
  let last = now();
  const tick = () => {
    const t = now();
    if (t - last >= 25) trace.busy.push([last, t - last]);
    last = t;
    setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  document.addEventListener("click", () => trace.clicks.push(now()), true);
}

/** A traced run as lines of text: what IndexedDB was asked from shortly before the click on, and the busy stretches. */
export function traceLines(label, trace, clickMs) {
  const at = trace.clicks[0] ?? 0;
  const ms = (t) => (t === undefined ? "   …" : String(Math.round(t - at)).padStart(5));
  const lines = [`${label}: the view shows ${Math.round(clickMs)} ms after the click (times from the click)`];
  for (const r of trace.requests.filter((r) => r.answered === undefined || r.answered > at - 100)) {
    lines.push(`  ${ms(r.asked)} → ${ms(r.answered)}  ${r.op} ${r.of} ${r.range}${r.records === undefined ? "" : ` (${r.records} records, unpacked in ${Math.round(r.unpackMs)} ms)`}${r.failed ? ` ${r.failed}` : ""}`);
  }
  const busy = trace.busy.filter(([start]) => start > at - 200).map(([start, length]) => `${Math.round(start - at)}+${Math.round(length)}`);
  lines.push(`  the page busy (from+ms): ${busy.join(" ")}`);
  return lines;
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** Every measure's runs by its label: Today's two, then each click and open. */
export const emptyFigures = () => Object.fromEntries(["Today's header", "journal painted", ...[...CLICKS, ...OPENS].map((m) => m.label)].map((label) => [label, []]));

/** One row of the report per library size: the median of each measure's runs. */
export const row = (n, figures) => ({ "notes and tasks": n, ...Object.fromEntries(Object.entries(figures).map(([label, runs]) => [label, Math.round(median(runs))])) });
