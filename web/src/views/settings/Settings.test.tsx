import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@solidjs/testing-library";
import { MemoryRouter, Route } from "@solidjs/router";
import { backupToJSON, exportAllData } from "../../core/backup";
import { MemoryProvider } from "../../core/memory-provider";
import { NOT_A_BACKUP } from "../../core/restore";
import { defaultSettings, LAST_BACKUP_KEY, STORAGE_KEY_SETTINGS } from "../../core/settings";
import { renderOverMemoryStore } from "../../test-kit/memory-store-render";
import { ThemeProvider } from "../../theme/ThemeProvider";
import Settings from "./Settings";
import { createSignal } from "solid-js";
import { shortcutModifier } from "./shortcuts";
import { whenStoreReady } from "../../core/store-ready";
import { UpdatesSection } from "./UpdatesSection";

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function renderSettings(seed?: (p: MemoryProvider) => Promise<unknown>) {
  return renderOverMemoryStore({
    path: "/settings",
    outside: ThemeProvider,
    seed: seed as never,
    router: (history) => (
      <MemoryRouter history={history}>
        <Route path="/settings" component={Settings} />
        <Route path="/import" component={() => <h1>Import page</h1>} />
      </MemoryRouter>
    ),
  });
}

const stored = () => JSON.parse(localStorage.getItem(STORAGE_KEY_SETTINGS) ?? "null");
const slider = (name: string) => screen.getByRole<HTMLInputElement>("slider", { name });
const heardSettings = () => {
  const details: unknown[] = [];
  const listener = (e: Event) => details.push((e as CustomEvent).detail);
  window.addEventListener("qm:settings-changed", listener);
  return { details, stop: () => window.removeEventListener("qm:settings-changed", listener) };
};

/** Runs the page's pending promise work, without moving the (fake) clock, until `check` passes. */
async function settle(check: () => void) {
  for (let round = 0; round < 100; round++) {
    try {
      check();
      return;
    } catch {
      // Not there yet: let the next promise steps run.
      await vi.advanceTimersByTimeAsync(0);
    }
  }
  check();
}

/** Makes the page think it runs in the desktop window, answering commands with `answer`. */
function stubBridge(answer: (command: string, args: Record<string, unknown>) => Promise<unknown>) {
  const invoke = vi.fn(answer);
  vi.stubGlobal("__QUILLMOOR__", { invoke });
  return invoke;
}

describe("Settings: editing", () => {
  it("saves every slider movement with the whole record, and shows the default line height as 1.8×", async () => {
    await renderSettings();
    expect(screen.getAllByTestId("slider-value").map((v) => v.textContent)).toEqual(["16px", "1.8×", "75%"]);
    const heard = heardSettings();
    fireEvent.input(slider("Font size"), { target: { value: "17" } });
    fireEvent.input(slider("Font size"), { target: { value: "18" } });
    heard.stop();
    expect(heard.details).toEqual([
      { ...defaultSettings, fontSize: 17 },
      { ...defaultSettings, fontSize: 18 },
    ]);
    expect(stored()).toEqual({ ...defaultSettings, fontSize: 18 });
    expect(stored().lineHeight).toBe(1.75);
    expect(screen.getAllByTestId("slider-value")[0].textContent).toBe("18px");
  });

  it.each<[string, () => void, Partial<typeof defaultSettings>]>([
    ["the font", () => fireEvent.click(screen.getByRole("button", { name: "Mono" })), { editorFont: "mono" }],
    ["the line height", () => fireEvent.input(slider("Line height"), { target: { value: "2.1" } }), { lineHeight: 2.1 }],
    ["the content width", () => fireEvent.input(slider("Content width"), { target: { value: "90" } }), { contentWidth: 90 }],
    ["spellcheck", () => fireEvent.click(screen.getByRole("switch", { name: "Spellcheck" })), { spellcheck: false }],
    ["word count", () => fireEvent.click(screen.getByRole("switch", { name: "Word count" })), { showWordCount: false }],
    ["prose mode", () => fireEvent.click(screen.getByRole("switch", { name: "Prose mode" })), { proseMode: false }],
    ["the time format", () => fireEvent.click(screen.getByRole("button", { name: "24h" })), { timeFormat: "24h" }],
    [
      "the daily template",
      () => {
        fireEvent.click(screen.getByRole("button", { name: "Stoic Journal" }));
        fireEvent.click(screen.getByRole("option", { name: "Bullet Journal" }));
      },
      { dailyTemplateName: "Bullet Journal" },
    ],
  ])("saves %s at once", async (_name, act, change) => {
    await renderSettings();
    act();
    expect(stored()).toEqual({ ...defaultSettings, ...change });
  });

  it("leaves out the Updates section and the desktop line in a browser", async () => {
    await renderSettings();
    expect(screen.getByText("quillmoor v1.1.0")).toBeTruthy();
    expect(screen.getByText("Schema version 10")).toBeTruthy();
    expect(screen.queryByTestId("updates-section")).toBeNull();
    expect(screen.queryByTestId("desktop-line")).toBeNull();
    expect(screen.getByTestId("shortcuts").querySelectorAll("kbd")[0].textContent).toBe("Ctrl+N");
  });

  it.each([
    ["MacIntel", "⌘"],
    ["Win32", "Ctrl+"],
    ["Linux x86_64", "Ctrl+"],
  ])("writes the shortcut modifier for %s as %j", (platform, modifier) => {
    expect(shortcutModifier(platform)).toBe(modifier);
  });
});

