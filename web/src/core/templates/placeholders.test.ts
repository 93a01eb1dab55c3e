import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pageLocale, resolveTemplatePlaceholders } from "./placeholders";

describe("resolveTemplatePlaceholders", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2026, 11, 14, 16, 5));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it.each([
    ["# Meeting: {{title}}", "Weekly sync", "# Meeting: Weekly sync"],
    ["# Meeting: {{title}}", undefined, "# Meeting: "],
    ["no placeholders here\n", "x", "no placeholders here\n"],
    ["{{ date }} {{Date}} {date} {{unknown}} {{title }}", "x", "{{ date }} {{Date}} {date} {{unknown}} {{title }}"],
    [
      "{{date}} at {{time}} ({{day_of_week}}) {{date}}",
      "",
      "Monday, December 14, 2026 at 04:05 PM (Monday) Monday, December 14, 2026",
    ],
    ["# {{title}}", "{{date}} and {{time}}", "# {{date}} and {{time}}"],
    ["{{title}} / {{title}}", "$& costs $1", "$& costs $1 / $& costs $1"],
  ])("resolves %j with title %j", (text, title, expected) => {
    expect(resolveTemplatePlaceholders(text, title)).toBe(expected);
  });

  it("takes the date and weekday from a given day, and the time from now", () => {
    expect(resolveTemplatePlaceholders("{{date}}|{{day_of_week}}|{{time}}", "", new Date(2026, 0, 5))).toBe(
      "Monday, January 5, 2026|Monday|04:05 PM",
    );
  });

  it("writes in the page's locale", () => {
    vi.spyOn(navigator, "language", "get").mockReturnValue("de-DE");
    expect(resolveTemplatePlaceholders("{{date}}|{{time}}|{{day_of_week}}")).toBe("Montag, 14. Dezember 2026|16:05|Montag");
  });
});

describe("pageLocale", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["en-GB", "en-GB"],
    ["de-de", "de-DE"],
    ["C", undefined],
    ["", undefined],
  ])("reads the page language %j as %j", (language, expected) => {
    vi.spyOn(navigator, "language", "get").mockReturnValue(language);
    expect(pageLocale()).toBe(expected);
  });

  it("fills the placeholders under a POSIX desktop language instead of throwing", () => {
    vi.spyOn(navigator, "language", "get").mockReturnValue("C");
    const text = resolveTemplatePlaceholders("{{day_of_week}}, {{date}}", undefined, new Date(2026, 11, 14));
    expect(text).toMatch(/^Monday, /);
  });
});
