// The one place where global keyboard shortcuts are handled. It wraps the
// frame, under the router's root, so it can navigate.
import { useNavigate } from "@solidjs/router";
import { onCleanup, type JSX } from "solid-js";
import { sendEvent } from "../core/events";
import { requestNewNote } from "./new-note-request";
import { shortcutsBlocked } from "./shortcut-gate";
import { matchGlobalShortcut } from "./shortcuts";

/** Handles the global shortcuts for everything inside it; takes only its children. */
export function ShortcutProvider(props: { children?: JSX.Element }): JSX.Element {
  const navigate = useNavigate();
  const onKeyDown = (e: KeyboardEvent) => {
    if (shortcutsBlocked()) return;
    const shortcut = matchGlobalShortcut(e, navigator.platform);
    if (!shortcut) return;
    e.preventDefault();
    if (shortcut.event === "qm:new-note") return requestNewNote(navigate);
    if (shortcut.event) sendEvent(shortcut.event as "qm:toggle-sidebar" | "qm:quick-search");
    if (shortcut.navigate) navigate(shortcut.navigate);
  };
  // Attached while the component is created, before any child attaches its
  // own key listener, so this handler runs first for a key press.
  document.addEventListener("keydown", onKeyDown);
  onCleanup(() => document.removeEventListener("keydown", onKeyDown));
  return <>{props.children}</>;
}
