// Renders Today over a memory store, with the focus timer and a memory router,
// for component tests.
import { EditorView } from "@codemirror/view";
import { MemoryRouter, Route } from "@solidjs/router";
import type { DataProvider } from "../../core/provider";
import { renderOverMemoryStore, type MemoryHistory } from "../../test-kit/memory-store-render";
import { useTimerContext, TimerProvider } from "../../timer/TimerProvider";
import type { FocusTimer } from "../../timer/focus-timer";
import { memoryStorage } from "../../timer/timer-test-kit";
import Today from "./Today";

/** What `renderToday` gives back. */
export interface RenderedToday {
  provider: DataProvider;
  history: MemoryHistory;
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
  let timer: FocusTimer | undefined;
  const rendered = await renderOverMemoryStore({
    path,
    seed,
    inside: (props) => <TimerProvider options={{ storage: memoryStorage(), chime: () => {}, notify: () => {} }}>{props.children}</TimerProvider>,
    capture: () => {
      timer = useTimerContext();
    },
    router: (history) => (
      <MemoryRouter history={history}>
        <Route path="/" component={Today} />
        <Route path="/today" component={Today} />
        <Route path="/tasks" component={() => <div data-testid="tasks-view" />} />
        <Route path="/elsewhere" component={() => <div data-testid="elsewhere" />} />
      </MemoryRouter>
    ),
    until: (container) => {
      if (!container.querySelector('[data-testid="today"] .cm-editor')) throw new Error("editor not mounted");
    },
  });
  const editor = () => EditorView.findFromDOM(rendered.container.querySelector(".cm-editor") as HTMLElement)!;
  return { ...rendered, timer: timer!, editor };
}

/** Types `text` at the end of the editor as the user would. */
export function typeInto(view: EditorView, text: string): void {
  const at = view.state.doc.length;
  view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: "input.type" });
}
