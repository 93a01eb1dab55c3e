// Which navigation entry is lit for a path, the sidebar's widths and the tag
// links: plain rules shared by the sidebar and the bottom bar.

/** Whether a sidebar entry for `entryPath` is lit: the path begins with it (so `/` lights none). */
export function isEntryActive(pathname: string, entryPath: string): boolean {
  return pathname.startsWith(entryPath);
}

/** The link of a tag's page; the name is one URI component, so work/ideas is /tags/work%2Fideas. */
export function tagHref(name: string): string {
  return `/tags/${encodeURIComponent(name)}`;
}

/** Whether a tag link is lit: only on exactly its own page. */
export function isTagLinkActive(pathname: string, name: string): boolean {
  return pathname === tagHref(name);
}

/** The bottom bar's buttons. */
export type MobileNavId = "today" | "notes" | "tasks" | "calendar" | "more";

const MORE_PATHS = ["/settings", "/import", "/export", "/trash", "/tags"];

/** Whether a bottom-bar button is lit for a path. */
export function isMobileNavActive(id: MobileNavId, pathname: string): boolean {
  switch (id) {
    case "today":
      return pathname === "/" || pathname === "/today";
    case "more":
      return MORE_PATHS.some((p) => pathname.startsWith(p));
    default:
      return pathname.startsWith(`/${id}`);
  }
}

/** Sidebar width in pixels: the overlay of a narrow window is always full width. */
export function sidebarWidth(narrow: boolean, collapsed: boolean): number {
  if (narrow) return 260;
  return collapsed ? 56 : 220;
}
