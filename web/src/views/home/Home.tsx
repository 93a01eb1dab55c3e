// The welcome page of the route /home: on an empty store it introduces the
// product and asks the welcome's questions; with data it greets the user back.
import { A, useNavigate } from "@solidjs/router";
import HardDrive from "lucide-solid/icons/hard-drive";
import NotebookPen from "lucide-solid/icons/notebook-pen";
import SquareCheck from "lucide-solid/icons/square-check";
import { createEffect, createSignal, For, on, Show, type Component, type JSX } from "solid-js";
import { BrandMark } from "../../app/BrandMark";
import { markOnboarded, setUseCase, setUserName, type UseCase } from "../../app/onboarding/onboarding-answers";
import { modifierLabel } from "../../app/shortcuts";
import { countLabel } from "../../components/text/count-label";
import { useStore } from "../../core/store-context";
import type { ThemeMode } from "../../theme/theme-prefs";
import { useTheme } from "../../theme/ThemeProvider";

const USE_CHOICES: readonly { value: UseCase; label: string }[] = [
  { value: "journal", label: "Journal" },
  { value: "notes", label: "Notes" },
  { value: "tasks", label: "Tasks" },
  { value: "all", label: "All of it" },
];

const MODE_CHOICES: readonly { value: ThemeMode; label: string }[] = [
  { value: "light", label: "Light" },
  { value: "dark", label: "Dark" },
  { value: "system", label: "Auto" },
];

const FEATURES: readonly { icon: () => JSX.Element; title: string; line: string }[] = [
  { icon: () => <NotebookPen size={18} />, title: "Notes & Journal", line: "Markdown with wiki links, folders, tags, and full-text search." },
  { icon: () => <SquareCheck size={18} />, title: "Tasks", line: "Simple task management with priorities, due dates, and tracking." },
  { icon: () => <HardDrive size={18} />, title: "Local-first", line: "Your data never leaves your device." },
];

/** Longest name the welcome field takes. */
const NAME_MAX_LENGTH = 32;

/** A chip of one of the welcome's choices. */
function Chip(props: { label: string; chosen: boolean; onPick: () => void }): JSX.Element {
  return (
    <button
      type="button"
      aria-pressed={props.chosen}
      class="rounded-full border px-3 py-1 text-sm transition-colors"
      classList={{
        "border-qm-accent bg-qm-accent-subtle text-qm-accent": props.chosen,
        "border-qm-border text-qm-fg-secondary hover:bg-qm-bg-tertiary": !props.chosen,
      }}
      onClick={() => props.onPick()}
    >
      {props.label}
    </button>
  );
}

