// The first-run welcome: four steps laid over the whole window, asking for a
// name, offering the colour mode and a theme, and presenting the features
// and the first shortcuts. Finishing or skipping stores the answers.
import BookOpen from "lucide-solid/icons/book-open";
import FileText from "lucide-solid/icons/file-text";
import Keyboard from "lucide-solid/icons/keyboard";
import ListChecks from "lucide-solid/icons/list-checks";
import Monitor from "lucide-solid/icons/monitor";
import Moon from "lucide-solid/icons/moon";
import Palette from "lucide-solid/icons/palette";
import Sun from "lucide-solid/icons/sun";
import Timer from "lucide-solid/icons/timer";
import { createSignal, For, Index, Match, onCleanup, onMount, Show, Switch, type JSX } from "solid-js";
import type { ThemeMode } from "../../theme/theme-prefs";
import { useTheme } from "../../theme/ThemeProvider";
import type { Theme } from "../../theme/themes";
import { BrandMark } from "../BrandMark";
import { blockShortcutsWhileMounted } from "../shortcut-gate";
import { modifierLabel } from "../shortcuts";
import { createFocusLayer } from "../../components/focus-layer/focus-layer";
import { markOnboarded, setUserName } from "./onboarding-answers";
import { FEATURES, MODE_BUTTONS, SHORTCUT_ROWS, STEP_COUNT, THEME_COUNT_LINE, themeCards, TIPS } from "./onboarding-content";

/** The fade in and out, and the wait after finishing before the overlay goes. */
export const FADE_MS = 400;

const MODE_ICONS: Record<ThemeMode, () => JSX.Element> = {
  system: () => <Monitor size={16} />,
  light: () => <Sun size={16} />,
  dark: () => <Moon size={16} />,
};
const FEATURE_ICONS: Record<(typeof FEATURES)[number]["id"], () => JSX.Element> = {
  journal: () => <BookOpen size={18} />,
  tasks: () => <ListChecks size={18} />,
  notes: () => <FileText size={18} />,
  timer: () => <Timer size={18} />,
};

/** The delay of an element's rise and fade-in (the style sheet's fade-in-up). */
const rise = (delay: number) => ({ "animation-delay": `${delay}ms` });

function Tile(props: { children: JSX.Element }): JSX.Element {
  return <div class="flex h-10 w-10 items-center justify-center rounded-lg bg-qm-accent-subtle text-qm-accent">{props.children}</div>;
}

/** A miniature of a theme: its background with three bars in its text and accent colours. */
function ThemeCard(props: { theme: Theme; chosen: boolean; onPick: () => void }): JSX.Element {
  const c = () => props.theme.colors;
  return (
    <button
      type="button"
      aria-pressed={props.chosen}
      data-theme-card={props.theme.id}
      class="flex flex-col gap-1.5 rounded-lg border-2 p-1.5 text-xs transition-transform hover:scale-[1.03]"
      classList={{ "border-qm-accent shadow-sm": props.chosen, "border-transparent": !props.chosen }}
      onClick={() => props.onPick()}
    >
      <div class="flex aspect-[4/3] w-full flex-col justify-between rounded-md p-2" style={{ background: c().bgPrimary }}>
        <div class="flex flex-col gap-1">
          <span class="block h-1 w-3/4 rounded-full" style={{ background: c().fgPrimary, opacity: 0.7 }} />
          <span class="block h-1 w-1/2 rounded-full" style={{ background: c().fgMuted, opacity: 0.5 }} />
        </div>
        <span class="block h-1 w-2/3 rounded-full" style={{ background: c().accentPrimary }} />
      </div>
      <span class="text-qm-fg-secondary">{props.theme.name}</span>
    </button>
  );
}

