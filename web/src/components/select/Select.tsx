// The application's drop-down list: a button showing the chosen option and a
// list laid over the page, with an optional filter field and arrow keys.
// Listeners are native (on:), not delegated: the list lives in a layer on the
// body, and clicks must not reach the surrounding elements' listeners.
import { createMemo, createSignal, For, onCleanup, onMount, Show, type Component } from "solid-js";
import { Portal } from "solid-js/web";
import ChevronDown from "lucide-solid/icons/chevron-down";
import Search from "lucide-solid/icons/search";
import { filterOptions, type SelectOption } from "./select-options";

export type { SelectOption } from "./select-options";

/** Properties of `Select`. */
export interface SelectProps {
  /** The chosen value; the first option with this value is shown. */
  value: string;
  options: readonly SelectOption[];
  /** Called with the chosen option's value. */
  onChange: (value: string) => void;
  /** Shown when no option has `value`; "Select..." when absent. */
  placeholder?: string;
  /** "xs", "sm", or anything else for the default size. */
  size?: string;
  /** "auto" keeps the control's natural width; otherwise it fills its box. */
  width?: string;
  /** Shows a filter field at the top of the list. */
  searchable?: boolean;
  /** Least width of the list in pixels; the button's width without it. */
  minDropdownWidth?: number;
  /** "right" lines the list's right edge up with the button's. */
  dropdownAlign?: string;
  class?: string;
}

interface SizeClasses {
  button: string;
  item: string;
  text: string;
  chevron: number;
}

const SIZES: Record<"xs" | "sm" | "md", SizeClasses> = {
  xs: { button: "px-1.5 py-0.5", item: "px-2 py-1", text: "text-[10px]", chevron: 8 },
  sm: { button: "px-2.5 py-1.5", item: "px-2.5 py-1.5", text: "text-[11px]", chevron: 10 },
  md: { button: "px-3 py-2", item: "px-3 py-2", text: "text-[13px]", chevron: 12 },
};

// Gap between the button and the list below it.
const LIST_OFFSET_PX = 4;
// The filter field and the scrolled item are dealt with once the list is drawn.
const AFTER_DRAW_MS = 10;

interface ListPosition {
  top: number;
  left?: number;
  right?: number;
  minWidth: number;
}

