// Which addresses a click may open outside the page, and opening them. The
// scheme table is shared with the desktop host's injected link script, so
// the page and the host window agree on what leaves the page.
import { getBridge, invoke, pluginCommand } from "./host";
import linkRule from "./link-rule.json";
import { reportFailure } from "../core/report-failure";

/** Schemes a click may open; anything else (javascript:, data:, file:) could run code or reach local files. */
export const OPENABLE_SCHEMES: ReadonlySet<string> = new Set(linkRule.openableSchemes);

const SCHEME = /^([a-z][a-z0-9+.-]*):/i;

/** True when `url` (absolute) has a scheme a click may open. */
export function isOpenableUrl(url: string): boolean {
  const scheme = SCHEME.exec(url.trim());
  return scheme !== null && OPENABLE_SCHEMES.has(scheme[1].toLowerCase() + ":");
}

/**
 * The address a click should open: an address with a scheme as it is, a bare
 * one ("example.com", "www.example.com") with "https://" in front. Null for
 * schemes that a note has no business opening.
 */
export function normalizeLinkUrl(url: string): string | null {
  const trimmed = url.trim();
  if (!trimmed) return null;
  const scheme = SCHEME.exec(trimmed);
  // "localhost:3000" is a host and port, not a scheme.
  if (scheme && !/^\d/.test(trimmed.slice(scheme[0].length))) {
    return isOpenableUrl(trimmed) ? trimmed : null;
  }
  return "https://" + trimmed;
}

/**
 * Opens an address from a note: in the desktop window through the host's
 * links plug-in (the system's browser or mail program), in a browser in a new
 * window that cannot reach back to this page. False when the address may not be opened.
 */
export function openExternalUrl(url: string): boolean {
  const target = normalizeLinkUrl(url);
  if (!target) return false;
  if (getBridge()) {
    invoke(pluginCommand("links", "open"), { path: target }).catch((error: unknown) => reportFailure("Opening the link", error));
  } else {
    window.open(target, "_blank", "noopener,noreferrer");
  }
  return true;
}
