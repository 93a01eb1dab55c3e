// What a screen reader calls a row's controls: the action with the record it
// acts on, so a list of rows does not sound like one row said many times. The
// visible glyphs and tooltips stay as they are.

/** The words for a record without a title. */
const UNTITLED = "Untitled";

const named = (title: string) => title.trim() || UNTITLED;

/** A task's completion control: "Mark Pay rent as done", or "… as not done" once it is. */
export function completionLabel(title: string, completed: boolean): string {
  return `Mark ${named(title)} as ${completed ? "not done" : "done"}`;
}

/** A task's timer button: "Start timer for Pay rent", or "Timer running for Pay rent" while linked. */
export function timerLabel(title: string, linked: boolean): string {
  return `${linked ? "Timer running" : "Start timer"} for ${named(title)}`;
}

/** A button that acts on one record: "Delete Pay rent", "Restore Garden ideas". */
export function actionLabel(action: string, title: string): string {
  return `${action} ${named(title)}`;
}
