import { expect, it } from "vitest";
import { swipeDirection, wheelStep, type WheelGate } from "./gestures";

it("pages once per 400 ms of wheel events and ignores small deltas", () => {
  const gate: WheelGate = { lastAccepted: null };
  expect(wheelStep(gate, 20, 0)).toBe(0);
  expect(wheelStep(gate, 100, 10)).toBe(1);
  expect(wheelStep(gate, 100, 310)).toBe(0);
  expect(wheelStep(gate, -100, 409)).toBe(0);
  expect(wheelStep(gate, -100, 410)).toBe(-1);
  expect(gate.lastAccepted).toBe(410);
});

it.each([
  ["80 px left in 300 ms", { x: 300, y: 100, t: 0 }, { x: 220, y: 120, t: 300 }, 1],
  ["80 px right in 300 ms", { x: 220, y: 100, t: 0 }, { x: 300, y: 100, t: 300 }, -1],
  ["the same in 600 ms", { x: 300, y: 100, t: 0 }, { x: 220, y: 120, t: 600 }, 0],
  ["too steep", { x: 300, y: 100, t: 0 }, { x: 220, y: 160, t: 200 }, 0],
  ["too short", { x: 300, y: 100, t: 0 }, { x: 250, y: 100, t: 100 }, 0],
])("%s", (_name, start, end, direction) => {
  expect(swipeDirection(start, end)).toBe(direction);
});
