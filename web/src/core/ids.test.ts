import { afterEach, describe, expect, it, vi } from "vitest";
import { createId, parseDateKey, toDateKey } from "./ids";

describe("createId", () => {
  afterEach(() => vi.restoreAllMocks());

  it("cuts a v4 UUID without dashes to 21 lower-case hex characters", () => {
    vi.spyOn(crypto, "randomUUID").mockReturnValue("1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed");
    expect(createId()).toBe("1b9d6bcdbbfd4b2d9b5da");
    vi.restoreAllMocks();
    const ids = Array.from({ length: 50 }, createId);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{12}4[0-9a-f]{8}$/);
    expect(new Set(ids).size).toBe(50);
  });

  it("falls back to random bytes written as two hex digits each", () => {
    const spy = vi.spyOn(crypto, "getRandomValues").mockImplementation(((a: Uint8Array) => {
      a.set([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 171, 12, 13, 14, 255]);
      return a;
    }) as typeof crypto.getRandomValues);
    const saved = crypto.randomUUID;
    Object.defineProperty(crypto, "randomUUID", { value: undefined, configurable: true });
    try {
      expect(createId()).toBe("000102030405060708090");
      expect(spy).toHaveBeenCalledOnce();
    } finally {
      Object.defineProperty(crypto, "randomUUID", { value: saved, configurable: true });
    }
  });
});

describe("day keys", () => {
  it.each<[string, Date | null | undefined, string]>([
    ["no date", null, ""],
    ["undefined", undefined, ""],
    ["local fields, zero padded", new Date(2025, 0, 5, 23, 59), "2025-01-05"],
    ["just after local midnight", new Date(2024, 11, 31, 0, 0, 1), "2024-12-31"],
  ])("toDateKey: %s", (_name, date, key) => {
    expect(toDateKey(date)).toBe(key);
  });

  it.each<[string, string | null, Date | null]>([
    ["a plain day", "2025-03-09", new Date(2025, 2, 9)],
    ["a day past the month's end rolls over", "2025-02-30", new Date(2025, 2, 2)],
    ["month 00 rolls back a year", "2025-00-10", new Date(2024, 11, 10)],
    ["one-digit fields are refused", "2025-2-3", null],
    ["trailing text is refused", "2025-02-03x", null],
    ["a time is refused", "2025-02-03T00:00", null],
    ["null", null, null],
  ])("parseDateKey: %s", (_name, text, date) => {
    expect(parseDateKey(text)).toEqual(date);
  });

  it("round-trips every day of a year through local midnight", () => {
    for (let d = new Date(2024, 0, 1); d.getFullYear() === 2024; d = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1)) {
      const back = parseDateKey(toDateKey(d))!;
      expect(back.getTime()).toBe(d.getTime());
      expect(back.getHours()).toBe(d.getHours());
    }
  });
});
