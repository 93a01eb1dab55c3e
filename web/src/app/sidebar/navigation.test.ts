import { describe, expect, it } from "vitest";
import { isEntryActive, isMobileNavActive, isTagLinkActive, sidebarWidth, tagHref, type MobileNavId } from "./navigation";

describe("sidebar entries", () => {
  it.each([
    ["/", "/today", false],
    ["/today", "/today", true],
    ["/notes/abc", "/notes", true],
    ["/tasks", "/notes", false],
    ["/settings", "/settings", true],
  ])("on %s the entry %s is lit: %s", (path, entry, lit) => {
    expect(isEntryActive(path, entry)).toBe(lit);
  });

  it.each([
    ["work/ideas", "/tags/work%2Fideas"],
    ["a b#c?", "/tags/a%20b%23c%3F"],
    ["café", "/tags/caf%C3%A9"],
  ])("links the tag %j to %s, lit only on exactly that page", (name, href) => {
    expect(tagHref(name)).toBe(href);
    expect(isTagLinkActive(href, name)).toBe(true);
    expect(isTagLinkActive(`${href}x`, name)).toBe(false);
  });

  it.each([
    [false, false, 220],
    [false, true, 56],
    [true, false, 260],
    [true, true, 260],
  ])("narrow %s, collapsed %s: %i px", (narrow, collapsed, width) => {
    expect(sidebarWidth(narrow, collapsed)).toBe(width);
  });
});

describe("bottom bar", () => {
  const lit = (path: string) => (["today", "notes", "tasks", "calendar", "more"] as MobileNavId[]).filter((id) => isMobileNavActive(id, path));
  it.each([
    ["/", ["today"]],
    ["/today", ["today"]],
    ["/todayish", []],
    ["/notes/abc", ["notes"]],
    ["/tasks", ["tasks"]],
    ["/calendar", ["calendar"]],
    ["/settings", ["more"]],
    ["/import", ["more"]],
    ["/export", ["more"]],
    ["/trash", ["more"]],
    ["/tags/work", ["more"]],
    ["/home", []],
  ])("on %s lights %j", (path, ids) => {
    expect(lit(path)).toEqual(ids);
  });
});
