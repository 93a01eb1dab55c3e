import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SearchResult } from "../../core/records";
import { createPaletteSearch } from "./palette-search";

const hit = (title: string): SearchResult => ({ type: "note", id: title, title, snippet: "", score: 1 });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** A search whose answers the test releases by hand, and what the palette was told. */
function harness() {
  const pending: { query: string; answer: (r: SearchResult[]) => void; fail: (e: Error) => void }[] = [];
  const shown: string[][] = [];
  const searchingFlags: boolean[] = [];
  const search = createPaletteSearch({
    search: (query) => new Promise((answer, fail) => pending.push({ query, answer, fail })),
    onResults: (r) => shown.push(r.map((x) => x.title)),
    onSearching: (s) => searchingFlags.push(s),
  });
  return { search, pending, shown, searchingFlags };
}

describe("createPaletteSearch", () => {
  it("searches once for keystrokes within the delay, with the trimmed query", async () => {
    const { search, pending } = harness();
    search.update("s", true);
    search.update("se", true);
    vi.advanceTimersByTime(100);
    search.update(" sen ", true);
    vi.advanceTimersByTime(149);
    expect(pending).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(pending.map((p) => p.query)).toEqual(["sen"]);
  });

  it.each([
    ["two spaces", "  ", true],
    ["one letter", "s", true],
    ["a store not ready", "seneca", false],
  ])("%s searches nothing and empties the results", (_name, query, ready) => {
    const { search, pending, shown } = harness();
    search.update(query, ready);
    vi.advanceTimersByTime(1000);
    expect(pending).toHaveLength(0);
    expect(shown).toEqual([[]]);
  });

  it("drops an answer that arrives after a newer search started", async () => {
    const { search, pending, shown, searchingFlags } = harness();
    search.update("se", true);
    vi.advanceTimersByTime(150);
    search.update("sen", true);
    vi.advanceTimersByTime(150);
    pending[1].answer([hit("Seneca")]);
    await vi.runAllTimersAsync();
    pending[0].answer([hit("Settings page"), hit("Seneca")]);
    await vi.runAllTimersAsync();
    expect(shown).toEqual([["Seneca"]]);
    expect(searchingFlags.at(-1)).toBe(false);
  });

  it("drops a running search's answer once the query became too short", async () => {
    const { search, pending, shown } = harness();
    search.update("se", true);
    vi.advanceTimersByTime(150);
    search.update("s", true);
    pending[0].answer([hit("Seneca")]);
    await vi.runAllTimersAsync();
    expect(shown).toEqual([[]]);
  });

  it("a failed search shows no results", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { search, pending, shown } = harness();
    search.update("se", true);
    vi.advanceTimersByTime(150);
    pending[0].fail(new Error("index broken"));
    await vi.runAllTimersAsync();
    expect(shown).toEqual([[]]);
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });
});
