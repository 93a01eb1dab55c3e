// The records the user keeps and the query arguments of the store. Plain
// values only: everything here crosses the storage interface as data.
import type { DateKey } from "./ids";

/** A markdown note, journal entries included (`dailyDate` set). */
export interface Note {
  id: string;
  title: string;
  content: string;
  format: string;
  folderId: string | null;
  tagIds: string[];
  pinned: boolean;
  /** True while the note is in the Trash. */
  archived: boolean;
  wordCount: number;
  dailyDate: DateKey | null;
  createdAt: Date;
  updatedAt: Date;
}

/** Task priority: 1 Low, 2 Medium, 3 High, 4 Urgent. */
export type Priority = 1 | 2 | 3 | 4;

/** A task; `parentId` makes it a subtask. */
export interface Task {
  id: string;
  title: string;
  description: string;
  completed: boolean;
  completedAt: Date | null;
  priority: number;
  dueDate: Date | null;
  /** The day (YYYY-MM-DD) of a date-only due date, which `dueDate` then holds as local midnight; null for a due time or none. */
  dueDay?: DateKey | null;
  /** Repeating rule text, or null. */
  recurrence: string | null;
  tagIds: string[];
  parentId: string | null;
  sortOrder: number;
  createdAt: Date;
  updatedAt: Date;
}

/** A tag shared by notes, tasks and events; "/" in the name nests it. */
export interface Tag {
  id: string;
  name: string;
  color: string | null;
  /** Present, as true, only on system tags. */
  system?: true;
  createdAt: Date;
}

/** A folder of notes; folders nest through `parentId`. */
export interface Folder {
  id: string;
  name: string;
  parentId: string | null;
  sortOrder: number;
  createdAt: Date;
}

/**
 * One folder of a `createFolders` call. Its parent is a stored folder (`parentId`) or, with
 * `parentIndex`, the folder made from an earlier input of the same call.
 */
export interface FolderInput {
  name: string;
  parentId?: string | null;
  parentIndex?: number;
}

/** A link between two records (a wiki link, or a workflow note's link to a task). */
export interface CrossLink {
  sourceType: string;
  sourceId: string;
  targetType: string;
  targetId: string;
  label: string | null;
  id: string;
  createdAt: Date;
}

/** The category of a note template. */
export type TemplateCategory = "daily" | "note" | "lifestyle" | "custom";

/** A note template; its content carries the {{date}}, {{time}}, {{day_of_week}} and {{title}} placeholders. */
export interface NoteTemplate {
  name: string;
  description: string;
  content: string;
  /** A `TemplateCategory`, or a category of the user's own. */
  category: string;
  tagNames: string[];
  builtIn: boolean;
  sortOrder: number;
  id: string;
  createdAt: Date;
}

/** One node of a workflow's task tree; never stored alone. */
export interface TaskSpec {
  title: string;
  priority: number;
  /** null, or an optional sign, a whole number and d, w or m ("-14d"). */
  dueDateOffset: string | null;
  tagNames: string[];
  subtasks: TaskSpec[];
}

/** The note part of a workflow template. */
export interface WorkflowNoteTemplate {
  name: string;
  description: string;
  content: string;
  /** A `TemplateCategory`, or a category of the user's own. */
  category: string;
  tagNames: string[];
}

/** The task tree of a workflow template (also the shape of a `TaskTemplate`). */
export interface WorkflowTaskTemplate {
  name: string;
  description: string;
  tasks: TaskSpec[];
}

/** A stored task template; nothing in the app creates one, the backup reads them. */
export interface TaskTemplate extends WorkflowTaskTemplate {
  builtIn: boolean;
  sortOrder: number;
  id: string;
  createdAt: Date;
}

/** A workflow: a note and its task tree created in one step. */
export interface WorkflowTemplate {
  name: string;
  description: string;
  noteTemplate: WorkflowNoteTemplate;
  taskTemplate: WorkflowTaskTemplate;
  builtIn: boolean;
  sortOrder: number;
  id: string;
  createdAt: Date;
}

/** A calendar event; a repeating one is a single record with `recurrence` set. */
export interface CalendarEvent {
  id: string;
  title: string;
  startTime: Date;
  endTime: Date;
  allDay: boolean;
  color: string | null;
  location: string | null;
  description: string;
  tagIds: string[];
  recurrence: string | null;
  /** IANA zone name, or null. */
  timezone: string | null;
  createdAt: Date;
  updatedAt: Date;
}

/** The five kinds of scored activity. */
export type ActivityType = "task_complete" | "journal_write" | "note_create" | "focus_complete" | "app_open";

/** Extra facts stored with an activity, by type. */
export interface ActivityMetadata {
  taskId?: string;
  noteId?: string;
  wordCount?: number;
  durationSeconds?: number;
  [key: string]: unknown;
}

/** One entry of the activity log. */
export interface ActivityEvent {
  id: string;
  type: ActivityType;
  points: number;
  /** ISO 8601 UTC text with milliseconds, 24 characters. */
  timestamp: string;
  metadata?: ActivityMetadata;
}

/** Activity statistics: karma, level and streaks over UTC days. */
export interface ActivityStats {
  totalKarma: number;
  level: string;
  currentStreak: number;
  longestStreak: number;
  /** YYYY-MM-DD of the latest active UTC day, or "". */
  lastActiveDate: string;
}

