// The sidebar's theme switch: shows the active theme and cycles the mode.
import Monitor from "lucide-solid/icons/monitor";
import Moon from "lucide-solid/icons/moon";
import Sun from "lucide-solid/icons/sun";
import { Match, Show, Switch, type Component } from "solid-js";
import type { ThemeMode } from "../../theme/theme-prefs";
import type { Theme } from "../../theme/themes";
import { useTheme } from "../../theme/ThemeProvider";

/** What the theme button shows for a mode and active theme. */
export interface ThemeButtonLook {
  icon: "sun" | "moon" | "monitor";
  label: string;
  title: string;
}

/** Sun for a light theme, moon in dark mode, monitor for a dark theme that the system chose. */
export function themeButtonLook(mode: ThemeMode, active: Pick<Theme, "name" | "group">): ThemeButtonLook {
  const icon = active.group === "light" ? "sun" : mode === "dark" ? "moon" : "monitor";
  const label = mode === "system" ? `${active.name} (Auto)` : active.name;
  return { icon, label, title: `Theme: ${label} — click to cycle` };
}

/** The theme button; `collapsed` hides its label. */
export const ThemeButton: Component<{ collapsed: boolean; class: string }> = (props) => {
  const theme = useTheme();
  const look = () => themeButtonLook(theme.mode(), theme.active());
  return (
    <button type="button" class={props.class} title={look().title} data-testid="theme-button" onClick={() => theme.cycle()}>
      <span class="flex shrink-0" data-icon={look().icon}>
        <Switch>
          <Match when={look().icon === "sun"}>
            <Sun size={18} />
          </Match>
          <Match when={look().icon === "moon"}>
            <Moon size={18} />
          </Match>
          <Match when={look().icon === "monitor"}>
            <Monitor size={18} />
          </Match>
        </Switch>
      </span>
      <Show when={!props.collapsed}>
        <span class="truncate">{look().label}</span>
      </Show>
    </button>
  );
};
