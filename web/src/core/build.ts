// How the store builds a new record and lays a patch over a stored one.
// Shared by both providers so their records have the same fields, defaults
// and field order.
import { ACTIVITY_POINTS } from "./activity";
import { DEFAULT_PRIORITY, type ActivityEvent, type ActivityMetadata, type ActivityType, type CalendarEvent, type CrossLink, type EventInput, type EventPatch, type Folder, type FolderInput, type FolderPatch, type LinkInput, type Note, type NoteInput, type NotePatch, type Tag, type TagPatch, type Task, type TaskInput, type TaskPatch } from "./records";
import { countWords } from "./text-measures";
import { createId } from "./ids";
import { dueOnDay, isDueDay } from "./due-day";
import { notFound, StaleNoteError } from "./provider";
import { timeOf } from "./filters";

/** The fields of a patch that it really carries (an `undefined` value carries nothing, so nothing is wiped by accident). */
export function carried<T extends object>(patch: T | null | undefined): Partial<T> {
  const out: Partial<T> = {};
  if (!patch) return out;
  for (const key of Object.keys(patch) as (keyof T)[]) {
    if (patch[key] !== undefined) out[key] = patch[key];
  }
  return out;
}

/** A new note with the defaults. */
export function buildNote(input: NoteInput, now: Date): Note {
  const content = input.content ?? "";
  return {
    id: createId(),
    title: input.title,
    content,
    format: input.format ?? "markdown",
    folderId: input.folderId ?? null,
    tagIds: input.tagIds ?? [],
    pinned: false,
    archived: false,
    wordCount: countWords(content),
    dailyDate: input.dailyDate ?? null,
    createdAt: now,
    updatedAt: new Date(now.getTime()),
  };
}

/**
 * The patch over a stored note: `updatedAt` now, `wordCount` recounted only when content is patched.
 * `updatedAt` always moves forward, even within one millisecond, because it is the version an
 * editing view names in `basedOn`: a save based on another version fails with `StaleNoteError`.
 */
export function patchNote(stored: Note, patch: NotePatch, now: Date, basedOn?: Date): Note {
  const storedAt = timeOf(stored.updatedAt);
  if (basedOn !== undefined && storedAt !== basedOn.getTime()) throw new StaleNoteError(copyRecord(stored), basedOn);
  const p = carried(patch);
  return {
    ...stored,
    ...p,
    id: stored.id,
    wordCount: p.content !== undefined ? countWords(p.content) : stored.wordCount,
    updatedAt: now.getTime() > storedAt ? now : new Date(storedAt + 1),
  };
}

/** The next list position: one more than the largest stored one, 0 for an empty store. */
export function nextSortOrder(records: Iterable<{ sortOrder: number }>): number {
  let max = -1;
  for (const r of records) {
    const n = Number(r.sortOrder);
    if (Number.isFinite(n) && n > max) max = n;
  }
  return Math.floor(max) + 1;
}

/** A new task with the defaults and the given list position. */
export function buildTask(input: TaskInput, sortOrder: number, now: Date): Task {
  const dueDay = isDueDay(input.dueDay) ? input.dueDay : null;
  return {
    id: createId(),
    title: input.title,
    description: input.description ?? "",
    completed: false,
    completedAt: null,
    priority: input.priority ?? DEFAULT_PRIORITY,
    dueDate: dueDay ? dueOnDay(dueDay) : (input.dueDate ?? null),
    ...(dueDay ? { dueDay } : {}),
    recurrence: input.recurrence ?? null,
    tagIds: input.tagIds ?? [],
    parentId: input.parentId ?? null,
    sortOrder,
    createdAt: now,
    updatedAt: new Date(now.getTime()),
  };
}

/** The patch over a stored task; `completedAt` is set on completion, cleared on reopening, else kept. */
export function patchTask(stored: Task, patch: TaskPatch, now: Date): Task {
  const p = carried(patch);
  let completedAt = stored.completedAt;
  if (p.completed === true && !stored.completed) completedAt = now;
  else if (p.completed === false) completedAt = null;
  // A due day sets the due date; a due date given alone is a time of its own (or none).
  const dueDay = isDueDay(p.dueDay) ? p.dueDay : null;
  if (dueDay) p.dueDate = dueOnDay(dueDay);
  const next: Task = { ...stored, ...p, id: stored.id, completedAt, updatedAt: now };
  if (!dueDay && ("dueDay" in p || "dueDate" in p)) delete next.dueDay;
  return next;
}

/** A new tag; `system` is present only on system tags. */
export function buildTag(name: string, color: string | null | undefined, system: boolean | undefined, now: Date): Tag {
  const tag: Tag = { id: createId(), name, color: color ?? null, createdAt: now };
  if (system === true) {
    // Keep the field order of the record: system before createdAt.
    return { id: tag.id, name, color: tag.color, system: true, createdAt: now };
  }
  return tag;
}