/** One hit of `search`. */
export interface SearchResult {
  type: "note" | "task";
  id: string;
  title: string;
  snippet: string;
  /** 1 for a title hit, 0.5 for a body hit. */
  score: number;
}

/** Arguments of `getNotes`; every key optional, empty text or list filters nothing. */
export interface NoteFilter {
  folderId?: string;
  tagIds?: string[];
  search?: string;
  sortBy?: "title" | "created" | "updated";
  sortOrder?: "asc" | "desc";
  offset?: number;
  limit?: number;
}

/** Arguments of `getTasks`. */
export interface TaskFilter {
  completed?: boolean;
  dueBy?: Date;
  priority?: number;
  tagIds?: string[];
  search?: string;
  offset?: number;
  limit?: number;
}

/**
 * Which tasks `getFirstTasks` reads: those `keep` accepts, in `getTasks` order (`sortOrder`); or
 * due at or after `dueFrom`, by due date (`dueDate`); or completed, most recently completed first
 * (`completedAt`, else `updatedAt`: `completed`); equal keys in `getTasks` order; at most `limit`.
 * `within` promises that `keep` accepts only open tasks of that group, so the store may read that
 * group's index alone.
 */
export type FirstTasksQuery = {
  keep: (task: Task) => boolean;
  limit: number;
} & ({ order: "sortOrder"; within?: OpenTaskGroup } | { order: "dueDate"; dueFrom: Date; within?: "open" } | { order: "completed" });

/** A group of open tasks that an index holds: those without a due date, or those due before a time. */
export type OpenTaskGroup = { undated: true } | { dueBefore: Date };

/** What `getFirstTasks` answers. */
export interface FirstTasks {
  /**
   * The first tasks of the query in its order: exactly the start of what a whole read would give,
   * at most `limit`, fewer when that is all there is or when a bounded read found no more.
   */
  tasks: Task[];
  /** True when `tasks` holds every task of the query. */
  complete: boolean;
}

/** Arguments of `getEvents`; the stored record's own times are tested, occurrences are not expanded. */
export interface EventFilter {
  from?: Date;
  to?: Date;
  tagIds?: string[];
}

/** Arguments of `getActivityEvents`; `since`/`until` are ISO UTC text compared with `timestamp`. */
export interface ActivityFilter {
  type?: ActivityType;
  since?: string;
  until?: string;
  /** 0 or absent: no limit. */
  limit?: number;
}

/** What `createNote` takes. */
export interface NoteInput {
  title: string;
  content?: string;
  format?: string;
  folderId?: string | null;
  tagIds?: string[];
  dailyDate?: DateKey | null;
}

/** What `createTask` takes. */
export interface TaskInput {
  title: string;
  description?: string;
  priority?: number;
  dueDate?: Date | null;
  /** A date-only due day; it sets `dueDate` to that day's local midnight. */
  dueDay?: DateKey | null;
  recurrence?: string | null;
  tagIds?: string[];
  parentId?: string | null;
}

/** What `createEvent` takes. */
export interface EventInput {
  title: string;
  startTime: Date;
  endTime: Date;
  allDay?: boolean;
  color?: string | null;
  location?: string | null;
  description?: string;
  tagIds?: string[];
  recurrence?: string | null;
  timezone?: string | null;
}

/** What `createLink` takes. */
export type LinkInput = Omit<CrossLink, "id" | "createdAt">;
/** What `createNoteTemplate` takes. */
export type NoteTemplateInput = Omit<NoteTemplate, "id" | "createdAt">;
/** What `createTaskTemplate` takes. */
export type TaskTemplateInput = Omit<TaskTemplate, "id" | "createdAt">;
/** What `createWorkflowTemplate` takes. */
export type WorkflowTemplateInput = Omit<WorkflowTemplate, "id" | "createdAt">;

/** Fields `updateNote` takes; `wordCount` and `updatedAt` are always recomputed, `id` is never changed. */
export type NotePatch = Partial<Omit<Note, "id">>;
/** Fields `updateTask` takes; `completedAt` follows `completed`, `id` is never changed. */
export type TaskPatch = Partial<Omit<Task, "id">>;
/** Fields `updateFolder` takes: a new name, a new parent (null: the top level), or both. */
export type FolderPatch = { name?: string; parentId?: string | null };
/** Fields `updateTag` takes. */
export type TagPatch = { name?: string; color?: string | null; system?: boolean };
/** Fields `updateNoteTemplate` takes. */
export type NoteTemplatePatch = Partial<Omit<NoteTemplate, "id">>;
/** Fields `updateEvent` takes. */
export type EventPatch = Partial<Omit<CalendarEvent, "id">>;

/** Label and text colour of a task priority. */
export interface PriorityLevel {
  label: string;
  color: string;
}

/** Task priority to label and colour; a priority outside 1..4 has no entry. */
export const PRIORITY_LEVELS: Readonly<Record<number, PriorityLevel>> = Object.freeze({
  4: { label: "Urgent", color: "#f87171" },
  3: { label: "High", color: "#fb923c" },
  2: { label: "Medium", color: "#60a5fa" },
  1: { label: "Low", color: "var(--qm-fg-muted)" },
});

/** The default priority of a new task (Medium). */
export const DEFAULT_PRIORITY = 2;
