// Tells a screen reader what an action did where nothing on screen takes the
// focus to say it: one polite live region for the page, out of sight.

/** The region's id, for tests and for the style sheet. */
export const ANNOUNCER_ID = "qm-announcer";

/**
 * A pause between emptying the region and writing the message: a reader hears a change, and
 * writing the same words twice in a row is heard twice.
 */
const WRITE_DELAY_MS = 100;

// Drawn nowhere, yet read: the usual visually hidden box.
const HIDDEN_STYLE = "position:absolute;width:1px;height:1px;padding:0;margin:-1px;overflow:hidden;clip:rect(0,0,0,0);white-space:nowrap;border:0";

let timer: ReturnType<typeof setTimeout> | undefined;

function region(doc: Document): HTMLElement {
  let el = doc.getElementById(ANNOUNCER_ID);
  if (!el) {
    el = doc.createElement("div");
    el.id = ANNOUNCER_ID;
    el.setAttribute("role", "status");
    el.setAttribute("aria-live", "polite");
    el.setAttribute("style", HIDDEN_STYLE);
    doc.body.append(el);
  }
  return el;
}

/** Makes the region, so that it is in the page before the first message (call once at start). */
export function prepareAnnouncer(doc: Document = document): void {
  region(doc);
}

/** Says `message` politely, after what the reader is saying now. */
export function announce(message: string, doc: Document = document): void {
  const el = region(doc);
  el.textContent = "";
  clearTimeout(timer);
  timer = setTimeout(() => {
    el.textContent = message;
  }, WRITE_DELAY_MS);
}
