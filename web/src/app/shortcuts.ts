// The global keyboard shortcuts as data, and the rule that matches a key press.
import type { QmEventName } from "../core/events";

/** What a global shortcut does: send an event, then navigate (either may be absent). */
export interface GlobalShortcut {
  /** Keys as the browser reports them in `KeyboardEvent.key`. */
  keys: readonly string[];
  event?: QmEventName;
  navigate?: string;
  /** Only when the press does not come from an input, a text area or an editor. */
  outsideTextFields?: boolean;
}

/** The shortcuts held with the platform modifier ("Mod"). */
export const GLOBAL_SHORTCUTS: readonly GlobalShortcut[] = [
  { keys: ["n", "N"], event: "qm:new-note", navigate: "/notes" },
  { keys: ["1"], navigate: "/notes" },
  { keys: ["2"], navigate: "/tasks" },
  { keys: [","], navigate: "/settings" },
  { keys: ["\\"], event: "qm:toggle-sidebar" },
  { keys: ["k", "K"], event: "qm:quick-search", outsideTextFields: true },
];

/** Whether a platform string (`navigator.platform`) names a Mac, where "Mod" is Command. */
export function isMacPlatform(platform: string): boolean {
  return platform.includes("Mac");
}

/** The sign shown for "Mod": "⌘" on a Mac, else "Ctrl+". */
export function modifierLabel(platform: string): string {
  return isMacPlatform(platform) ? "⌘" : "Ctrl+";
}

/** A shortcut as shown to the user: the modifier's sign followed by the key ("⌘K", "Ctrl+K"). */
export function formatShortcut(key: string, platform: string): string {
  return modifierLabel(platform) + key;
}

/** The parts of a key press that the match reads. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  target: EventTarget | null;
  getModifierState?: (key: string) => boolean;
}

/** Whether a key press comes from inside an editable rich-text area (the note editor, say). */
export function fromEditor(target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : null;
  return element?.closest('[contenteditable]:not([contenteditable="false"])') != null;
}

// The note editor counts as a text field: its own Mod+K inserts a link.
function fromTextField(target: EventTarget | null): boolean {
  const name = (target as Element | null)?.tagName;
  return name === "INPUT" || name === "TEXTAREA" || fromEditor(target);
}

/**
 * The global shortcut a key press triggers, or undefined. Only the platform
 * modifier is tested (Shift and the other modifiers do not matter), except that
 * a press carrying AltGr is never a shortcut: keyboard layouts type characters
 * with it, and it reports Control and Alt together.
 */
export function matchGlobalShortcut(press: KeyPress, platform: string): GlobalShortcut | undefined {
  const mod = isMacPlatform(platform) ? press.metaKey : press.ctrlKey;
  if (!mod) return undefined;
  if ((press.ctrlKey && press.altKey) || press.getModifierState?.("AltGraph")) return undefined;
  const shortcut = GLOBAL_SHORTCUTS.find((s) => s.keys.includes(press.key));
  if (!shortcut) return undefined;
  if (shortcut.outsideTextFields && fromTextField(press.target)) return undefined;
  return shortcut;
}
