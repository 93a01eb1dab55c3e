import { describe, expect, it } from "vitest";
import { playChime } from "./chime";

type Call = [string, ...unknown[]];

/** Records what the chime asks of an audio context. */
function recordingAudioContext(calls: Call[]) {
  const param = (name: string) => ({
    setValueAtTime: (v: number, t: number) => calls.push([`${name}.set`, v, t]),
    exponentialRampToValueAtTime: (v: number, t: number) => calls.push([`${name}.ramp`, v, t]),
  });
  let n = 0;
  return class {
    currentTime = 10;
    destination = { name: "out" };
    createOscillator() {
      const id = `osc${n++}`;
      return {
        type: "",
        frequency: param(`${id}.freq`),
        connect: (to: { name: string }) => calls.push([`${id}.connect`, to.name]),
        start: (t: number) => calls.push([`${id}.start`, t]),
        stop: (t: number) => calls.push([`${id}.stop`, t]),
        set onended(_f: unknown) { calls.push([`${id}.onended`]); },
      };
    }
    createGain() {
      const id = `gain${n - 1}`;
      return { name: id, gain: param(id), connect: (to: { name: string }) => calls.push([`${id}.connect`, to.name]) };
    }
    resume() { return Promise.resolve(); }
    close() { return Promise.resolve(); }
  } as unknown as new () => AudioContext;
}

describe("playChime", () => {
  it("plays two decaying sine tones at 800 Hz and 1000 Hz, each through its own gain", () => {
    const calls: Call[] = [];
    playChime(recordingAudioContext(calls));
    const at = (t: number) => expect.closeTo(10 + t, 6);
    expect(calls).toEqual(expect.arrayContaining([
      ["osc0.freq.set", 800, at(0)], ["gain0.set", 0.3, at(0)], ["gain0.ramp", 0.001, at(0.8)],
      ["osc0.connect", "gain0"], ["gain0.connect", "out"], ["osc0.start", at(0)], ["osc0.stop", at(0.8)],
      ["osc1.freq.set", 1000, at(0.15)], ["gain1.set", 0.3, at(0.15)], ["gain1.ramp", 0.001, at(1.0)],
      ["osc1.connect", "gain1"], ["gain1.connect", "out"], ["osc1.start", at(0.15)], ["osc1.stop", at(1.0)],
    ]));
  });

  it("stays silent without audio or when the context cannot be made", () => {
    const Broken = class { constructor() { throw new Error("NotAllowedError"); } } as unknown as new () => AudioContext;
    expect(() => playChime(undefined)).not.toThrow();
    expect(() => playChime(Broken)).not.toThrow();
  });
});
