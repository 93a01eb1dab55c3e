import { describe, expect, it } from "vitest";
import { formatShortcut, matchGlobalShortcut, type KeyPress } from "./shortcuts";

const MAC = "MacIntel";
const LINUX = "Linux x86_64";
const WIN = "Win32";

const input = document.createElement("input");
const textarea = document.createElement("textarea");
const editor = document.createElement("div");
editor.setAttribute("contenteditable", "true");
const editorLine = document.createElement("div");
editor.append(editorLine);

function press(key: string, mods: Partial<KeyPress> = {}): KeyPress {
  return { key, ctrlKey: false, metaKey: false, altKey: false, target: document.body, ...mods };
}

const result = (p: KeyPress, platform: string) => {
  const s = matchGlobalShortcut(p, platform);
  return s ? `${s.event ?? "-"} ${s.navigate ?? "-"}` : "none";
};

describe("matchGlobalShortcut", () => {
  it.each<[string, KeyPress, string, string]>([
    ["Ctrl+N", press("n", { ctrlKey: true }), WIN, "qm:new-note /notes"],
    ["Ctrl+Shift+N", press("N", { ctrlKey: true, shiftKey: true } as Partial<KeyPress>), LINUX, "qm:new-note /notes"],
    ["Ctrl+1", press("1", { ctrlKey: true }), WIN, "- /notes"],
    ["Ctrl+2", press("2", { ctrlKey: true }), WIN, "- /tasks"],
    ["Ctrl+comma", press(",", { ctrlKey: true }), LINUX, "- /settings"],
    ["Ctrl+backslash", press("\\", { ctrlKey: true }), WIN, "qm:toggle-sidebar -"],
    ["Ctrl+K", press("k", { ctrlKey: true }), WIN, "qm:quick-search -"],
    ["Ctrl+Shift+K", press("K", { ctrlKey: true }), WIN, "qm:quick-search -"],
    ["Cmd+K on a Mac", press("k", { metaKey: true }), MAC, "qm:quick-search -"],
    ["Cmd+2 on a Mac", press("2", { metaKey: true }), MAC, "- /tasks"],
    ["Ctrl+2 on a Mac (Control is not Mod there)", press("2", { ctrlKey: true }), MAC, "none"],
    ["Cmd+2 elsewhere (Meta is not Mod there)", press("2", { metaKey: true }), WIN, "none"],
    ["N without a modifier", press("n"), WIN, "none"],
    ["Ctrl+3 (no such shortcut)", press("3", { ctrlKey: true }), WIN, "none"],
    ["Ctrl+Shift+1 reports '!', not 1", press("!", { ctrlKey: true }), WIN, "none"],
    ["AltGr+N (Control and Alt together)", press("n", { ctrlKey: true, altKey: true }), WIN, "none"],
    ["AltGr+backslash on a German layout", press("\\", { ctrlKey: true, altKey: true }), WIN, "none"],
    ["AltGr reported as its own modifier", press("1", { ctrlKey: true, getModifierState: (k) => k === "AltGraph" }), LINUX, "none"],
    ["Cmd+Alt+N on a Mac still counts", press("n", { metaKey: true, altKey: true }), MAC, "qm:new-note /notes"],
    ["Ctrl+K in an input", press("k", { ctrlKey: true, target: input }), WIN, "none"],
    ["Ctrl+K in a text area", press("K", { ctrlKey: true, target: textarea }), WIN, "none"],
    ["Ctrl+K in the note editor (its own binding inserts a link)", press("k", { ctrlKey: true, target: editor }), WIN, "none"],
    ["Ctrl+K deep inside the note editor", press("k", { ctrlKey: true, target: editorLine }), WIN, "none"],
    ["Ctrl+N in the note editor", press("n", { ctrlKey: true, target: editor }), WIN, "qm:new-note /notes"],
    ["Ctrl+N in an input", press("n", { ctrlKey: true, target: input }), WIN, "qm:new-note /notes"],
    ["Ctrl+comma in a text area", press(",", { ctrlKey: true, target: textarea }), WIN, "- /settings"],
  ])("%s", (_name, p, platform, expected) => {
    expect(result(p, platform)).toBe(expected);
  });
});

describe("formatShortcut", () => {
  it.each([
    [MAC, "⌘K"],
    [WIN, "Ctrl+K"],
    [LINUX, "Ctrl+K"],
    ["iPhone", "Ctrl+K"],
  ])("on %s shows %s", (platform, shown) => {
    expect(formatShortcut("K", platform)).toBe(shown);
  });
});