describe("Settings: export all data", () => {
  const exportButton = () => screen.getByTestId("export-button");

  function stubDownloads() {
    const names: string[] = [];
    vi.stubGlobal("URL", Object.assign(Object.create(URL), { createObjectURL: () => "blob:test/1", revokeObjectURL: () => {} }));
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      names.push(this.download);
    });
    return names;
  }

  it.each<[string, string, boolean, (() => void) | null]>([
    ["a browser download", "✓ Downloaded", true, null],
    ["a download the desktop host saved", "✓ Downloaded", true, () => stubBridge(async () => "/home/ann/Downloads/b.json")],
    ["a download the desktop host could not save", "Export failed", false, () => stubBridge(async () => Promise.reject("No space left on device"))],
  ])("after %s says %j and records the backup only on success", async (_name, label, succeeded, desktop) => {
    await renderSettings();
    const names = stubDownloads();
    desktop?.();
    const completed = vi.fn();
    window.addEventListener("qm:backup-completed", completed);
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    vi.setSystemTime(new Date("2026-01-01T12:00:00.000Z"));

    fireEvent.click(exportButton());
    expect(exportButton().textContent).toBe("Exporting…");
    await settle(() => expect(exportButton().textContent).toBe(label));
    expect(names).toEqual(["quillmoor-backup-2026-01-01.json"]);
    expect(localStorage.getItem(LAST_BACKUP_KEY)).toBe(succeeded ? "2026-01-01T12:00:00.000Z" : null);
    expect(completed).toHaveBeenCalledTimes(succeeded ? 1 : 0);
    expect(errors).toHaveBeenCalledTimes(succeeded ? 0 : 1);
    if (!succeeded) expect(errors.mock.calls[0]).toEqual(["[quillmoor] Export failed:", "No space left on device"]);

    vi.advanceTimersByTime(succeeded ? 1999 : 2999);
    expect(exportButton().textContent).toBe(label);
    vi.advanceTimersByTime(1);
    expect(exportButton().textContent).toBe("Export");
    window.removeEventListener("qm:backup-completed", completed);
  });

  it("asks the desktop host to watch the very address it downloads", async () => {
    await renderSettings();
    stubDownloads();
    const invoke = stubBridge(async () => "/d/b.json");
    fireEvent.click(exportButton());
    await waitFor(() => expect(exportButton().textContent).toBe("✓ Downloaded"));
    expect(invoke).toHaveBeenCalledWith("watch_download", { url: "blob:test/1" });
  });
});