/** The welcome overlay; `onComplete` is called once it has faded out after finishing. */
export function Onboarding(props: { onComplete: () => void }): JSX.Element {
  const theme = useTheme();
  const [step, setStep] = createSignal(0);
  const [name, setName] = createSignal("");
  const [visible, setVisible] = createSignal(false);
  const [layer, setLayer] = createSignal<HTMLDivElement>();
  createFocusLayer(layer);
  const mod = modifierLabel(navigator.platform);
  let finishing = false;
  let doneTimer: ReturnType<typeof setTimeout> | undefined;

  blockShortcutsWhileMounted();
  onMount(() => {
    const frame = requestAnimationFrame(() => setVisible(true));
    onCleanup(() => cancelAnimationFrame(frame));
  });
  onCleanup(() => clearTimeout(doneTimer));

  const go = (to: number) => setStep(Math.min(Math.max(to, 0), STEP_COUNT - 1));
  const finish = () => {
    if (finishing) return;
    finishing = true;
    setUserName(name());
    markOnboarded();
    setVisible(false);
    doneTimer = setTimeout(() => props.onComplete(), FADE_MS);
  };

  const cards = () => themeCards(theme.resolvedGroup());
  const chosenTheme = () => (theme.resolvedGroup() === "light" ? theme.lightThemeId() : theme.darkThemeId());
  const pickTheme = (id: string) => (theme.resolvedGroup() === "light" ? theme.setLightTheme(id) : theme.setDarkTheme(id));

  return (
    <div
      ref={setLayer}
      class="onboarding-layer fixed inset-0 flex flex-col items-center bg-qm-bg-primary text-qm-fg-primary transition-opacity duration-[400ms]"
      classList={{ "opacity-0": !visible(), "opacity-100": visible() }}
      role="dialog"
      aria-modal="true"
      aria-label="Welcome to quillmoor"
      data-testid="onboarding"
    >
      <button type="button" class="absolute top-6 right-8 text-sm text-qm-fg-muted hover:text-qm-fg-secondary" onClick={finish}>
        Skip
      </button>
      <div class="flex min-h-0 w-full flex-1 justify-center overflow-y-auto px-6">
        <div class="my-auto w-full max-w-[672px] py-12">
          <Switch>
            <Match when={step() === 0}>
              <div class="flex flex-col items-center gap-4 text-center">
                <div class="animate-fade-in-up" style={rise(0)}>
                  <BrandMark class="animate-breathing h-28 w-28 text-qm-accent sm:h-32 sm:w-32" />
                </div>
                <h1 style={rise(100)} class="animate-fade-in-up font-serif text-5xl sm:text-6xl">
                  quillmoor.
                </h1>
                <p style={rise(200)} class="animate-fade-in-up text-lg text-qm-fg-secondary">
                  Note. Plan. Reflect.
                </p>
                <p style={rise(280)} class="animate-fade-in-up text-sm text-qm-fg-muted">
                  Everything stays on your device. No accounts, no cloud, no tracking.
                </p>
                <label style={rise(400)} class="animate-fade-in-up mt-4 flex w-full flex-col items-center gap-2">
                  <span class="text-sm font-medium">What should we call you?</span>
                  <input
                    ref={(el) => onMount(() => el.focus())}
                    type="text"
                    placeholder="Your name (optional)"
                    class="w-full max-w-xs rounded-md bg-qm-bg-tertiary px-3 py-2 text-center text-[15px] outline-none focus:ring-2 focus:ring-qm-accent"
                    value={name()}
                    onInput={(e) => setName(e.currentTarget.value)}
                    onKeyDown={(e) => {
                      if (e.key === "Enter") go(1);
                    }}
                  />
                </label>
              </div>
            </Match>
            <Match when={step() === 1}>
              <div class="flex flex-col items-center gap-4 text-center">
                <div class="animate-fade-in-up" style={rise(0)}>
                  <Tile>
                    <Palette size={20} />
                  </Tile>
                </div>
                <h2 style={rise(50)} class="animate-fade-in-up font-serif text-3xl">
                  Pick your vibe
                </h2>
                <p style={rise(100)} class="animate-fade-in-up text-sm text-qm-fg-muted">
                  You can always change this in Settings.
                </p>
                <div style={rise(150)} class="animate-fade-in-up flex gap-2">
                  <For each={MODE_BUTTONS}>
                    {(b) => (
                      <button
                        type="button"
                        aria-pressed={theme.mode() === b.mode}
                        class="flex items-center gap-2 rounded-md px-4 py-2 text-sm"
                        classList={{
                          "bg-qm-accent text-qm-on-accent shadow-sm": theme.mode() === b.mode,
                          "bg-qm-bg-tertiary text-qm-fg-secondary": theme.mode() !== b.mode,
                        }}
                        onClick={() => theme.setMode(b.mode)}
                      >
                        {MODE_ICONS[b.mode]()}
                        {b.label}
                      </button>
                    )}
                  </For>
                </div>
                <div style={rise(200)} class="animate-fade-in-up grid w-full grid-cols-3 gap-3 sm:grid-cols-5" data-testid="theme-cards">
                  <Index each={cards()}>
                    {(t) => <ThemeCard theme={t()} chosen={chosenTheme() === t().id} onPick={() => pickTheme(t().id)} />}
                  </Index>
                </div>
                <p style={rise(250)} class="animate-fade-in-up text-xs text-qm-fg-muted">
                  {THEME_COUNT_LINE}
                </p>
              </div>
            </Match>
            <Match when={step() === 2}>
              <div class="flex flex-col items-center gap-4 text-center">
                <h2 style={rise(0)} class="animate-fade-in-up font-serif text-3xl">
                  Everything you need
                </h2>
                <p style={rise(50)} class="animate-fade-in-up text-sm text-qm-fg-muted">
                  All built in. All local-first.
                </p>
                <div class="grid w-full gap-3 text-left sm:grid-cols-2">
                  <For each={FEATURES}>
                    {(f, i) => (
                      <div style={rise(100 + 80 * i())} class="animate-fade-in-up flex gap-3 rounded-lg border border-qm-border-subtle bg-qm-bg-secondary p-4">
                        <Tile>{FEATURE_ICONS[f.id]()}</Tile>
                        <div class="min-w-0 flex-1">
                          <p class="text-sm font-medium">{f.title}</p>
                          <p class="mt-1 text-xs text-qm-fg-secondary">{f.description}</p>
                          <p class="mt-1 text-xs text-qm-fg-muted italic">{f.detail}</p>
                        </div>
                      </div>
                    )}
                  </For>
                </div>
              </div>
            </Match>
            <Match when={step() === 3}>
              <div class="flex flex-col items-center gap-4 text-center">
                <div class="animate-fade-in-up" style={rise(0)}>
                  <Tile>
                    <Keyboard size={20} />
                  </Tile>
                </div>
                <h2 style={rise(50)} class="animate-fade-in-up font-serif text-3xl">
                  Quick start
                </h2>
                <p style={rise(100)} class="animate-fade-in-up text-sm text-qm-fg-muted">
                  A few things to get you moving fast.
                </p>
                <div class="grid w-full gap-6 text-left md:grid-cols-2">
                  <section style={rise(150)} class="animate-fade-in-up">
                    <h3 class="mb-2 text-sm font-semibold">Keyboard Shortcuts</h3>
                    <For each={SHORTCUT_ROWS}>
                      {(row) => (
                        <div class="flex items-center gap-3 py-1 text-sm">
                          <kbd class="min-w-[90px] rounded bg-qm-bg-tertiary px-2 py-0.5 font-mono text-xs">{mod + row.key}</kbd>
                          <span class="text-qm-fg-secondary">{row.description}</span>
                        </div>
                      )}
                    </For>
                  </section>
                  <section style={rise(250)} class="animate-fade-in-up">
                    <h3 class="mb-2 text-sm font-semibold">Good to Know</h3>
                    <For each={TIPS}>
                      {(tip) => (
                        <div class="flex gap-2 py-1 text-sm">
                          <span aria-hidden="true">{tip.emoji}</span>
                          <span class="text-qm-fg-secondary">{tip.text}</span>
                        </div>
                      )}
                    </For>
                  </section>
                </div>
              </div>
            </Match>
          </Switch>
        </div>
      </div>
      <div class="flex w-full max-w-[672px] shrink-0 items-center justify-between px-6 pb-8">
        <div class="min-w-20">
          <Show when={step() > 0}>
            <button type="button" class="text-sm text-qm-fg-secondary hover:text-qm-fg-primary" onClick={() => go(step() - 1)}>
              Back
            </button>
          </Show>
        </div>
        <div class="flex items-center gap-2">
          <For each={Array.from({ length: STEP_COUNT }, (_, i) => i)}>
            {(i) => (
              <button
                type="button"
                aria-label={`Step ${i + 1}`}
                aria-current={step() === i ? "step" : undefined}
                class="h-2 rounded-full transition-all duration-300"
                classList={{
                  "w-6 bg-qm-accent opacity-100": step() === i,
                  "w-2 bg-qm-fg-muted opacity-35": step() !== i,
                }}
                onClick={() => go(i)}
              />
            )}
          </For>
        </div>
        <div class="flex min-w-20 justify-end">
          <button
            type="button"
            class="rounded-md bg-qm-accent px-4 py-2 text-sm font-medium whitespace-nowrap text-qm-on-accent hover:bg-qm-accent-hover"
            onClick={() => (step() < STEP_COUNT - 1 ? go(step() + 1) : finish())}
          >
            {step() < STEP_COUNT - 1 ? "Next" : "Let's go"}
          </button>
        </div>
      </div>
    </div>
  );
}
