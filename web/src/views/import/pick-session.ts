// A pick of the Import view outlives the view: the user may leave the page while the desktop host
// copies a big folder, and come back. The pick's source and options, and files that arrive while
// no Import view is shown, wait here for the next one.
import type { ImportSource } from "./formats/parsers";

/** What a pick was started with. */
export interface PickContext {
  sourceId: ImportSource["id"];
  extractTags: boolean;
  preserveFolders: boolean;
}

let context: PickContext | null = null;
let waiting: File[] | null = null;
let runner: ((files: File[], context: PickContext) => void) | null = null;

/** Remembers what the pick being opened was started with. */
export function startPick(started: PickContext): void {
  context = started;
}

/** What the running (or last) pick was started with. */
export function pickContext(): PickContext | null {
  return context;
}

/** Hands picked files to the Import view shown now, or keeps them for the next one. */
export function deliverPick(files: File[]): void {
  if (files.length === 0 || !context) return;
  if (runner) runner(files, context);
  else waiting = files;
}

/** Whether picked files wait for an Import view. */
export function pickWaiting(): boolean {
  return waiting !== null;
}

/** Makes `run` the taker of picked files (a view that is shown), handing it any that wait; answers the function that stops. */
export function takePicks(run: (files: File[], context: PickContext) => void): () => void {
  runner = run;
  if (waiting && context) {
    const files = waiting;
    waiting = null;
    run(files, context);
  }
  return () => {
    if (runner === run) runner = null;
  };
}