describe("Settings: restore", () => {
  const pick = (text: string) =>
    fireEvent.change(screen.getByTestId("restore-file"), { target: { files: [new File([text], "backup.json", { type: "application/json" })] } });

  it("merges a backup and says what it added; refuses a file that is not one", async () => {
    const source = new MemoryProvider();
    await source.createNote({ title: "From the backup" });
    await source.createTag("personal");
    const text = backupToJSON(await exportAllData(source));
    const { provider } = await renderSettings();

    pick(text);
    await waitFor(() => expect(screen.getByTestId("restore-note").textContent).toBe("Added 1 note. Already there: 1 tag."));
    expect((await provider.getNotes()).map((n) => n.title)).toEqual(["From the backup"]);

    pick('{"hello": "world"}');
    await waitFor(() => expect(screen.getByTestId("restore-note").textContent).toBe(NOT_A_BACKUP));
    expect(await provider.getNotes()).toHaveLength(1);
  });

  it("takes the Import link to the import page", async () => {
    const { history } = await renderSettings();
    fireEvent.click(screen.getByRole("button", { name: "Import" }));
    await screen.findByRole("heading", { name: "Import page" });
    expect(history.get()).toBe("/import");
  });
});

describe("UpdatesSection", () => {
  const button = () => screen.getByTestId("update-button");
  const RECORD = { rid: 1, currentVersion: "1.1.0", version: "9.9.9", rawJson: {} };

  it.each<[string, () => Promise<unknown>, string, string | null]>([
    ["a newer version", async () => RECORD, "Update to 9.9.9", "Version 9.9.9 is available."],
    ["no update", async () => null, "✓ Up to date", null],
    ["a failed check", async () => Promise.reject("Could not fetch a valid release JSON from the remote"), "Check failed", null],
  ])("shows %s", async (_name, answer, label, notice) => {
    const invoke = stubBridge(answer);
    vi.spyOn(console, "debug").mockImplementation(() => {});
    render(() => <UpdatesSection />);
    expect(screen.getByText("Current version: 1.1.0")).toBeTruthy();
    fireEvent.click(button());
    expect(button().textContent).toBe("Checking…");
    await waitFor(() => expect(button().textContent).toBe(label));
    expect(screen.queryByTestId("update-notice")?.textContent ?? null).toBe(notice);
    expect(invoke).toHaveBeenCalledWith("plugin:updater|check", { timeout: 30_000 });
  });

  it("ends Checking… after 30 s when the host never answers, and a new click checks again", async () => {
    stubBridge(() => new Promise(() => {}));
    vi.spyOn(console, "debug").mockImplementation(() => {});
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    render(() => <UpdatesSection />);
    fireEvent.click(button());
    await vi.advanceTimersByTimeAsync(29_999);
    expect(button().textContent).toBe("Checking…");
    await vi.advanceTimersByTimeAsync(1);
    expect(button().textContent).toBe("Check failed");
    fireEvent.click(button());
    expect(button().textContent).toBe("Checking…");
  });
});

describe("whenStoreReady", () => {
  it.each<[string, boolean | null, string | null, "resolved" | "rejected"]>([
    ["the store starting later", true, null, "resolved"],
    ["the store failing to start", null, "The database is open in another window", "rejected"],
  ])("waits for %s", async (_name, readyLater, errorLater, outcome) => {
    const [ready, setReady] = createSignal(false);
    const [error, setError] = createSignal<string | null>(null);
    let settled: string | null = null;
    const waiting = whenStoreReady({ ready, error }).then(
      () => (settled = "resolved"),
      (e: Error) => (settled = `rejected: ${e.message}`),
    );
    await Promise.resolve();
    expect(settled).toBeNull();
    if (readyLater) setReady(true);
    if (errorLater) setError(errorLater);
    await waiting;
    expect(settled).toBe(outcome === "resolved" ? "resolved" : `rejected: ${errorLater}`);
  });
});
