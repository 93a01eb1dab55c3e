// The developer console interface `window.__qm`, installed only when the page
// address carries `devapi`. Handy for poking at the store by hand and for the
// browser tests.
import { DB_NAME } from "./schema";
import type { DataProvider } from "./provider";
import { checkIntegrity, type IntegrityReport } from "./integrity";

/** The window properties the console interface reads and writes. */
export interface DevWindow {
  __qm?: DevApi;
  __qm_store?: DataProvider;
  __qm_seedDevData?: (provider: DataProvider) => unknown;
}

/** The console interface: thin wrappers over the store's operations. */
export interface DevApi {
  listNotes(): ReturnType<DataProvider["getNotes"]>;
  createNote(title: string, content?: string, format?: string): ReturnType<DataProvider["createNote"]>;
  getNote(id: string): ReturnType<DataProvider["getNote"]>;
  deleteNote(id: string): Promise<void>;
  listTasks(): ReturnType<DataProvider["getTasks"]>;
  createTask(title: string, priority?: number, dueDate?: string | number): ReturnType<DataProvider["createTask"]>;
  completeTask(id: string): ReturnType<DataProvider["updateTask"]>;
  deleteTask(id: string): Promise<void>;
  listTags(): ReturnType<DataProvider["getTags"]>;
  createTag(name: string, color?: string): ReturnType<DataProvider["createTag"]>;
  deleteTag(id: string): Promise<void>;
  listEvents(from?: string | number, to?: string | number): ReturnType<DataProvider["getEvents"]>;
  createEvent(title: string, start: string | number, end: string | number, color?: string | null, allDay?: boolean): ReturnType<DataProvider["createEvent"]>;
  deleteEvent(id: string): Promise<void>;
  resetStore(): Promise<void>;
  /** Reads the whole store and reports broken records and dangling references. */
  checkIntegrity(): Promise<IntegrityReport>;
  seedDevData(): Promise<void>;
  navigate(path: string): void;
  getCurrentPath(): string;
}

/** The failure of every store function while `__qm_store` is not set. */
export const DEV_STORE_MISSING = "Dev API: store not initialized. Is the app running in dev mode?";

function devWindow(): DevWindow {
  return window as unknown as DevWindow;
}

function store(): DataProvider {
  const provider = devWindow().__qm_store;
  if (!provider) throw new Error(DEV_STORE_MISSING);
  return provider;
}

const parseDate = (value: string | number | undefined): Date | undefined => (value === undefined ? undefined : new Date(value));

/** Builds the console interface; each store function works on `window.__qm_store`. */
export function createDevApi(): DevApi {
  return {
    listNotes: async () => store().getNotes(),
    createNote: async (title, content = "", format = "markdown") => store().createNote({ title, content, format }),
    getNote: async (id) => store().getNote(id),
    deleteNote: async (id) => store().deleteNote(id),
    listTasks: async () => store().getTasks(),
    createTask: async (title, priority = 2, dueDate) => store().createTask({ title, priority, dueDate: parseDate(dueDate) }),
    completeTask: async (id) => store().updateTask(id, { completed: true }),
    deleteTask: async (id) => store().deleteTask(id),
    listTags: async () => store().getTags(),
    createTag: async (name, color) => store().createTag(name, color),
    deleteTag: async (id) => store().deleteTag(id),
    listEvents: async (from, to) => store().getEvents({ from: parseDate(from), to: parseDate(to) }),
    createEvent: async (title, start, end, color, allDay = false) =>
      store().createEvent({ title, startTime: new Date(start), endTime: new Date(end), color, allDay }),
    deleteEvent: async (id) => store().deleteEvent(id),
    resetStore: async () => {
      const provider = store();
      await provider.close();
      // Not awaited: the next open waits for the deletion anyway.
      if (typeof indexedDB !== "undefined") indexedDB.deleteDatabase(DB_NAME);
      await provider.init();
    },
    checkIntegrity: async () => checkIntegrity(store()),
    seedDevData: async () => {
      const provider = store();
      const seed = devWindow().__qm_seedDevData;
      if (typeof seed === "function") await seed(provider);
      else console.warn("Dev API: seedDevData not registered. Call registerSeedFn() from app shell.");
    },
    navigate: (path) => {
      window.location.href = path;
    },
    getCurrentPath: () => window.location.pathname + window.location.search,
  };
}

/** True when the page address's query has a `devapi` parameter, with any value or none. */
export function wantsDevApi(search: string = window.location.search): boolean {
  return new URLSearchParams(search).has("devapi");
}

/** Publishes the provider as `__qm_store` and the console interface as `__qm`. */
export function installDevApi(provider: DataProvider): void {
  const w = devWindow();
  w.__qm_store = provider;
  w.__qm = createDevApi();
}
