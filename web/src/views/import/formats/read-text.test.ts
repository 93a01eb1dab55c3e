import { describe, expect, it } from "vitest";
import { decodeText } from "./read-text";

const bytes = (...parts: (string | number[])[]) =>
  new Uint8Array(parts.flatMap((p) => (typeof p === "string" ? [...new TextEncoder().encode(p)] : p)));

describe("decodeText", () => {
  it.each([
    ["UTF-8", bytes("Crème brûlée ☕ 笔记"), "Crème brûlée ☕ 笔记"],
    ["UTF-8 with a byte-order mark", bytes([0xef, 0xbb, 0xbf], "Plan"), "Plan"],
    ["Windows-1252 from an older editor", bytes("caf", [0xe9], " ", [0x93], "quoted", [0x94], " ", [0x80], "5"), "café “quoted” €5"],
    ["UTF-16 LE with its mark", new Uint8Array([0xff, 0xfe, 0x68, 0x00, 0xe9, 0x00]), "hé"],
    ["UTF-16 BE with its mark", new Uint8Array([0xfe, 0xff, 0x00, 0x68, 0x00, 0xe9]), "hé"],
    ["a character cut off at the end: no longer UTF-8, every byte kept", bytes("ok ", [0xe2, 0x82]), "ok â‚"],
  ])("reads %s", (_what, input, text) => {
    expect(decodeText(input)).toBe(text);
  });
});
