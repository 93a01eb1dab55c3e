import { describe, it, expect } from "vitest";
describe("toolchain", () => {
  it("has IndexedDB in tests", () => {
    expect(typeof indexedDB.open).toBe("function");
  });
});
