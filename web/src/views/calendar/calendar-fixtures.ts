// Small record builders for the calendar's tests.
import type { CalendarEvent, Note, Tag, Task } from "../../core/records";

/** A local date from calendar numbers (month 1-12). */
export const at = (y: number, m: number, d: number, h = 0, min = 0, s = 0) => new Date(y, m - 1, d, h, min, s);

/** A note created at `createdAt`, a journal note when `dailyDate` is set. */
export function noteAt(id: string, createdAt: Date, dailyDate: string | null = null): Note {
  return { id, title: id, content: "", format: "markdown", folderId: null, tagIds: [], pinned: false, archived: false, wordCount: 0, dailyDate, createdAt, updatedAt: createdAt };
}

/** A task due at `dueDate`. */
export function taskDue(id: string, dueDate: Date | null, completed = false): Task {
  return { id, title: id, description: "", completed, completedAt: null, priority: 2, dueDate, recurrence: null, tagIds: [], parentId: null, sortOrder: 0, createdAt: at(2026, 1, 1), updatedAt: at(2026, 1, 1) };
}

/** An event from `startTime` to `endTime`, titled by its id. */
export function eventAt(id: string, startTime: Date, endTime: Date, extra: Partial<CalendarEvent> = {}): CalendarEvent {
  return { id, title: id, startTime, endTime, allDay: false, color: null, location: null, description: "", tagIds: [], recurrence: null, timezone: null, createdAt: startTime, updatedAt: startTime, ...extra };
}

/** A tag named by its id. */
export const tagOf = (id: string, color: string | null): Tag => ({ id, name: id, color, createdAt: at(2026, 1, 1) });
