// Renders Today over a memory store, with the focus timer and a memory router,
// for component tests.
import { EditorView } from "@codemirror/view";
import { createMemoryHistory, MemoryRouter, Route } from "@solidjs/router";
import { render } from "@solidjs/testing-library";
import { createEffect, createSignal, Show, type JSX } from "solid-js";
import { vi } from "vitest";
import type { DataProvider } from "../../core/provider";
import { StoreProvider, useStore } from "../../core/store-context";
import { useTimerContext, TimerProvider } from "../timer/TimerProvider";
import type { FocusTimer } from "../timer/focus-timer";
import { memoryStorage } from "../timer/timer-test-kit";
import Today from "./Today";

/** What `renderToday` gives back. */
export interface RenderedToday {
  provider: DataProvider;
  history: ReturnType<typeof createMemoryHistory>;
  timer: FocusTimer;
  container: HTMLElement;
  /** The journal editor, once it exists. */
  editor: () => EditorView;
  unmount: () => void;
}

/** Quiet time after which a pending journal save has surely been written. */
export const AFTER_SAVE_DELAY_MS = 700;
/** Resolves after `ms` of real time. */
export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/**
 * Renders Today at `path` once a memory store has started and `seed` has filled it. IndexedDB
 * is hidden so the store context picks the memory store; call `vi.unstubAllGlobals()` after each test.
 */
export async function renderToday(path = "/today", seed: (p: DataProvider) => Promise<void> = async () => {}): Promise<RenderedToday> {
  vi.stubGlobal("indexedDB", undefined);
  const history = createMemoryHistory();
  history.set({ value: path });
  let provider: DataProvider | undefined;
  let timer: FocusTimer | undefined;

  const Gate = (props: { children: JSX.Element }) => {
    const store = useStore();
    timer = useTimerContext();
    const [seeded, setSeeded] = createSignal(false);
    createEffect(() => {
      if (!store.ready()) return;
      provider = store.provider();
      void seed(provider).then(() => setSeeded(true));
    });
    return <Show when={seeded()}>{props.children}</Show>;
  };

  const result = render(() => (
    <StoreProvider>
      <TimerProvider options={{ storage: memoryStorage(), chime: () => {}, notify: () => {} }}>
        <Gate>
          <MemoryRouter history={history}>
            <Route path="/" component={Today} />
            <Route path="/today" component={Today} />
            <Route path="/tasks" component={() => <div data-testid="tasks-view" />} />
            <Route path="/elsewhere" component={() => <div data-testid="elsewhere" />} />
          </MemoryRouter>
        </Gate>
      </TimerProvider>
    </StoreProvider>
  ));
  await vi.waitFor(() => {
    if (!provider) throw new Error("store not started");
    if (!result.container.querySelector('[data-testid="today"] .cm-editor')) throw new Error("editor not mounted");
  });
  const editor = () => EditorView.findFromDOM(result.container.querySelector(".cm-editor") as HTMLElement)!;
  return { provider: provider!, history, timer: timer!, container: result.container, editor, unmount: result.unmount };
}

/** Types `text` at the end of the editor as the user would. */
export function typeInto(view: EditorView, text: string): void {
  const at = view.state.doc.length;
  view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: "input.type" });
}
