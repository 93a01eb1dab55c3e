// The task list's four tabs: which tasks each shows, in what order, and the
// local day boundaries they are measured by.
import type { FirstTasksQuery, Task } from "../../core/records";

/** The tabs, in the order of the tab bar. */
export type TaskTabId = "inbox" | "today" | "upcoming" | "completed";

/** A tab's label and empty-state text. */
export interface TaskTab {
  id: TaskTabId;
  label: string;
  emptyText: string;
}

/** The tab bar, left to right. */
export const TASK_TABS: readonly TaskTab[] = Object.freeze([
  { id: "inbox", label: "Inbox", emptyText: "Inbox zero — nothing unsorted" },
  { id: "today", label: "Today", emptyText: "Nothing due today" },
  { id: "upcoming", label: "Upcoming", emptyText: "No upcoming tasks" },
  { id: "completed", label: "Completed", emptyText: "No completed tasks yet" },
]);

/** Local midnights the tabs and due labels are measured against. */
export interface DayBounds {
  today: Date;
  tomorrow: Date;
  /** The day after tomorrow. */
  dayAfter: Date;
  /** Today plus seven calendar days. */
  weekAhead: Date;
}

/** Local midnight `days` calendar days after the day of `date` (calendar arithmetic, across clock changes). */
export function localMidnightAfter(date: Date, days: number): Date {
  const day = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  day.setDate(day.getDate() + days);
  return day;
}

/** The day boundaries of the local day `now` falls in. */
export function dayBounds(now: Date): DayBounds {
  return {
    today: localMidnightAfter(now, 0),
    tomorrow: localMidnightAfter(now, 1),
    dayAfter: localMidnightAfter(now, 2),
    weekAhead: localMidnightAfter(now, 7),
  };
}

/** The one tab a task belongs to. */
export function tabOf(task: Task, bounds: DayBounds): TaskTabId {
  if (task.completed) return "completed";
  if (!task.dueDate) return "inbox";
  return task.dueDate.getTime() < bounds.tomorrow.getTime() ? "today" : "upcoming";
}

/** When a completed task was completed, for ordering: `completedAt`, else `updatedAt`. */
function completedTime(task: Task): number {
  return (task.completedAt ?? task.updatedAt).getTime();
}

/**
 * The tasks of one tab from the loaded list: Inbox and Today in the loaded order, Upcoming by due
 * date (equal dates in the loaded order), Completed newest first.
 */
export function tasksForTab(tasks: readonly Task[], tab: TaskTabId, bounds: DayBounds): Task[] {
  const shown = tasks.filter((t) => tabOf(t, bounds) === tab);
  if (tab === "upcoming") return shown.sort((a, b) => a.dueDate!.getTime() - b.dueDate!.getTime());
  if (tab === "completed") return shown.sort((a, b) => completedTime(b) - completedTime(a));
  return shown;
}

/** How many tasks each tab holds. */
export function tabCounts(tasks: readonly Task[], bounds: DayBounds): Record<TaskTabId, number> {
  const counts: Record<TaskTabId, number> = { inbox: 0, today: 0, upcoming: 0, completed: 0 };
  for (const task of tasks) counts[tabOf(task, bounds)]++;
  return counts;
}

/** The bounded read of a tab's first rows in the order `tasksForTab` gives them, through the index of the tab's group. */
export function firstRowsQuery(tab: TaskTabId, bounds: DayBounds, limit: number): FirstTasksQuery {
  const keep = (task: Task) => tabOf(task, bounds) === tab;
  if (tab === "completed") return { order: "completed", keep, limit };
  if (tab === "upcoming") return { order: "dueDate", dueFrom: bounds.tomorrow, within: "open", keep, limit };
  if (tab === "today") return { order: "sortOrder", within: { dueBefore: bounds.tomorrow }, keep, limit };
  return { order: "sortOrder", within: { undated: true }, keep, limit };
}
