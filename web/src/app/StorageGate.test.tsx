import { render, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import { STORAGE_REFUSED_TITLE } from "../core/storage-access";
import { frame, useFreshShellPage } from "../test-kit/shell-page";
import { App } from "./App";

// A first visit: the welcome would show.
useFreshShellPage({ welcomeDone: false });

const insecure = () => new DOMException("The operation is insecure.", "SecurityError");
const realLocalStorage = Object.getOwnPropertyDescriptor(window, "localStorage")!;
afterEach(() => {
  Object.defineProperty(window, "localStorage", realLocalStorage);
});

/** Stands in for a browser that blocks cookies and site data here: every storage throws. */
function refuseLocalStorage() {
  Object.defineProperty(window, "localStorage", {
    configurable: true,
    get() {
      throw insecure();
    },
  });
}

/** A database whose every open throws `error`; answers the spy on the opens. */
function databaseThatThrows(error: Error) {
  const open = vi.fn(() => {
    throw error;
  });
  vi.stubGlobal("indexedDB", { open, databases: async () => [], deleteDatabase: open });
  return open;
}

const welcome = () => screen.queryByText("What should we call you?");
const refusal = () => screen.queryByRole("heading", { name: STORAGE_REFUSED_TITLE });

describe("a browser that refuses this site its storage", () => {
  it("gets only the message, without the welcome or the frame, and the database is never asked", async () => {
    refuseLocalStorage();
    const open = databaseThatThrows(insecure());
    render(() => <App />);
    expect(refusal()).not.toBeNull();
    await new Promise((r) => setTimeout(r, 50));
    expect(welcome()).toBeNull();
    expect(frame()).toBeNull();
    expect(open).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Reload" })).toBeTruthy();
  });

  it("gets only the message when just the database refuses, the welcome taken away", async () => {
    databaseThatThrows(insecure());
    render(() => <App />);
    await waitFor(() => expect(refusal()).not.toBeNull());
    expect(welcome()).toBeNull();
    expect(frame()).toBeNull();
  });

  it("is not confused with a database that fails for another reason: the app stays, with its banner", async () => {
    databaseThatThrows(new Error("disk full"));
    render(() => <App />);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toContain("the local database failed to start (disk full)"));
    expect(refusal()).toBeNull();
    expect(frame()).not.toBeNull();
  });
});
