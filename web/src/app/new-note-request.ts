// "New note" asked for from anywhere (Mod+N, the command palette) must reach
// the notes list's new-note flow even when the list is not mounted yet: the
// request waits here until the list takes it.
import { sendEvent } from "../core/events";

let pending = false;

/** Asks the notes list for a new note, then navigates to it with `navigate`. */
export function requestNewNote(navigate: (path: string) => void): void {
  pending = true;
  // A mounted notes list hears the event and takes the request at once.
  sendEvent("qm:new-note");
  navigate("/notes");
}

/** Takes a waiting new-note request: true once per request. */
export function takeNewNoteRequest(): boolean {
  const was = pending;
  pending = false;
  return was;
}
