// The Settings page: theme, daily journal, editor, shortcuts, calendar, data,
// updates (desktop window only) and about. Every change is saved at once.
import { createSignal, For, Show, type Component } from "solid-js";
import Monitor from "lucide-solid/icons/monitor";
import Sun from "lucide-solid/icons/sun";
import Moon from "lucide-solid/icons/moon";
import HardDrive from "lucide-solid/icons/hard-drive";
import { isDesktopMode } from "../../host/desktop-mode";
import { Select } from "../../components/select/Select";
import { getTimezoneOptions } from "../../components/select/timezones";
import { APP_VERSION, CURRENT_SCHEMA_VERSION } from "../../core/version";
import { loadSettings, saveSettings, type AppSettings } from "../../core/settings";
import { BUILT_IN_TEMPLATES } from "../../core/templates";
import { useTheme } from "../../theme/ThemeProvider";
import type { ThemeMode } from "../../theme/theme-prefs";
import { DARK_THEMES, LIGHT_THEMES, type Theme } from "../../theme/themes";
import { SegmentedControl, Slider, Toggle } from "./controls";
import { DataSection } from "./DataSection";
import { Row, Section } from "./Row";
import { SHORTCUTS, shortcutModifier } from "./shortcuts";
import { ThemeCard } from "./ThemeCard";
import { UpdatesSection } from "./UpdatesSection";

/** The name of the desktop shell, as the About section gives it. */
export const DESKTOP_SHELL_NAME = "WebKitGTK";

const DAILY_TEMPLATE_OPTIONS = BUILT_IN_TEMPLATES.map((t) => ({ value: t.name, label: t.name }));

const ThemeGrid: Component<{ themes: readonly Theme[]; selectedId: string; onSelect: (id: string) => void; testId: string }> = (props) => (
  <div class="grid grid-cols-3 gap-2 sm:grid-cols-5" data-testid={props.testId}>
    <For each={props.themes}>
      {(theme) => <ThemeCard theme={theme} selected={theme.id === props.selectedId} onSelect={() => props.onSelect(theme.id)} />}
    </For>
  </div>
);

