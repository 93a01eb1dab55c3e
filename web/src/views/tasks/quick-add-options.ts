// The quick add's options: the priority cycle and the due-date presets.
import type { Priority } from "../../core/records";
import type { DayBounds } from "./task-tabs";

/** The priority after `priority` in the cycle 1 → 2 → 3 → 4 → 1. */
export function nextPriority(priority: Priority): Priority {
  return ((priority % 4) + 1) as Priority;
}

/** A due-date preset of the options row. */
export interface DuePreset {
  label: string;
  date: (bounds: DayBounds) => Date;
}

/** "Today", "Tomorrow" and "+1 week": local midnights. */
export const DUE_PRESETS: readonly DuePreset[] = Object.freeze([
  { label: "Today", date: (b: DayBounds) => b.today },
  { label: "Tomorrow", date: (b: DayBounds) => b.tomorrow },
  { label: "+1 week", date: (b: DayBounds) => b.weekAhead },
]);
