// The product's mark drawn in the current text colour, at a given size.
import type { JSX } from "solid-js";
import { MARK_PATH, MARK_VIEW_BOX } from "./brand-mark";

/** The mark as an inline drawing; `class` sets its size and colour. */
export function BrandMark(props: { class?: string }): JSX.Element {
  return (
    <svg viewBox={MARK_VIEW_BOX} class={props.class} aria-hidden="true">
      <path d={MARK_PATH} fill="currentColor" />
    </svg>
  );
}
