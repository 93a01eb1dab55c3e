// The small text field that edits a name in place: Enter saves, Escape cancels.
// Used by the tag bar, the folder tree and the template popover.
import type { JSX } from "solid-js";

/** Props of `InlineTextField`. */
export interface InlineTextFieldProps {
  value: string;
  onInput: (text: string) => void;
  /** Enter. */
  onSave: () => void;
  /** Escape. */
  onCancel: () => void;
  onBlur?: () => void;
  /** Focus the field as it appears; "select" also selects its text (a rename). */
  autofocus?: boolean | "select";
  /** Keeps Escape from reaching the page (a popover whose page also closes on Escape). */
  containEscape?: boolean;
  /** Hands out the element (to focus or select it later). */
  inputRef?: (el: HTMLInputElement) => void;
  class: string;
  placeholder?: string;
  "aria-label"?: string;
}

/** A one-line text input with the Enter/Escape keys of an in-place edit. */
export function InlineTextField(props: InlineTextFieldProps): JSX.Element {
  return (
    <input
      ref={(el) => {
        props.inputRef?.(el);
        const autofocus = props.autofocus;
        // A turn later: the field is in the document by then.
        if (autofocus)
          queueMicrotask(() => {
            el.focus();
            if (autofocus === "select") el.select();
          });
      }}
      type="text"
      class={props.class}
      placeholder={props.placeholder}
      aria-label={props["aria-label"]}
      value={props.value}
      onInput={(e) => props.onInput(e.currentTarget.value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          props.onSave();
        } else if (e.key === "Escape") {
          e.preventDefault();
          if (props.containEscape) e.stopPropagation();
          props.onCancel();
        }
      }}
      onBlur={() => props.onBlur?.()}
    />
  );
}