/** The Settings page; it keeps its own copy of the settings while it is shown. */
const Settings: Component = () => {
  const theme = useTheme();
  const [settings, setSettings] = createSignal<AppSettings>(loadSettings());
  const timezones = getTimezoneOptions();
  const modifier = shortcutModifier(typeof navigator === "undefined" ? "" : navigator.platform);

  const update = <K extends keyof AppSettings>(key: K, value: AppSettings[K]) => {
    const next = { ...settings(), [key]: value };
    setSettings(next);
    saveSettings(next);
  };

  return (
    <div class="h-full overflow-y-auto">
      <div class="mx-auto max-w-[672px] p-8">
        <h1 class="mb-8 text-2xl font-semibold text-qm-fg-primary">Settings</h1>

        <Section title="Theme">
          <Row label="Mode" description="Auto follows your system preference">
            <SegmentedControl<ThemeMode>
              label="Mode"
              value={theme.mode()}
              onChange={theme.setMode}
              options={[
                { value: "system", label: "Auto", icon: <Monitor size={13} aria-hidden="true" /> },
                { value: "light", label: "Light", icon: <Sun size={13} aria-hidden="true" /> },
                { value: "dark", label: "Dark", icon: <Moon size={13} aria-hidden="true" /> },
              ]}
            />
          </Row>
          <Row label="Light Theme" icon={<Sun size={14} aria-hidden="true" />} stacked>
            <ThemeGrid themes={LIGHT_THEMES} selectedId={theme.lightThemeId()} onSelect={theme.setLightTheme} testId="light-themes" />
          </Row>
          <Row label="Dark Theme" icon={<Moon size={14} aria-hidden="true" />} stacked>
            <ThemeGrid themes={DARK_THEMES} selectedId={theme.darkThemeId()} onSelect={theme.setDarkTheme} testId="dark-themes" />
          </Row>
        </Section>

        <Section title="Daily Journal">
          <Row label="Template" description="Choose the structure for new daily notes">
            <Select
              class="w-56"
              size="sm"
              options={DAILY_TEMPLATE_OPTIONS}
              value={settings().dailyTemplateName}
              onChange={(name) => update("dailyTemplateName", name)}
            />
          </Row>
        </Section>

        <Section title="Editor">
          <Row label="Font" description="Choose your writing font">
            <SegmentedControl<AppSettings["editorFont"]>
              label="Font"
              value={settings().editorFont}
              onChange={(font) => update("editorFont", font)}
              options={[
                { value: "serif", label: "Serif" },
                { value: "sans", label: "Sans" },
                { value: "mono", label: "Mono" },
              ]}
            />
          </Row>
          <Row label="Font size">
            <Slider label="Font size" value={settings().fontSize} min={12} max={24} format={(v) => `${v}px`} onChange={(v) => update("fontSize", v)} />
          </Row>
          <Row label="Line height">
            <Slider
              label="Line height"
              value={settings().lineHeight}
              min={1.2}
              max={2.4}
              step={0.1}
              format={(v) => `${v.toFixed(1)}×`}
              onChange={(v) => update("lineHeight", v)}
            />
          </Row>
          <Row label="Content width">
            <Slider
              label="Content width"
              value={settings().contentWidth}
              min={60}
              max={100}
              step={5}
              format={(v) => `${v}%`}
              onChange={(v) => update("contentWidth", v)}
            />
          </Row>
          <Row label="Spellcheck" description="Browser spellcheck in editor">
            <Toggle label="Spellcheck" value={settings().spellcheck} onChange={(v) => update("spellcheck", v)} />
          </Row>
          <Row label="Word count" description="Show word count in editor toolbar">
            <Toggle label="Word count" value={settings().showWordCount} onChange={(v) => update("showWordCount", v)} />
          </Row>
          <Row label="Prose mode" description="Hide markdown syntax for a clean writing surface">
            <Toggle label="Prose mode" value={settings().proseMode} onChange={(v) => update("proseMode", v)} />
          </Row>
        </Section>

        <Section title="Keyboard Shortcuts" testId="shortcuts">
          <For each={SHORTCUTS}>
            {(shortcut) => (
              <Row label={shortcut.name}>
                <kbd class="rounded border border-qm-border bg-qm-bg-tertiary px-1.5 py-0.5 font-mono text-[11px] text-qm-fg-secondary">
                  {modifier + shortcut.key}
                </kbd>
              </Row>
            )}
          </For>
        </Section>

        <Section title="Calendar">
          <Row label="Time format" description="How times are displayed throughout the app">
            <SegmentedControl<AppSettings["timeFormat"]>
              label="Time format"
              value={settings().timeFormat}
              onChange={(format) => update("timeFormat", format)}
              options={[
                { value: "12h", label: "12h" },
                { value: "24h", label: "24h" },
              ]}
            />
          </Row>
          <Row label="Timezone" description="Used for event display and creation">
            <div class="w-56" data-testid="timezone-select">
              <Select
                options={timezones}
                value={settings().timezone}
                onChange={(zone) => update("timezone", zone)}
                size="sm"
                searchable
                minDropdownWidth={260}
                dropdownAlign="right"
              />
            </div>
          </Row>
        </Section>

        <DataSection />

        <Show when={isDesktopMode}>
          <UpdatesSection />
        </Show>

        <Section title="About" testId="about">
          <div class="py-3 text-sm text-qm-fg-secondary">
            <div class="text-qm-fg-primary">{`quillmoor v${APP_VERSION}`}</div>
            <div class="mt-1 text-xs text-qm-fg-muted">{`Schema version ${CURRENT_SCHEMA_VERSION}`}</div>
            <Show when={isDesktopMode}>
              <div class="mt-1 flex items-center gap-1.5 text-xs text-qm-fg-muted" data-testid="desktop-line">
                <HardDrive size={12} aria-hidden="true" />
                {`Desktop app (${DESKTOP_SHELL_NAME})`}
              </div>
            </Show>
          </div>
        </Section>
      </div>
    </div>
  );
};

export default Settings;
