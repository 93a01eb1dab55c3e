// The note page's title field: one paragraph of text that wraps, so a long title shows whole at
// every width, and grows by its lines.
import { createEffect, on, onCleanup, onMount } from "solid-js";

/** The longest title the field takes. */
export const TITLE_MAX_LENGTH = 200;

const LINE_BREAKS = /\r\n|[\r\n]/g;

/** Properties of `TitleField`. */
export interface TitleFieldProps {
  value: string;
  /** The title as typed; line breaks (from a paste) come as spaces. */
  onInput: (value: string) => void;
  /** Enter was pressed: the title takes no line break, the caller moves on. */
  onEnter: () => void;
  ref?: (field: HTMLTextAreaElement) => void;
}

/** A wrapping title field: a text area of one paragraph that is always as tall as its lines. */
export function TitleField(props: TitleFieldProps) {
  let field!: HTMLTextAreaElement;
  // Its height follows its lines, so it never scrolls inside and never shows an empty line.
  const fit = () => {
    field.style.height = "auto";
    field.style.height = `${field.scrollHeight}px`;
  };
  createEffect(on(() => props.value, fit, { defer: true }));
  onMount(() => {
    fit();
    // A new width (window, text column, breakpoint font size) wraps the title anew.
    if (typeof ResizeObserver !== "undefined") {
      let width = field.clientWidth;
      const observer = new ResizeObserver(() => {
        if (field.clientWidth === width) return;
        width = field.clientWidth;
        fit();
      });
      observer.observe(field);
      onCleanup(() => observer.disconnect());
    }
    void document.fonts?.ready.then(fit);
  });
  return (
    <textarea
      ref={(el) => {
        field = el;
        props.ref?.(el);
      }}
      rows={1}
      class="editor-title-input block w-full resize-none overflow-hidden border-none bg-transparent p-0 font-serif text-qm-fg-primary outline-none"
      placeholder="Untitled"
      maxLength={TITLE_MAX_LENGTH}
      aria-label="Note title"
      value={props.value}
      onInput={(e) => {
        const el = e.currentTarget;
        if (/[\r\n]/.test(el.value)) {
          // The caret stays after what was typed or pasted before it.
          const caret = el.value.slice(0, el.selectionEnd).replace(LINE_BREAKS, " ").length;
          el.value = el.value.replace(LINE_BREAKS, " ");
          el.setSelectionRange(caret, caret);
        }
        props.onInput(el.value);
        fit();
      }}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          props.onEnter();
        }
      }}
    />
  );
}
