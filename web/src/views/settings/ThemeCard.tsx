// A theme shown as a miniature page in its own colours.
import type { Component } from "solid-js";
import Check from "lucide-solid/icons/check";
import { publishedColors } from "../../theme/readable-colors";
import type { Theme } from "../../theme/themes";

/** Properties of `ThemeCard`. */
export interface ThemeCardProps {
  theme: Theme;
  selected: boolean;
  onSelect: () => void;
}

/** A button painted in the theme's background with a small page in its colours and its name. */
export const ThemeCard: Component<ThemeCardProps> = (props) => {
  const c = () => props.theme.colors;
  return (
    <button
      type="button"
      aria-pressed={props.selected}
      data-theme-id={props.theme.id}
      class="relative flex flex-col gap-2 rounded-lg p-2.5 text-left transition-shadow"
      classList={{ "border-2 border-qm-accent shadow-md": props.selected, "border border-qm-border-subtle hover:shadow-sm": !props.selected }}
      style={{ "background-color": c().bgPrimary }}
      onClick={() => props.onSelect()}
    >
      <div class="flex flex-col gap-1" aria-hidden="true">
        <div class="h-1.5 w-3/5 rounded-full" style={{ "background-color": c().fgPrimary }} />
        <div class="h-1 w-full rounded-full" style={{ "background-color": c().fgSecondary }} />
        <div class="h-1 w-4/5 rounded-full" style={{ "background-color": c().fgSecondary }} />
        <div class="flex items-center gap-1">
          <span class="size-1.5 rounded-full" style={{ "background-color": c().accentPrimary }} />
          <div class="h-1 w-2/5 rounded-full" style={{ "background-color": c().fgMuted }} />
        </div>
      </div>
      <span class="truncate text-[11px] font-medium" style={{ color: c().fgPrimary }}>
        {props.theme.name}
      </span>
      {props.selected && (
        <span
          class="absolute right-1.5 top-1.5 flex size-5 items-center justify-center rounded-full"
          style={{ "background-color": c().accentPrimary }}
        >
          <Check size={12} color={publishedColors(props.theme).onAccent} stroke-width={3} aria-hidden="true" />
        </span>
      )}
    </button>
  );
};