/** The Home view. */
const Home: Component = () => {
  const store = useStore();
  const theme = useTheme();
  const navigate = useNavigate();
  const [noteCount, setNoteCount] = createSignal(0);
  const [taskCount, setTaskCount] = createSignal(0);
  const [latestId, setLatestId] = createSignal<string | null>(null);
  const [name, setName] = createSignal("");
  const [use, setUse] = createSignal<UseCase>("all");

  createEffect(
    on(store.ready, async (ready) => {
      if (!ready) return;
      try {
        const notes = await store.provider().getNotes();
        const tasks = await store.provider().getTasks();
        const latest = notes.reduce<(typeof notes)[number] | null>(
          (best, n) => (best === null || new Date(n.updatedAt) > new Date(best.updatedAt) ? n : best),
          null,
        );
        setLatestId(latest?.id ?? null);
        setNoteCount(notes.length);
        setTaskCount(tasks.length);
      } catch (error) {
        // The welcome page stays: it asks nothing of the store.
        console.error("[quillmoor] Home could not count the notes and tasks:", error);
      }
    }),
  );

  const startWriting = () => {
    setUserName(name());
    setUseCase(use());
    markOnboarded();
    navigate("/today");
  };
  const mod = modifierLabel(navigator.platform);
  const step = (delayMs: number) => ({ "animation-delay": `${delayMs}ms` });

  return (
    <div class="h-full overflow-y-auto" data-testid="home-view">
      <div class="mx-auto flex min-h-full max-w-xl flex-col items-center justify-center gap-6 px-6 py-12 text-center">
        <BrandMark class="animate-breathing animate-fade-in-up h-48 w-48 text-qm-accent sm:h-56 sm:w-56" />
        <Show
          when={noteCount() === 0 && taskCount() === 0}
          fallback={
            <div class="animate-fade-in-up flex flex-col items-center gap-3" style={step(100)}>
              <h1 class="font-serif text-4xl">Welcome back.</h1>
              <p class="text-sm text-qm-fg-secondary" data-testid="home-counts">
                {`${countLabel(noteCount(), "note")} · ${countLabel(taskCount(), "task")}`}
              </p>
              <Show when={latestId()}>
                {(id) => (
                  <A href={`/notes/${id()}`} class="font-serif text-lg text-qm-accent hover:underline">
                    Continue writing →
                  </A>
                )}
              </Show>
              <div class="mt-2 flex gap-2">
                <A href="/notes" class="rounded-md bg-qm-accent px-4 py-2 text-sm font-medium text-qm-on-accent hover:bg-qm-accent-hover">
                  All Notes
                </A>
                <A href="/tasks" class="rounded-md border border-qm-border px-4 py-2 text-sm text-qm-fg-secondary hover:bg-qm-bg-tertiary">
                  Tasks
                </A>
              </div>
            </div>
          }
        >
          <div class="animate-fade-in-up" style={step(100)}>
            <h1 class="font-serif text-5xl">quillmoor.</h1>
            <p class="mt-2 text-qm-fg-secondary">Note. Plan. Reflect.</p>
          </div>
          <p class="animate-fade-in-up text-sm text-qm-fg-muted" style={step(200)}>
            Everything stays on your device.
            <br />
            No accounts, no cloud, no tracking.
          </p>
          <label class="animate-fade-in-up flex w-full flex-col items-center gap-2" style={step(300)}>
            <span class="text-sm font-medium">What should we call you?</span>
            <input
              type="text"
              maxLength={NAME_MAX_LENGTH}
              placeholder="Your name"
              class="w-full max-w-xs rounded-md border border-qm-border bg-qm-bg-secondary px-3 py-2 text-center text-sm outline-none focus:border-qm-accent"
              value={name()}
              onInput={(e) => setName(e.currentTarget.value)}
            />
          </label>
          <div class="animate-fade-in-up flex flex-col items-center gap-2" style={step(400)}>
            <p class="text-sm font-medium">What will you use quillmoor for?</p>
            <div class="flex flex-wrap justify-center gap-2">
              <For each={USE_CHOICES}>{(c) => <Chip label={c.label} chosen={use() === c.value} onPick={() => setUse(c.value)} />}</For>
            </div>
          </div>
          <div class="animate-fade-in-up flex flex-col items-center gap-2" style={step(500)}>
            <p class="text-sm font-medium">Choose your theme</p>
            <div class="flex flex-wrap justify-center gap-2">
              <For each={MODE_CHOICES}>
                {(c) => <Chip label={c.label} chosen={theme.mode() === c.value} onPick={() => theme.setMode(c.value)} />}
              </For>
            </div>
          </div>
          <button
            type="button"
            class="animate-fade-in-up rounded-md bg-qm-accent px-6 py-2.5 text-sm font-medium text-qm-on-accent hover:bg-qm-accent-hover"
            style={step(600)}
            onClick={startWriting}
          >
            Start writing →
          </button>
          <div class="animate-fade-in-up grid w-full gap-3 sm:grid-cols-3" style={step(700)}>
            <For each={FEATURES}>
              {(f) => (
                <div class="rounded-lg border border-qm-border-subtle bg-qm-bg-secondary p-4 text-left">
                  <div class="mb-2 text-qm-accent">{f.icon()}</div>
                  <p class="text-sm font-medium">{f.title}</p>
                  <p class="mt-1 text-xs text-qm-fg-muted">{f.line}</p>
                </div>
              )}
            </For>
          </div>
          <footer class="animate-fade-in-up flex items-center gap-2 text-xs text-qm-fg-muted" style={step(750)}>
            <kbd class="font-mono">{mod}K</kbd> Command palette <span>·</span> <kbd class="font-mono">{mod}N</kbd> New note
          </footer>
        </Show>
      </div>
    </div>
  );
};

export default Home;
