// View state that outlives navigation between views but not a reload.
import { createContext, useContext, type JSX } from "solid-js";
import { createStore } from "solid-js/store";
import { toDateKey, type DateKey } from "../core/ids";

/** The notes list's remembered filters and order. */
export interface NotesPageState {
  search: string;
  selectedFolder: string | null;
  selectedTags: string[];
  showOrganize: boolean;
  sortBy: "title" | "created" | "updated";
  sortOrder: "asc" | "desc";
}

/** The calendar's remembered view and day. */
export interface CalendarPageState {
  viewMode: "month" | "week" | "day";
  selectedDate: DateKey;
}

/** The task list's remembered tab. */
export interface TasksPageState {
  activeTab: string;
}

/** All remembered view state. */
export interface PageState {
  notes: NotesPageState;
  calendar: CalendarPageState;
  tasks: TasksPageState;
}

/** The merging setters: the fields given replace theirs whole (lists included), the others stay. */
export interface PageStateSetters {
  setNotes: (patch: Partial<NotesPageState>) => void;
  setCalendar: (patch: Partial<CalendarPageState>) => void;
  setTasks: (patch: Partial<TasksPageState>) => void;
}

/** The defaults of a page loaded at `now`: the calendar starts on that local day. */
export function defaultPageState(now: Date): PageState {
  return {
    notes: {
      search: "",
      selectedFolder: null,
      selectedTags: [],
      showOrganize: true,
      sortBy: "updated",
      sortOrder: "desc",
    },
    calendar: { viewMode: "month", selectedDate: toDateKey(now) },
    tasks: { activeTab: "inbox" },
  };
}

// Taken once when the script loads: a page left open past midnight keeps the
// day it was loaded on as the calendar's default until it is reloaded.
const PAGE_LOAD_DEFAULTS = defaultPageState(new Date());

/** The defaults computed when this page loaded (a fresh copy each call). */
export function pageLoadDefaults(): PageState {
  return structuredClone(PAGE_LOAD_DEFAULTS);
}

type PageStateValue = readonly [PageState, PageStateSetters];

const PageStateContext = createContext<PageStateValue>();

/** Creates the page state with the page-load defaults and offers it to everything below. */
export function PageStateProvider(props: { children?: JSX.Element }): JSX.Element {
  const [state, setState] = createStore<PageState>(pageLoadDefaults());
  const setters: PageStateSetters = {
    setNotes: (patch) => setState("notes", { ...patch }),
    setCalendar: (patch) => setState("calendar", { ...patch }),
    setTasks: (patch) => setState("tasks", { ...patch }),
  };
  return <PageStateContext.Provider value={[state, setters]}>{props.children}</PageStateContext.Provider>;
}

/** The page state and its setters; fails outside a `PageStateProvider`. */
export function usePageState(): PageStateValue {
  const ctx = useContext(PageStateContext);
  if (!ctx) throw new Error("usePageState must be used within PageStateProvider");
  return ctx;
}
