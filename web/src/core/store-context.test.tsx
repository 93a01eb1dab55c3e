import { render, waitFor } from "@solidjs/testing-library";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DevWindow } from "./dev-api";
import { BLOCKED_MESSAGE, DatabaseUnavailableError, VERSION_CHANGE_MESSAGE } from "./indexeddb-provider";
import { describeStartFailure, StoreProvider, useStore, type StoreContextValue } from "./store-context";
import { CURRENT_SCHEMA_VERSION } from "./version";

const realFactory = globalThis.indexedDB;
const w = window as unknown as DevWindow;

function mount(): { ctx: () => StoreContextValue; text: () => string } {
  let ctx!: StoreContextValue;
  const Probe = () => {
    ctx = useStore();
    return <p>child</p>;
  };
  const { container } = render(() => (
    <StoreProvider>
      <Probe />
    </StoreProvider>
  ));
  return { ctx: () => ctx, text: () => container.textContent ?? "" };
}

function rawOpen(version: number): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const r = indexedDB.open("quillmoor", version);
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  window.history.replaceState({}, "", "/");
});
afterEach(async () => {
  globalThis.indexedDB = realFactory;
  delete w.__qm;
  delete w.__qm_store;
  vi.restoreAllMocks();
});

describe("StoreProvider", () => {
  it("useStore outside the provider throws", () => {
    const Lonely = () => {
      useStore();
      return null;
    };
    expect(() => render(() => <Lonely />)).toThrow("useStore must be used within a StoreProvider");
  });

  it("renders children at once, then becomes ready on IndexedDB with the system tag", async () => {
    const { ctx, text } = mount();
    expect(text()).toBe("child");
    expect(ctx().ready()).toBe(false);
    await waitFor(() => expect(ctx().ready()).toBe(true));
    expect(ctx().provider().name).toBe("indexeddb");
    expect(ctx().persistent()).toBe(true);
    expect(ctx().error()).toBeNull();
    const tags = await ctx().provider().getTags();
    expect(tags.map(({ name, color, system }) => ({ name, color, system }))).toEqual([{ name: "personal", color: "#228be6", system: true }]);
    expect(w.__qm).toBeUndefined();
    expect(w.__qm_store).toBeUndefined();
  });

  it("makes a write asked for before the store has started, once it has", async () => {
    const { ctx } = mount();
    expect(ctx().ready()).toBe(false);
    const folder = await ctx().provider().createFolder("Named while starting", null);
    expect(ctx().ready()).toBe(true);
    expect((await ctx().provider().getFolders()).map((f) => [f.id, f.name])).toEqual([[folder.id, "Named while starting"]]);
  });

  it("fails a call made before a start that fails with that start's failure", async () => {
    (await rawOpen(CURRENT_SCHEMA_VERSION + 1)).close();
    const { ctx } = mount();
    await expect(ctx().provider().createFolder("Never kept", null)).rejects.toThrow(DatabaseUnavailableError);
    expect(ctx().error()).toContain("newer version of quillmoor");
  });

  it("serves from memory where IndexedDB is missing and says nothing will be kept", async () => {
    // @ts-expect-error the platform without IndexedDB
    delete globalThis.indexedDB;
    const { ctx } = mount();
    await waitFor(() => expect(ctx().ready()).toBe(true));
    expect(ctx().provider().name).toBe("memory");
    expect(ctx().persistent()).toBe(false);
    const note = await ctx().provider().createNote({ title: "in memory" });
    expect((await ctx().provider().getNote(note.id))!.title).toBe("in memory");
  });

  it("installs the console interface when the address carries devapi, whatever its value", async () => {
    window.history.replaceState({}, "", "/notes?x=1&devapi=0");
    const { ctx } = mount();
    await waitFor(() => expect(ctx().ready()).toBe(true));
    expect(w.__qm_store).toBe(ctx().provider());
    expect((await w.__qm!.listTags()).map((t) => t.name)).toEqual(["personal"]);
    expect(w.__qm!.getCurrentPath()).toBe("/notes?x=1&devapi=0");
  });

  it.each<[string, () => Promise<() => void>, string]>([
    [
      "a database written by a newer version",
      async () => {
        (await rawOpen(CURRENT_SCHEMA_VERSION + 1)).close();
        return () => {};
      },
      `newer version of quillmoor (schema version ${CURRENT_SCHEMA_VERSION + 1})`,
    ],
    [
      "an upgrade blocked by another window",
      async () => {
        const old = await rawOpen(4);
        return () => old.close();
      },
      BLOCKED_MESSAGE,
    ],
  ])("shows %s as an error and never becomes ready", async (_name, arrange, message) => {
    window.history.replaceState({}, "", "/?devapi");
    const cleanup = await arrange();
    const { ctx } = mount();
    await waitFor(() => expect(ctx().error()).toContain(message));
    expect(ctx().ready()).toBe(false);
    expect(w.__qm).toBeUndefined();
    cleanup();
  });

  it("reports when another window upgrading the database closed it", async () => {
    const { ctx } = mount();
    await waitFor(() => expect(ctx().ready()).toBe(true));
    (await rawOpen(CURRENT_SCHEMA_VERSION + 1)).close();
    expect(ctx().error()).toBe(VERSION_CHANGE_MESSAGE);
  });
});

describe("describeStartFailure", () => {
  it.each<[string, unknown, string]>([
    ["shows the database's own advice as it is", new DatabaseUnavailableError(BLOCKED_MESSAGE), BLOCKED_MESSAGE],
    [
      "wraps any other error, whatever its text starts with",
      new Error("The database engine crashed"),
      "Your data could not be opened: the local database failed to start (The database engine crashed). Reload the page to try again.",
    ],
    ["wraps a thrown value that is no error", "quota", "Your data could not be opened: the local database failed to start (quota). Reload the page to try again."],
  ])("%s", (_name, error, message) => {
    expect(describeStartFailure(error)).toBe(message);
  });
});