/** A stored tag with `name`, `color` and `system` taken from the patch when carried. */
export function patchTag(stored: Tag, patch: TagPatch): Tag {
  const next: Tag = { ...stored };
  if (patch && "name" in patch && patch.name !== undefined) next.name = patch.name;
  if (patch && "color" in patch && patch.color !== undefined) next.color = patch.color;
  if (patch && "system" in patch && patch.system !== undefined) {
    if (patch.system === true) {
      return { id: next.id, name: next.name, color: next.color, system: true, createdAt: next.createdAt };
    }
    // Only system tags carry the field at all.
    delete next.system;
  }
  return next;
}

/** A new folder at the given list position. */
export function buildFolder(name: string, parentId: string | null | undefined, sortOrder: number, now: Date): Folder {
  return { id: createId(), name, parentId: parentId ?? null, sortOrder, createdAt: now };
}

/** New folders from `inputs`, numbered on from `firstSortOrder`; a `parentIndex` names an earlier input's folder. */
export function buildFolders(inputs: readonly FolderInput[], firstSortOrder: number, now: Date): Folder[] {
  const made: Folder[] = [];
  for (const input of inputs) {
    let parentId = input.parentId ?? null;
    if (input.parentIndex !== undefined) {
      const parent = Number.isInteger(input.parentIndex) ? made[input.parentIndex] : undefined;
      if (!parent) throw new RangeError(`Folder ${made.length} names no earlier folder as its parent: ${input.parentIndex}`);
      parentId = parent.id;
    }
    made.push(buildFolder(input.name, parentId, firstSortOrder + made.length, now));
  }
  return made;
}

/** A record given by the caller, followed by a fresh `id` and `createdAt` (any it carried are replaced). */
export function withIdAndCreatedAt<T extends object>(input: T, now: Date): T & { id: string; createdAt: Date } {
  const rest = { ...input } as Record<string, unknown>;
  delete rest.id;
  delete rest.createdAt;
  return { ...(rest as T), id: createId(), createdAt: now };
}

/**
 * The folder `id` of `folders` with the patch applied. Throws a `NotFoundError`
 * for a missing folder or parent, and a `RangeError` for a move under itself.
 */
export function patchFolder(folders: readonly Folder[], id: string, patch: FolderPatch): Folder {
  const byId = new Map(folders.map((f) => [f.id, f]));
  const stored = byId.get(id);
  if (!stored) throw notFound("Folder", id);
  const next: Folder = { ...stored };
  if (typeof patch.name === "string") next.name = patch.name;
  if (patch.parentId !== undefined) {
    const parentId = patch.parentId;
    if (parentId !== null) {
      if (!byId.has(parentId)) throw notFound("Folder", parentId);
      // Walk up from the new parent; meeting the folder means the move would make a loop.
      const seen = new Set<string>();
      for (let at: string | null = parentId; at !== null && !seen.has(at); at = byId.get(at)?.parentId ?? null) {
        if (at === id) throw new RangeError(`Folder ${id} cannot move into itself or a folder below it (${parentId})`);
        seen.add(at);
      }
    }
    next.parentId = parentId;
  }
  return next;
}

/** A new cross-link: the input, then `id` and `createdAt`. */
export function buildLink(input: LinkInput, now: Date): CrossLink {
  return withIdAndCreatedAt<LinkInput>(input, now);
}

/** A new event with the defaults. */
export function buildEvent(input: EventInput, now: Date): CalendarEvent {
  return {
    id: createId(),
    title: input.title,
    startTime: input.startTime,
    endTime: input.endTime,
    allDay: input.allDay ?? false,
    color: input.color ?? null,
    location: input.location ?? null,
    description: input.description ?? "",
    tagIds: input.tagIds ?? [],
    recurrence: input.recurrence ?? null,
    timezone: input.timezone ?? null,
    createdAt: now,
    updatedAt: new Date(now.getTime()),
  };
}

/** The patch over a stored event, `updatedAt` now. */
export function patchEvent(stored: CalendarEvent, patch: EventPatch, now: Date): CalendarEvent {
  return { ...stored, ...carried(patch), id: stored.id, updatedAt: now };
}

/** A new activity record with the points of its type; `metadata` only when given. */
export function buildActivity(type: ActivityType, metadata: ActivityMetadata | undefined, now: Date): ActivityEvent {
  const event: ActivityEvent = { id: createId(), type, points: ACTIVITY_POINTS[type], timestamp: now.toISOString() };
  if (metadata !== undefined) event.metadata = metadata;
  return event;
}

/** A deep copy of a record: plain objects, arrays and dates copied, text shared. */
export function copyRecord<T>(value: T): T {
  if (value === null || typeof value !== "object") return value;
  if (value instanceof Date) return new Date(value.getTime()) as T;
  if (Array.isArray(value)) return value.map(copyRecord) as T;
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(value)) out[key] = copyRecord((value as Record<string, unknown>)[key]);
  return out as T;
}
