// The keyboard shortcuts the Settings page lists (for display only; the
// shortcut handler around the frame acts on them).

/** The listed shortcuts: a name and the key after the modifier. */
export const SHORTCUTS: readonly { name: string; key: string }[] = [
  { name: "New note", key: "N" },
  { name: "Notes", key: "1" },
  { name: "Tasks", key: "2" },
  { name: "Settings", key: "," },
  { name: "Toggle sidebar", key: "\\" },
  { name: "Quick search", key: "K" },
  { name: "Save", key: "S" },
  { name: "Bold", key: "B" },
  { name: "Italic", key: "I" },
];

/** The modifier as written on a key cap: "⌘" on a Mac platform, "Ctrl+" elsewhere. */
export function shortcutModifier(platform: string): string {
  return platform.includes("Mac") ? "⌘" : "Ctrl+";
}
