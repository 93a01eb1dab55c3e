import { describe, expect, it } from "vitest";
import { createSingleFlight } from "./single-flight";

describe("createSingleFlight", () => {
  it("joins requests for a key while its operation runs, keeps keys apart, and runs again once it ended", async () => {
    const flight = createSingleFlight();
    const runs: string[] = [];
    let release!: () => void;
    const op = (key: string) => () => {
      runs.push(key);
      return key === "a" && runs.length === 1 ? new Promise<void>((r) => (release = r)) : Promise.resolve();
    };
    const first = flight.run("a", op("a"));
    const second = flight.run("a", op("a"));
    expect(second).toBe(first);
    await flight.run("b", op("b"));
    expect([runs, flight.busy("a")]).toEqual([["a", "b"], true]);
    release();
    await first;
    expect(flight.busy("a")).toBe(false);
    await flight.run("a", op("a"));
    expect(runs).toEqual(["a", "b", "a"]);
  });

  it("ends a failed operation too, so the next request runs", async () => {
    const flight = createSingleFlight();
    await expect(flight.run("a", () => Promise.reject(new Error("disk full")))).rejects.toThrow("disk full");
    let ran = false;
    await flight.run("a", async () => void (ran = true));
    expect(ran).toBe(true);
  });
});
