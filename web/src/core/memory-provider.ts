// The store kept in memory, for platforms without IndexedDB (and for tests).
// Nothing survives the page.
import { computeStats } from "./activity";
import {
  buildActivity,
  buildEvent,
  buildFolder,
  buildFolders,
  buildLink,
  buildNote,
  buildTag,
  buildTask,
  carried,
  copyRecord,
  nextSortOrder,
  patchEvent,
  patchFolder,
  patchNote,
  patchTag,
  patchTask,
  withIdAndCreatedAt,
} from "./build";
import { countNotesOnDays, notesOnDays, tasksDueBetween } from "./calendar-reads";
import type { DateKey } from "./ids";
import { archivedNotes, firstTasksOf, inOpenGroup, isTaggedNote, newestNotes, queryActivity, queryEvents, queryNotes, queryTasks, searchable, searchRecords, slice, sortByNumber } from "./filters";
import { notFound, RESTORABLE_STORES, type AddedCounts, type DataProvider, type NoteWriteOptions, type NotFoundKind, type ReadOptions, type RestorableBatch, type TaskCompletion } from "./provider";
import type {
  ActivityEvent,
  ActivityFilter,
  ActivityMetadata,
  ActivityStats,
  ActivityType,
  CalendarEvent,
  CrossLink,
  EventFilter,
  EventInput,
  EventPatch,
  FirstTasks,
  FirstTasksQuery,
  OpenTaskGroup,
  Folder,
  FolderInput,
  FolderPatch,
  LinkInput,
  Note,
  NoteFilter,
  NoteInput,
  NotePatch,
  NoteTemplate,
  NoteTemplateInput,
  NoteTemplatePatch,
  SearchResult,
  Tag,
  TagPatch,
  Task,
  TaskFilter,
  TaskInput,
  TaskPatch,
  TaskTemplate,
  TaskTemplateInput,
  WorkflowTemplate,
  WorkflowTemplateInput,
} from "./records";
import { settleDueDay } from "./due-day";

/**
 * `DataProvider` over one map per store, iterating in insertion order.
 * Records go in and come out as copies, so no caller can change the store
 * by editing a record it holds.
 */
export class MemoryProvider implements DataProvider {
  readonly name = "memory" as const;
  private notes = new Map<string, Note>();
  private tasks = new Map<string, Task>();
  private tags = new Map<string, Tag>();
  private folders = new Map<string, Folder>();
  private links = new Map<string, CrossLink>();
  private noteTemplates = new Map<string, NoteTemplate>();
  private taskTemplates = new Map<string, TaskTemplate>();
  private workflowTemplates = new Map<string, WorkflowTemplate>();
  private events = new Map<string, CalendarEvent>();
  private activity = new Map<string, ActivityEvent>();

  async init(): Promise<void> {}

  async close(): Promise<void> {
    for (const map of [
      this.notes, this.tasks, this.tags, this.folders, this.links,
      this.noteTemplates, this.taskTemplates, this.workflowTemplates, this.events, this.activity,
    ]) map.clear();
  }

  private store<T extends { id: string }>(map: Map<string, T>, record: T): T {
    map.set(record.id, copyRecord(record));
    return copyRecord(record);
  }

  private one<T>(map: Map<string, T>, id: string): T | null {
    const r = map.get(id);
    return r === undefined ? null : copyRecord(r);
  }

  /** Stores what `change` makes of the stored record; fails with "<Kind> <id> not found" when there is none. */
  private update<T extends { id: string }>(map: Map<string, T>, id: string, kind: NotFoundKind, change: (stored: T) => T): T {
    const stored = map.get(id);
    if (!stored) throw notFound(kind, id);
    return this.store(map, change(stored));
  }

  async getNotes(filter?: NoteFilter, options?: ReadOptions): Promise<Note[]> {
    options?.signal?.throwIfAborted();
    return queryNotes([...this.notes.values()], filter).map(copyRecord);
  }
  async getNote(id: string): Promise<Note | null> {
    return this.one(this.notes, id);
  }
  async createNote(input: NoteInput): Promise<Note> {
    return this.store(this.notes, buildNote(input, new Date()));
  }
  async createNotes(inputs: readonly NoteInput[]): Promise<Note[]> {
    const at = new Date();
    return inputs.map((input) => this.store(this.notes, buildNote(input, at)));
  }
  async updateNote(id: string, patch: NotePatch, options?: NoteWriteOptions): Promise<Note> {
    return this.update(this.notes, id, "Note", (stored) => patchNote(stored, patch, new Date(), options?.basedOn));
  }
  async deleteNote(id: string): Promise<void> {
    this.notes.delete(id);
  }
  async getArchivedNotes(limit?: number): Promise<Note[]> {
    return slice(archivedNotes([...this.notes.values()]), 0, limit).map(copyRecord);
  }

