import { describe, expect, it } from "vitest";
import { themeButtonLook } from "./ThemeButton";

describe("themeButtonLook", () => {
  it.each([
    ["light", { name: "Paper", group: "light" }, "sun", "Paper"],
    ["system", { name: "Paper", group: "light" }, "sun", "Paper (Auto)"],
    ["dark", { name: "Charcoal", group: "dark" }, "moon", "Charcoal"],
    ["system", { name: "Charcoal", group: "dark" }, "monitor", "Charcoal (Auto)"],
  ] as const)("mode %s with %o", (mode, theme, icon, label) => {
    expect(themeButtonLook(mode, theme)).toEqual({ icon, label, title: `Theme: ${label} — click to cycle` });
  });
});
