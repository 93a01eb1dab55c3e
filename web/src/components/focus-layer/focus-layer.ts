// Keeps the keyboard inside a layer that covers the page (a dialog, the welcome,
// the palette, a drawer) while it is shown: the focus moves in when it opens,
// Tab and Shift+Tab cycle inside it, everything beside it is inert, and the
// focus goes back where it was when it closes.
import { createEffect, onCleanup, type Accessor } from "solid-js";

const TABBABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type=hidden])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[contenteditable]:not([contenteditable=false])",
  "[tabindex]",
].join(",");

function shown(element: HTMLElement): boolean {
  // A DOM without layout (the unit tests' one) has no checkVisibility: there only "hidden" hides.
  if (typeof element.checkVisibility === "function") return element.checkVisibility({ visibilityProperty: true });
  return element.closest("[hidden]") === null;
}

/** The elements of `layer` that Tab stops at, in document order. */
export function tabbables(layer: HTMLElement): HTMLElement[] {
  return [...layer.querySelectorAll<HTMLElement>(TABBABLE)].filter(
    (e) => e.tabIndex >= 0 && !e.closest("[inert]") && shown(e),
  );
}

/** Marks inert every element beside the path from the document to each of `keep`; answers those it marked. */
function inertAround(keep: readonly HTMLElement[]): HTMLElement[] {
  const onPath = new Set<Element>();
  for (const element of keep) for (let e: Element | null = element; e; e = e.parentElement) onPath.add(e);
  const marked: HTMLElement[] = [];
  for (const node of onPath) {
    if (keep.includes(node as HTMLElement)) continue;
    for (const child of node.children) {
      if (onPath.has(child) || !(child instanceof HTMLElement) || child.hasAttribute("inert")) continue;
      child.setAttribute("inert", "");
      marked.push(child);
    }
  }
  return marked;
}

/**
 * Holds the focus inside `layer` until the answered function is called. `alsoLive` are elements
 * outside it that must keep taking the pointer (a drawer's backdrop, which closes it on a click).
 */
export function holdFocus(layer: HTMLElement, alsoLive: readonly HTMLElement[] = []): () => void {
  const doc = layer.ownerDocument;
  const previous = doc.activeElement instanceof HTMLElement ? doc.activeElement : null;
  const marked = inertAround([layer, ...alsoLive]);

  const focusFirst = () => {
    const first = tabbables(layer)[0];
    if (first) return first.focus();
    if (!layer.hasAttribute("tabindex")) layer.setAttribute("tabindex", "-1");
    layer.focus();
  };
  if (!layer.contains(doc.activeElement)) focusFirst();

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Tab" || event.ctrlKey || event.metaKey || event.altKey) return;
    const items = tabbables(layer);
    const active = doc.activeElement;
    const inside = active instanceof HTMLElement && layer.contains(active);
    if (items.length === 0) {
      event.preventDefault();
      if (!inside) focusFirst();
      return;
    }
    const first = items[0];
    const last = items[items.length - 1];
    if (event.shiftKey && (!inside || active === first || active === layer)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (!inside || active === last)) {
      event.preventDefault();
      first.focus();
    }
  };
  // Capture: the layer's own key handlers must not see a Tab that leaves it.
  doc.addEventListener("keydown", onKeyDown, true);

  return () => {
    doc.removeEventListener("keydown", onKeyDown, true);
    for (const element of marked) element.removeAttribute("inert");
    const now = doc.activeElement;
    const focusLeftWithLayer = now === null || now === doc.body || layer.contains(now);
    if (previous?.isConnected && focusLeftWithLayer) previous.focus({ preventScroll: true });
  };
}

/**
 * Holds the focus inside the element `layer` answers while it answers one that is in the
 * document; lets go when it answers none, or when the caller is disposed.
 */
export function createFocusLayer(layer: Accessor<HTMLElement | undefined>, alsoLive: Accessor<(HTMLElement | undefined)[]> = () => []): void {
  createEffect(() => {
    const element = layer();
    if (!element?.isConnected) return;
    const release = holdFocus(element, alsoLive().filter((e): e is HTMLElement => e !== undefined));
    onCleanup(release);
  });
}