  async getPinnedNotes(): Promise<Note[]> {
    return newestNotes([...this.notes.values()], (n) => n.pinned === true && n.archived !== true).map(copyRecord);
  }

  async getTaggedNotes(limit?: number, options?: ReadOptions): Promise<Note[]> {
    options?.signal?.throwIfAborted();
    return slice(newestNotes([...this.notes.values()], isTaggedNote), 0, limit).map(copyRecord);
  }

  async getOpenTasksWithoutDueDate(options?: ReadOptions): Promise<Task[]> {
    options?.signal?.throwIfAborted();
    return queryTasks([...this.tasks.values()], { completed: false }).filter((t) => !t.dueDate).map(copyRecord);
  }

  async countOpenTasks(group: OpenTaskGroup, options?: ReadOptions): Promise<number> {
    options?.signal?.throwIfAborted();
    return [...this.tasks.values()].filter((t) => inOpenGroup(t, group)).length;
  }

  async getRecentNotes(limit: number): Promise<Note[]> {
    return queryNotes([...this.notes.values()], { sortBy: "updated", sortOrder: "desc", limit }).map(copyRecord);
  }

  async hasNotesOrTasks(): Promise<boolean> {
    return this.tasks.size > 0 || [...this.notes.values()].some((n) => !n.archived);
  }

  async getFirstTasks(query: FirstTasksQuery, options?: ReadOptions): Promise<FirstTasks> {
    options?.signal?.throwIfAborted();
    return firstTasksOf([...this.tasks.values()], query);
  }

  async getTasks(filter?: TaskFilter, options?: ReadOptions): Promise<Task[]> {
    options?.signal?.throwIfAborted();
    return queryTasks([...this.tasks.values()], filter).map(copyRecord);
  }
  async getTask(id: string): Promise<Task | null> {
    return this.one(this.tasks, id);
  }
  async createTask(input: TaskInput): Promise<Task> {
    return this.store(this.tasks, buildTask(input, nextSortOrder(this.tasks.values()), new Date()));
  }
  async updateTask(id: string, patch: TaskPatch): Promise<Task> {
    return this.update(this.tasks, id, "Task", (stored) => patchTask(stored, patch, new Date()));
  }
  async setTaskCompleted(id: string, completed: boolean): Promise<TaskCompletion> {
    let changed = false;
    const task = this.update(this.tasks, id, "Task", (stored) => {
      changed = stored.completed !== completed;
      return patchTask(stored, { completed }, new Date());
    });
    return { task, changed };
  }
  async deleteTask(id: string): Promise<void> {
    this.tasks.delete(id);
  }

  async getTags(): Promise<Tag[]> {
    return [...this.tags.values()].map(copyRecord);
  }
  async createTag(name: string, color?: string | null, system?: boolean): Promise<Tag> {
    return this.store(this.tags, buildTag(name, color, system, new Date()));
  }
  async createTags(names: readonly string[]): Promise<Tag[]> {
    const at = new Date();
    return names.map((name) => this.store(this.tags, buildTag(name, null, undefined, at)));
  }
  async deleteTag(id: string): Promise<void> {
    this.tags.delete(id);
  }
  async updateTag(id: string, patch: TagPatch): Promise<Tag> {
    return this.update(this.tags, id, "Tag", (stored) => patchTag(stored, patch));
  }

  async getFolders(): Promise<Folder[]> {
    return sortByNumber([...this.folders.values()], (f) => f.sortOrder).map(copyRecord);
  }
  async createFolder(name: string, parentId?: string | null): Promise<Folder> {
    return this.store(this.folders, buildFolder(name, parentId, nextSortOrder(this.folders.values()), new Date()));
  }
  async createFolders(inputs: readonly FolderInput[]): Promise<Folder[]> {
    // Built in full before any is stored: a bad input leaves the store as it was.
    const made = buildFolders(inputs, nextSortOrder(this.folders.values()), new Date());
    return made.map((folder) => this.store(this.folders, folder));
  }
  async updateFolder(id: string, patch: FolderPatch): Promise<Folder> {
    return this.store(this.folders, patchFolder([...this.folders.values()], id, patch));
  }
  async deleteFolder(id: string): Promise<void> {
    this.folders.delete(id);
  }

  async getLinks(sourceType: string, sourceId: string): Promise<CrossLink[]> {
    return [...this.links.values()].filter((l) => l.sourceType === sourceType && l.sourceId === sourceId).map(copyRecord);
  }
  async createLink(input: LinkInput): Promise<CrossLink> {
    return this.store(this.links, buildLink(input, new Date()));
  }
  async createLinks(inputs: readonly LinkInput[]): Promise<CrossLink[]> {
    const at = new Date();
    return inputs.map((input) => this.store(this.links, buildLink(input, at)));
  }
  async deleteLink(id: string): Promise<void> {
    this.links.delete(id);
  }

