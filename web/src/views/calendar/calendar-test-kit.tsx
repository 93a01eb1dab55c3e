// Renders the calendar over a memory store with page state and a memory router.
import { MemoryRouter, Route } from "@solidjs/router";
import { screen } from "@solidjs/testing-library";
import { PageStateProvider } from "../../app/page-state";
import type { DataProvider } from "../../core/provider";
import { renderOverMemoryStore } from "../../test-kit/memory-store-render";
import Calendar from "./Calendar";

// jsdom lays nothing out and has no element scrolling; the timeline scrolls itself after opening.
if (typeof Element.prototype.scrollTo !== "function") Element.prototype.scrollTo = () => {};

/** Renders `/calendar…` at `path` once `seed` has filled the store; resolves when the calendar shows. */
export async function renderCalendar(path: string, seed: (p: DataProvider) => Promise<unknown> = async () => {}) {
  const rendered = await renderOverMemoryStore({
    path,
    seed,
    inside: (props) => <PageStateProvider>{props.children}</PageStateProvider>,
    router: (history) => (
      <MemoryRouter history={history}>
        <Route path="/calendar" component={Calendar} />
        <Route path="/notes/:id" component={() => <div data-testid="note-page" />} />
        <Route path="/today" component={() => <div data-testid="today-page" />} />
      </MemoryRouter>
    ),
    until: (container) => {
      if (!container.querySelector('[data-testid="calendar"], [data-testid="compact-calendar"]')) throw new Error("calendar not shown");
    },
  });
  const search = () => new URLSearchParams(rendered.history.get().split("?")[1] ?? "");
  return { ...rendered, search };
}

/** The calendar's title text. */
export const titleText = () => screen.getByTestId("calendar-title").textContent;