/** A drop-down list of options, optionally with a filter field; see `SelectProps`. */
export const Select: Component<SelectProps> = (props) => {
  const [open, setOpen] = createSignal(false);
  const [filter, setFilter] = createSignal("");
  const [highlight, setHighlight] = createSignal(-1);
  const [position, setPosition] = createSignal<ListPosition>({ top: 0, left: 0, minWidth: 0 });
  let root!: HTMLDivElement;
  let button!: HTMLButtonElement;
  let list: HTMLDivElement | undefined;
  let filterField: HTMLInputElement | undefined;
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const later = (run: () => void) => {
    const id = setTimeout(() => {
      timers.delete(id);
      run();
    }, AFTER_DRAW_MS);
    timers.add(id);
  };

  const size = () => SIZES[props.size === "xs" || props.size === "sm" ? props.size : "md"];
  const chosen = createMemo(() => props.options.find((o) => o.value === props.value));
  const filtered = createMemo(() => filterOptions(props.options, filter()));

  const openList = () => {
    const rect = button.getBoundingClientRect();
    const minWidth = props.minDropdownWidth ?? rect.width;
    const top = rect.bottom + LIST_OFFSET_PX;
    // Fixed positioning measures `right` from the viewport without its scroll bar.
    const viewportWidth = document.documentElement.clientWidth || window.innerWidth;
    setPosition(props.dropdownAlign === "right" ? { top, right: viewportWidth - rect.right, minWidth } : { top, left: rect.left, minWidth });
    setFilter("");
    setHighlight(-1);
    setOpen(true);
    if (props.searchable) later(() => filterField?.focus());
  };

  const closeList = () => {
    setOpen(false);
    setFilter("");
    setHighlight(-1);
  };

  const choose = (option: SelectOption) => {
    props.onChange(option.value);
    closeList();
    button.focus();
  };

  const scrollHighlightIntoView = () =>
    later(() => list?.querySelector<HTMLElement>('[data-highlighted="true"]')?.scrollIntoView?.({ block: "nearest" }));

  const moveHighlight = (step: 1 | -1) => {
    const last = filtered().length - 1;
    if (last < 0) return;
    const current = highlight();
    const next = current < 0 ? 0 : Math.min(last, Math.max(0, current + step));
    setHighlight(next);
    scrollHighlightIntoView();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (!open()) {
      if (event.key === "Enter" || event.key === " " || event.key === "ArrowDown") {
        event.preventDefault();
        openList();
      }
      return;
    }
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        moveHighlight(1);
        break;
      case "ArrowUp":
        event.preventDefault();
        moveHighlight(-1);
        break;
      case "Enter": {
        event.preventDefault();
        const option = filtered()[highlight()];
        if (option) choose(option);
        break;
      }
      case "Escape":
        event.preventDefault();
        closeList();
        button.focus();
        break;
    }
  };

  const onFilterInput = (text: string) => {
    setFilter(text);
    setHighlight(filtered().length > 0 ? 0 : -1);
  };

  onMount(() => {
    const onOutsidePress = (event: MouseEvent) => {
      if (!open()) return;
      const target = event.target as Node | null;
      if (target && (root.contains(target) || list?.contains(target))) return;
      closeList();
    };
    document.addEventListener("mousedown", onOutsidePress);
    onCleanup(() => document.removeEventListener("mousedown", onOutsidePress));
  });
  onCleanup(() => {
    for (const id of timers) clearTimeout(id);
  });

  return (
    <div
      ref={root}
      class={`relative inline-flex ${props.width === "auto" ? "" : "w-full"} ${props.class ?? ""}`}
      on:keydown={onKeyDown}
      // A Space released on the button would click it again and close the list it just opened.
      on:keyup={(e) => {
        if (e.key === " ") e.preventDefault();
      }}
    >
      <button
        ref={button}
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open()}
        class={`flex w-full min-w-0 items-center gap-1.5 rounded-md border bg-qm-bg-tertiary text-left text-qm-fg-primary transition-colors hover:border-qm-accent ${size().button} ${size().text}`}
        classList={{ "border-qm-accent": open(), "border-qm-border-subtle": !open() }}
        on:click={(e) => {
          e.stopPropagation();
          if (open()) closeList();
          else openList();
        }}
      >
        <Show when={chosen()?.icon}>{(icon) => <span class="flex shrink-0 items-center">{icon()}</span>}</Show>
        <span class="min-w-0 flex-1 truncate" classList={{ "text-qm-fg-muted": !chosen() }}>
          {chosen()?.label ?? props.placeholder ?? "Select..."}
        </span>
        <ChevronDown
          size={size().chevron}
          class="shrink-0 text-qm-fg-muted transition-transform"
          classList={{ "rotate-180": open() }}
          aria-hidden="true"
        />
      </button>
      <Show when={open()}>
        <Portal>
          <div
            ref={list}
            role="listbox"
            data-testid="select-list"
            class={`fixed z-[9999] max-h-[208px] overflow-y-auto rounded-md border border-qm-border-subtle bg-qm-bg-primary shadow-lg ${size().text}`}
            style={{
              top: `${position().top}px`,
              left: position().left === undefined ? undefined : `${position().left}px`,
              right: position().right === undefined ? undefined : `${position().right}px`,
              "min-width": `${position().minWidth}px`,
            }}
            on:click={(e) => e.stopPropagation()}
            on:keydown={onKeyDown}
          >
            <Show when={props.searchable}>
              <div class="sticky top-0 flex items-center gap-1.5 border-b border-qm-border-subtle bg-qm-bg-primary px-2 py-1.5">
                <Search size={10} class="shrink-0 text-qm-fg-muted" aria-hidden="true" />
                <input
                  ref={filterField}
                  type="text"
                  class="w-full min-w-0 bg-transparent text-[10px] text-qm-fg-primary outline-none placeholder:text-qm-fg-muted"
                  placeholder="Type to filter..."
                  value={filter()}
                  onInput={(e) => onFilterInput(e.currentTarget.value)}
                />
              </div>
            </Show>
            <For each={filtered()} fallback={<div class="px-3 py-2 text-center text-qm-fg-muted">No matches</div>}>
              {(option, index) => {
                const isChosen = () => option.value === props.value;
                const isHighlighted = () => index() === highlight();
                return (
                  <button
                    type="button"
                    role="option"
                    aria-selected={isChosen()}
                    data-highlighted={isHighlighted() ? "true" : "false"}
                    class={`flex w-full min-w-0 items-center gap-1.5 text-left ${size().item}`}
                    classList={{
                      "bg-qm-accent-subtle text-qm-accent font-medium": isChosen(),
                      "bg-qm-bg-tertiary text-qm-fg-primary": !isChosen() && isHighlighted(),
                      "text-qm-fg-secondary hover:bg-qm-bg-tertiary": !isChosen() && !isHighlighted(),
                    }}
                    tabIndex={-1}
                    onMouseEnter={() => setHighlight(index())}
                    on:click={() => choose(option)}
                  >
                    <Show when={option.icon}>{(icon) => <span class="flex shrink-0 items-center">{icon()}</span>}</Show>
                    <span class="min-w-0 flex-1 truncate">{option.label}</span>
                  </button>
                );
              }}
            </For>
          </div>
        </Portal>
      </Show>
    </div>
  );
};

export default Select;
