// Whether the server now serves another build than the one this page runs. A browser page keeps
// running the build it loaded; once a deploy has replaced that build's files on the server, a
// module the page has not loaded yet can no longer be fetched (unless the offline worker still
// holds it), and only a reload brings the page back.
import { isDesktopMode } from "../host/desktop-mode";

/** The address of the main script that the host page in `doc` loads: it names the build. */
export function entryScriptOf(doc: Pick<Document, "querySelector">): string | null {
  return doc.querySelector('script[type="module"][src]')?.getAttribute("src") ?? null;
}

/** Fetches the server's host page now, past every cache; rejects when the server cannot be reached. */
const fetchHostPage = async (): Promise<string> => {
  const response = await fetch("/", { cache: "no-store" });
  if (!response.ok) throw new Error(`The host page answered ${response.status}`);
  return response.text();
};

/**
 * True when the server's host page loads another main script than this page's, false when the
 * same, null when that cannot be told (no server to ask, or the desktop window, whose page is
 * compiled in and never changes under it).
 */
export async function servesAnotherBuild(load: () => Promise<string> = fetchHostPage, doc: Document = document): Promise<boolean | null> {
  if (isDesktopMode) return null;
  const ours = entryScriptOf(doc);
  if (ours === null) return null;
  let html: string;
  try {
    html = await load();
  } catch {
    return null;
  }
  const theirs = entryScriptOf(new DOMParser().parseFromString(html, "text/html"));
  return theirs === null ? null : theirs !== ours;
}