  async search(query: string): Promise<SearchResult[]> {
    return searchRecords([...this.notes.values()].map(searchable), [...this.tasks.values()], query);
  }
  async getDailyNote(date: string): Promise<Note | null> {
    for (const n of this.notes.values()) if (n.dailyDate === date) return copyRecord(n);
    return null;
  }

  async getNoteTemplates(): Promise<NoteTemplate[]> {
    return sortByNumber([...this.noteTemplates.values()], (t) => t.sortOrder).map(copyRecord);
  }
  async getNoteTemplate(id: string): Promise<NoteTemplate | null> {
    return this.one(this.noteTemplates, id);
  }
  async createNoteTemplate(input: NoteTemplateInput): Promise<NoteTemplate> {
    return this.store(this.noteTemplates, withIdAndCreatedAt(input, new Date()));
  }
  async updateNoteTemplate(id: string, patch: NoteTemplatePatch): Promise<NoteTemplate> {
    return this.update(this.noteTemplates, id, "Template", (stored) => ({ ...stored, ...carried(patch), id: stored.id }));
  }
  async deleteNoteTemplate(id: string): Promise<void> {
    this.noteTemplates.delete(id);
  }

  async getTaskTemplates(): Promise<TaskTemplate[]> {
    return sortByNumber([...this.taskTemplates.values()], (t) => t.sortOrder).map(copyRecord);
  }
  async createTaskTemplate(input: TaskTemplateInput): Promise<TaskTemplate> {
    return this.store(this.taskTemplates, withIdAndCreatedAt(input, new Date()));
  }
  async deleteTaskTemplate(id: string): Promise<void> {
    this.taskTemplates.delete(id);
  }

  async getWorkflowTemplates(): Promise<WorkflowTemplate[]> {
    return sortByNumber([...this.workflowTemplates.values()], (t) => t.sortOrder).map(copyRecord);
  }
  async createWorkflowTemplate(input: WorkflowTemplateInput): Promise<WorkflowTemplate> {
    return this.store(this.workflowTemplates, withIdAndCreatedAt(input, new Date()));
  }
  async deleteWorkflowTemplate(id: string): Promise<void> {
    this.workflowTemplates.delete(id);
  }

  async getEvents(filter?: EventFilter): Promise<CalendarEvent[]> {
    return queryEvents([...this.events.values()], filter).map(copyRecord);
  }
  async getEvent(id: string): Promise<CalendarEvent | null> {
    return this.one(this.events, id);
  }
  async createEvent(input: EventInput): Promise<CalendarEvent> {
    return this.store(this.events, buildEvent(input, new Date()));
  }
  async updateEvent(id: string, patch: EventPatch): Promise<CalendarEvent> {
    return this.update(this.events, id, "Event", (stored) => patchEvent(stored, patch, new Date()));
  }
  async deleteEvent(id: string): Promise<void> {
    this.events.delete(id);
  }

  async logActivity(type: ActivityType, metadata?: ActivityMetadata): Promise<ActivityEvent> {
    return this.store(this.activity, buildActivity(type, metadata, new Date()));
  }
  async getActivityEvents(filter?: ActivityFilter): Promise<ActivityEvent[]> {
    return queryActivity([...this.activity.values()], filter).map(copyRecord);
  }
  async getStats(timeZone?: string, options?: ReadOptions): Promise<ActivityStats> {
    options?.signal?.throwIfAborted();
    return computeStats([...this.activity.values()], new Date(), timeZone);
  }
  async putActivity(event: ActivityEvent): Promise<void> {
    this.store(this.activity, event);
  }

  async addMissing(batch: RestorableBatch): Promise<AddedCounts> {
    // Every copy is made before the first one is stored: a record that cannot be copied stores nothing.
    const staged: [Map<string, { id: string }>, { id: string }][] = [];
    const counts = Object.fromEntries(RESTORABLE_STORES.map((s) => [s, 0])) as AddedCounts;
    for (const store of RESTORABLE_STORES) {
      const map = this[store] as Map<string, { id: string }>;
      const seen = new Set<string>();
      for (const record of batch[store] ?? []) {
        if (map.has(record.id) || seen.has(record.id)) continue;
        seen.add(record.id);
        // A due day is its local midnight here, as a read from the database gives it.
        staged.push([map, store === "tasks" ? settleDueDay(copyRecord(record)) : copyRecord(record)]);
        counts[store]++;
      }
    }
    for (const [map, copy] of staged) map.set(copy.id, copy);
    return counts;
  }

  async getNotesOnDays(first: DateKey, last: DateKey): Promise<Note[]> {
    return notesOnDays([...this.notes.values()], first, last).map(copyRecord);
  }

  async countNotesOnDays(first: DateKey, last: DateKey): Promise<Map<DateKey, number>> {
    return countNotesOnDays([...this.notes.values()], first, last);
  }

  async getTasksDueBetween(from: Date, to: Date): Promise<Task[]> {
    return tasksDueBetween([...this.tasks.values()], from, to).map(copyRecord);
  }
}
