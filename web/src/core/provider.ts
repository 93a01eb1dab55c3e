// The one storage interface. Views reach records through nothing else.
import type { ActivityEvent, ActivityFilter, ActivityMetadata, ActivityStats, ActivityType, CalendarEvent, CrossLink, EventFilter, EventInput, EventPatch, FirstTasks, FirstTasksQuery, OpenTaskGroup, Folder, FolderInput, FolderPatch, LinkInput, Note, NoteFilter, NoteInput, NotePatch, NoteTemplate, NoteTemplateInput, NoteTemplatePatch, SearchResult, Tag, TagPatch, Task, TaskFilter, TaskInput, TaskPatch, TaskTemplate, TaskTemplateInput, WorkflowTemplate, WorkflowTemplateInput } from "./records";
import type { DateKey } from "./ids";

/**
 * Asynchronous access to every record of the user. Implemented by
 * `IndexedDbProvider` (persistent) and `MemoryProvider` (lost with the page).
 *
 * Writes resolve only once they are durable in the store and reject when the
 * store refuses them; the update operations read and write atomically, so
 * concurrent patches of one record never lose each other. The update
 * operations fail with "<Kind> <id> not found" for a missing record; the
 * single-record reads give null; deletes of a missing id succeed.
 */
export interface DataProvider {
  /** "indexeddb" or "memory". */
  readonly name: "indexeddb" | "memory";

  /** Prepares storage; runs once before anything else (and again after `close`). */
  init(): Promise<void>;
  /** Releases storage; the memory store forgets everything. */
  close(): Promise<void>;

  /**
   * Notes not in the Trash, filtered, sorted (default: updated, newest first) and sliced. Once
   * `options.signal` aborts, the read may stop (nobody else waiting for the same read) and reject
   * with an `AbortError`.
   */
  getNotes(filter?: NoteFilter, options?: ReadOptions): Promise<Note[]>;
  /** One note, Trash included, or null. */
  getNote(id: string): Promise<Note | null>;
  /** Creates a note with the defaults for every field not given. */
  createNote(input: NoteInput): Promise<Note>;
  /**
   * The patch over the stored note; stamps `updatedAt` (always later than the stored one),
   * recounts `wordCount` when `content` changes. With `basedOn`, the `updatedAt` of the version
   * the change started from, a note stored since in another version is left as it is and the
   * write fails with `StaleNoteError`, checked in the same transaction as the write.
   */
  updateNote(id: string, patch: NotePatch, options?: NoteWriteOptions): Promise<Note>;
  /** Deletes a note for good. */
  deleteNote(id: string): Promise<void>;
  /**
   * Creates many notes in one write, all or none (an import): the notes in the order given,
   * built as `createNote` builds each.
   */
  createNotes(inputs: readonly NoteInput[]): Promise<Note[]>;

  /**
   * Tasks, filtered, by `sortOrder` ascending, sliced. Once `options.signal` aborts, the read
   * may stop (nobody else waiting for the same read) and reject with an `AbortError`.
   */
  getTasks(filter?: TaskFilter, options?: ReadOptions): Promise<Task[]>;
  /** One task or null. */
  getTask(id: string): Promise<Task | null>;
  /**
   * The open tasks without a due date, by `sortOrder` ascending as `getTasks` gives them (Today's
   * unassigned list), read without the rest of the store. `getTasks` with `completed` false and
   * `dueBy` is read the same way, through the open tasks' due times. `options.signal` as for `getTasks`.
   */
  getOpenTasksWithoutDueDate(options?: ReadOptions): Promise<Task[]>;
  /**
   * How many open tasks `group` holds (those `getOpenTasksWithoutDueDate` gives, or those due
   * before its time), counted without reading them where the store can. Rejects once `signal`
   * aborts (see `ReadOptions`).
   */
  countOpenTasks(group: OpenTaskGroup, options?: ReadOptions): Promise<number>;
  /** Creates a task; its `sortOrder` is one more than the largest stored one (0 for the first). */
  createTask(input: TaskInput): Promise<Task>;
  /** The patch over the stored task; `completedAt` follows `completed`. */
  updateTask(id: string, patch: TaskPatch): Promise<Task>;
  /**
   * Marks a task completed or open, as `updateTask` with `{ completed }` does, and says whether
   * that changed it: told in the write itself, so of two pages completing one task at the same
   * moment exactly one hears `changed` (and records the completion).
   */
  setTaskCompleted(id: string, completed: boolean): Promise<TaskCompletion>;
  /** Deletes a task; its subtasks keep their `parentId`. */
  deleteTask(id: string): Promise<void>;

  /** Every tag in storage order. */
  getTags(): Promise<Tag[]>;
  /** Creates a tag; `system` is present only when `system` is true. */
  createTag(name: string, color?: string | null, system?: boolean): Promise<Tag>;
  /** Creates many tags in one write, all or none: in the order given, each as `createTag(name)` builds it. */
  createTags(names: readonly string[]): Promise<Tag[]>;
  /** Deletes a tag; ids in records stay. */
  deleteTag(id: string): Promise<void>;
  /** Takes `name`, `color` and `system` from the patch, each only when present. */
  updateTag(id: string, patch: TagPatch): Promise<Tag>;

