// What the cold-start benchmarks share, so that Chromium and the desktop window are timed on the
// same library and the same milestones: the seeding, the selectors that mark each first screen,
// and the row each size becomes.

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
        tx.objectStore("notes").put({ id: `bench-note-${String(i).padStart(6, "0")}`, title: `Note ${i}`, content: body, format: "markdown", folderId: null, tagIds, pinned: i % 500 === 0, archived: i % 100 === 1, wordCount: 450, dailyDate: null, createdAt: at, updatedAt: at });
        tx.objectStore("tasks").put({ id: `bench-task-${String(i).padStart(6, "0")}`, title: `Task ${i}`, description: "", completed: i % 3 === 0, completedAt: null, priority: 2, dueDate: i % 4 === 0 ? at : null, recurrence: null, tagIds, parentId: null, sortOrder: i, createdAt: at, updatedAt: at });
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
  notesLink: '[data-testid="sidebar"] a[href="/notes"]',
  todayReady: '[data-testid="today"] .cm-line',
};

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** One row of the report per library size, from the milliseconds of each run. */
export const row = (n, figures) => ({
  "notes and tasks": n,
  "Today's header": Math.round(median(figures.header)),
  "journal painted": Math.round(median(figures.journal)),
  "click Notes → list": Math.round(median(figures.clickNotes)),
  "open /notes → list": Math.round(median(figures.openNotes)),
});
