// Renders the Tasks view over a memory store, with the page state, the focus
// timer and a memory router, for component tests.
import { MemoryRouter, Route } from "@solidjs/router";
import { Show, createSignal, type JSX } from "solid-js";
import { PageStateProvider } from "../../app/page-state";
import type { DataProvider } from "../../core/provider";
import { renderOverMemoryStore, type RenderedOverMemoryStore } from "../../test-kit/memory-store-render";
import type { FocusTimer } from "../../timer/focus-timer";
import { TimerProvider, useTimerContext } from "../../timer/TimerProvider";
import { memoryStorage } from "../../timer/timer-test-kit";
import Tasks from "./Tasks";

/** What `renderTasks` gives back. */
export interface RenderedTasks extends RenderedOverMemoryStore {
  timer: FocusTimer;
  /** Takes the view away and brings it back, as moving to another view and back does. */
  remount: () => void;
}

/** Renders the Tasks view once `seed` has filled a memory store; call `vi.unstubAllGlobals()` after each test. */
export async function renderTasks(seed: (p: DataProvider) => Promise<unknown> = async () => {}): Promise<RenderedTasks> {
  let timer: FocusTimer | undefined;
  const [shown, setShown] = createSignal(true);
  const rendered = await renderOverMemoryStore({
    path: "/tasks",
    seed,
    inside: (props) => (
      <PageStateProvider>
        <TimerProvider options={{ storage: memoryStorage(), chime: () => {}, notify: () => {} }}>{props.children}</TimerProvider>
      </PageStateProvider>
    ),
    capture: () => {
      timer = useTimerContext();
    },
    router: (history) => (
      <MemoryRouter history={history}>
        <Route path="/tasks" component={(): JSX.Element => <Show when={shown()}>{<Tasks />}</Show>} />
      </MemoryRouter>
    ),
    until: (container) => {
      if (!container.querySelector('[data-testid="tasks-view"]')) throw new Error("view not drawn");
    },
  });
  return {
    ...rendered,
    timer: timer!,
    remount: () => {
      setShown(false);
      setShown(true);
    },
  };
}