  /** Every folder by `sortOrder` ascending. */
  getFolders(): Promise<Folder[]>;
  /** Creates a folder; its `sortOrder` is one more than the largest stored one (0 for the first). */
  createFolder(name: string, parentId?: string | null): Promise<Folder>;
  /**
   * Creates many folders in one write, all or none, in the order given; their `sortOrder`s follow
   * on from the largest stored one, as one `createFolder` after another would give them. Throws a
   * `RangeError` (and writes nothing) for a `parentIndex` that names no earlier input.
   */
  createFolders(inputs: readonly FolderInput[]): Promise<Folder[]>;
  /**
   * Renames or moves a folder in one write; its id and its subfolders' ids stay, so notes stay
   * in it. Refuses a parent that is missing, the folder itself or a folder below it.
   */
  updateFolder(id: string, patch: FolderPatch): Promise<Folder>;
  /** Deletes a folder; notes and subfolders keep their references. */
  deleteFolder(id: string): Promise<void>;

  /** Links from one record, in storage order. */
  getLinks(sourceType: string, sourceId: string): Promise<CrossLink[]>;
  /** Creates a link: the input plus `id` and `createdAt`. */
  createLink(input: LinkInput): Promise<CrossLink>;
  /** Creates many links in one write, all or none. */
  createLinks(inputs: readonly LinkInput[]): Promise<CrossLink[]>;
  /** Deletes a link. */
  deleteLink(id: string): Promise<void>;

  /** Notes (Trash included) and tasks containing the query; title hits first. */
  search(query: string): Promise<SearchResult[]>;
  /** The first note in storage order whose `dailyDate` is the key, Trash included, or null. */
  getDailyNote(date: DateKey): Promise<Note | null>;

  /** Note templates by `sortOrder` ascending. */
  getNoteTemplates(): Promise<NoteTemplate[]>;
  /** One note template or null. */
  getNoteTemplate(id: string): Promise<NoteTemplate | null>;
  /** Stores a note template: the record plus `id` and `createdAt`. */
  createNoteTemplate(input: NoteTemplateInput): Promise<NoteTemplate>;
  /** The patch over the stored template; fails with "Template <id> not found". */
  updateNoteTemplate(id: string, patch: NoteTemplatePatch): Promise<NoteTemplate>;
  /** Deletes a note template. */
  deleteNoteTemplate(id: string): Promise<void>;

  /** Task templates by `sortOrder` ascending. */
  getTaskTemplates(): Promise<TaskTemplate[]>;
  /** Stores a task template: the record plus `id` and `createdAt`. */
  createTaskTemplate(input: TaskTemplateInput): Promise<TaskTemplate>;
  /** Deletes a task template. */
  deleteTaskTemplate(id: string): Promise<void>;

  /** Workflow templates by `sortOrder` ascending. */
  getWorkflowTemplates(): Promise<WorkflowTemplate[]>;
  /** Stores a workflow template: the record plus `id` and `createdAt`. */
  createWorkflowTemplate(input: WorkflowTemplateInput): Promise<WorkflowTemplate>;
  /** Deletes a workflow template. */
  deleteWorkflowTemplate(id: string): Promise<void>;

  /** Stored events (repeating ones unexpanded), filtered, by `startTime` ascending. */
  getEvents(filter?: EventFilter): Promise<CalendarEvent[]>;
  /** One event or null. */
  getEvent(id: string): Promise<CalendarEvent | null>;
  /** Creates an event with the defaults for every field not given. */
  createEvent(input: EventInput): Promise<CalendarEvent>;
  /** The patch over the stored event; stamps `updatedAt`. */
  updateEvent(id: string, patch: EventPatch): Promise<CalendarEvent>;
  /** Deletes an event. */
  deleteEvent(id: string): Promise<void>;

  /** Records one activity with the points of its type, timestamped now. */
  logActivity(type: ActivityType, metadata?: ActivityMetadata): Promise<ActivityEvent>;
  /** Activity, filtered, newest first; a non-zero `limit` keeps the first ones. */
  getActivityEvents(filter?: ActivityFilter): Promise<ActivityEvent[]>;
  /**
   * Karma, level and streaks computed from the whole log, by the calendar days of `timeZone` (the
   * platform's when none). Once `options.signal` aborts, the read of the log stops and rejects
   * with an `AbortError`.
   */
  getStats(timeZone?: string, options?: ReadOptions): Promise<ActivityStats>;
  /** Stores an activity record unchanged, under its own id. */
  putActivity(event: ActivityEvent): Promise<void>;

  /**
   * The notes in the Trash, most recently updated first, ties in storage order (what the Trash view
   * lists); with `limit`, the first `limit` of them, read without the rest of the store.
   */
  getArchivedNotes(limit?: number): Promise<Note[]>;

  /**
   * The pinned notes outside the Trash, most recently updated first, ties in storage order: the
   * pinned group of a newest-first notes list, read without the rest of the store.
   */
  getPinnedNotes(): Promise<Note[]>;

  /**
   * The notes outside the Trash with at least one tag, most recently updated first, ties in id
   * order (what a tag page lists); with `limit`, the first `limit` of them, read without the rest
   * of the store. Once `options.signal` aborts, the read stops and rejects with an `AbortError`.
   */
  getTaggedNotes(limit?: number, options?: ReadOptions): Promise<Note[]>;

  /**
   * Stores, unchanged and under their own ids, the records whose id their store
   * does not hold yet, over every store of the batch in one write: all or
   * none. A record that exists is never touched. Answers how many were added
   * to each store. Restoring a backup is its one use.
   */
  addMissing(batch: RestorableBatch): Promise<AddedCounts>;

  /**
   * The `limit` most recently updated notes outside the Trash, newest first:
   * a list's first screen, read without the whole store where it can be.
   */
  getRecentNotes(limit: number): Promise<Note[]>;

  /** Whether the store holds a note outside the Trash or any task, without reading them all. */
  hasNotesOrTasks(): Promise<boolean>;

  /**
   * The first tasks of a query (a list's first screen), read without the whole store where it
   * can be: through an index of the query's order (the open tasks' keys where `within` names
   * their group; completed tasks by completion time), a bounded number of records. Rejects once
   * `signal` aborts (see `ReadOptions`).
   */
  getFirstTasks(query: FirstTasksQuery, options?: ReadOptions): Promise<FirstTasks>;

  /**
   * The notes outside the Trash that the calendar shows on the local days
   * `first` to `last`, both included: a note with a `dailyDate` on that day,
   * any other on the local day of its `createdAt`. In the order `getNotes()`
   * gives. Reads only those days where it can: a calendar's months, not the
   * whole store. Fails with a RangeError for a day that is not YYYY-MM-DD.
   */
  getNotesOnDays(first: DateKey, last: DateKey): Promise<Note[]>;

  /**
   * How many of the notes `getNotesOnDays` gives for `first` to `last` the calendar files on
   * each of those days; a day without notes is not in the map. Counted without reading the
   * notes where it can: a month grid's figures, not their bodies. Fails as `getNotesOnDays` does.
   */
  countNotesOnDays(first: DateKey, last: DateKey): Promise<Map<DateKey, number>>;

  /**
   * The tasks due from `from` to `to`, both included (completed ones and
   * subtasks too), by `sortOrder` ascending like `getTasks()`; read without
   * the whole store where it can be. Fails with a RangeError for an invalid date.
   */
  getTasksDueBetween(from: Date, to: Date): Promise<Task[]>;
}

/** Rows enough for a list's first screen in a tall window. */
export const FIRST_SCREEN_ROWS = 30;

/** How a caller reads: `signal` says when it no longer waits for the answer. */
export interface ReadOptions {
  signal?: AbortSignal;
}

/** The record type kept in each store that a backup carries. */
export interface RecordsByStore {
  notes: Note;
  tasks: Task;
  tags: Tag;
  folders: Folder;
  links: CrossLink;
  noteTemplates: NoteTemplate;
  taskTemplates: TaskTemplate;
  workflowTemplates: WorkflowTemplate;
  events: CalendarEvent;
}

/** A store that a backup carries and a restore may add to. */
export type RestorableStore = keyof RecordsByStore;

/** Records for some of the stores a backup carries (what one restore writes). */
export type RestorableBatch = { readonly [K in RestorableStore]?: readonly RecordsByStore[K][] };

/** How many records `addMissing` added to each store, 0 for a store it was not given. */
export type AddedCounts = Record<RestorableStore, number>;

/** The stores a restore writes, tags first (the others refer to them). */
export const RESTORABLE_STORES: readonly RestorableStore[] = [
  "tags",
  "folders",
  "notes",
  "tasks",
  "links",
  "noteTemplates",
  "taskTemplates",
  "workflowTemplates",
  "events",
];

/** The error an update of a missing record fails with: "Note abc not found". */
export function notFound(kind: NotFoundKind, id: string): NotFoundError {
  return new NotFoundError(`${kind} ${id} not found`);
}

/** What `setTaskCompleted` did: the task as stored, and whether `completed` was flipped by this call. */
export interface TaskCompletion {
  task: Task;
  changed: boolean;
}

/** Options of `updateNote`. */
export interface NoteWriteOptions {
  /** The `updatedAt` of the stored version the patch was made against. */
  basedOn?: Date;
}

/** A save named a version of the note that is no longer the stored one; `stored` is the stored note. */
export class StaleNoteError extends Error {
  override name = "StaleNoteError";
  constructor(
    readonly stored: Note,
    basedOn: Date,
  ) {
    super(`Note ${stored.id} was saved at ${new Date(stored.updatedAt).toISOString()}, after the version of ${basedOn.toISOString()} this change was based on`);
  }
}

/** The kinds of record an update can miss. */
export type NotFoundKind = "Note" | "Task" | "Tag" | "Folder" | "Template" | "Event";

/** An update or move named a record that is not stored. */
export class NotFoundError extends Error {
  override name = "NotFoundError";
}
