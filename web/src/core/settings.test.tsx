import { render } from "@solidjs/testing-library";
import { createSignal, Show } from "solid-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  type AppSettings,
  BACKUP_COMPLETED_EVENT,
  defaultSettings,
  LAST_BACKUP_KEY,
  loadLastBackup,
  loadSettings,
  markBackupCompleted,
  onSettingsChanged,
  relayOtherTabsSettings,
  saveSettings,
  SETTINGS_CHANGED_EVENT,
  STORAGE_KEY_SETTINGS,
} from "./settings";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("loadSettings", () => {
  it("gives the defaults with the platform's time zone when nothing is stored", () => {
    expect(loadSettings()).toEqual({
      editorFont: "serif", fontSize: 16, lineHeight: 1.75, contentWidth: 75, spellcheck: true, showWordCount: true,
      autoSaveDelay: 500, proseMode: true, dailyTemplateName: "Stoic Journal", timeFormat: "12h",
      timezone: Intl.DateTimeFormat().resolvedOptions().timeZone,
    });
  });

  it.each<[string, string, Record<string, unknown>]>([
    ["one stored key over the defaults", '{"fontSize": 20}', { fontSize: 20 }],
    ["values come back unchecked", '{"fontSize": 99, "timeFormat": "x"}', { fontSize: 99, timeFormat: "x" }],
    ["unknown keys are kept", '{"future": [1]}', { future: [1] }],
    ["text that is not JSON gives the defaults", "{oops", {}],
    ["a JSON text value gives the defaults", '"abc"', {}],
    ["a JSON list gives the defaults", "[1, 2]", {}],
    ["JSON null gives the defaults", "null", {}],
    ["a JSON number gives the defaults", "42", {}],
    [
      "a known field of another type falls back alone",
      '{"fontSize": "huge", "spellcheck": "yes", "timezone": 7, "editorFont": null, "lineHeight": 2}',
      { lineHeight: 2 },
    ],
    ["a number that JSON cannot keep finite falls back", '{"fontSize": 1e999, "contentWidth": 80}', { contentWidth: 80 }],
    ["a huge unknown value is kept as it is", JSON.stringify({ big: "x".repeat(1_000_000), fontSize: 18 }), { big: "x".repeat(1_000_000), fontSize: 18 }],
  ])("%s", (_name, stored, overrides) => {
    localStorage.setItem(STORAGE_KEY_SETTINGS, stored);
    expect(loadSettings()).toEqual({ ...defaultSettings, ...overrides });
  });

  it("hands out a copy, so editing it leaves the defaults alone", () => {
    const s = loadSettings();
    s.fontSize = 30;
    expect(loadSettings().fontSize).toBe(16);
  });
});

describe("saveSettings", () => {
  it("stores the whole object and announces each save with it", () => {
    const heard: unknown[] = [];
    const listener = (e: Event) => heard.push((e as CustomEvent).detail);
    window.addEventListener(SETTINGS_CHANGED_EVENT, listener);
    const first = { ...loadSettings(), fontSize: 18 };
    const second = { ...first, timeFormat: "24h" as const };
    saveSettings(first);
    saveSettings(second);
    window.removeEventListener(SETTINGS_CHANGED_EVENT, listener);
    expect(heard).toEqual([first, second]);
    expect(JSON.parse(localStorage.getItem(STORAGE_KEY_SETTINGS)!)).toEqual(second);
    expect(loadSettings()).toEqual(second);
  });

  it("sends nothing when storage refuses the write", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const listener = vi.fn();
    window.addEventListener(SETTINGS_CHANGED_EVENT, listener);
    expect(() => saveSettings(loadSettings())).toThrow("full");
    window.removeEventListener(SETTINGS_CHANGED_EVENT, listener);
    expect(listener).not.toHaveBeenCalled();
  });
});

describe("onSettingsChanged", () => {
  it("gives every listener the whole record, laid over the defaults, only while mounted", () => {
    const heard: AppSettings[] = [];
    const [shown, setShown] = createSignal(true);
    const Listener = () => {
      onSettingsChanged((s) => heard.push(s));
      return null;
    };
    const { unmount } = render(() => <Show when={shown()}><Listener /></Show>);
    const saved = { ...loadSettings(), fontSize: 21 };
    saveSettings(saved);
    // A partial or broken detail from outside the page: the defaults fill the rest, a non-record is ignored.
    window.dispatchEvent(new CustomEvent(SETTINGS_CHANGED_EVENT, { detail: { lineHeight: 2 } }));
    window.dispatchEvent(new CustomEvent(SETTINGS_CHANGED_EVENT, { detail: "nonsense" }));
    setShown(false);
    saveSettings({ ...saved, fontSize: 12 });
    unmount();
    expect(heard).toEqual([saved, { ...defaultSettings, lineHeight: 2 }]);
  });
});

describe("relayOtherTabsSettings", () => {
  it("announces another tab's save of the settings as this tab's own save would, and nothing for other keys", () => {
    const heard: AppSettings[] = [];
    const Listener = () => {
      relayOtherTabsSettings();
      onSettingsChanged((s) => heard.push(s));
      return null;
    };
    const { unmount } = render(() => <Listener />);
    const other = { ...loadSettings(), fontSize: 22 };
    // The other tab writes; this tab only hears the storage event.
    localStorage.setItem(STORAGE_KEY_SETTINGS, JSON.stringify(other));
    window.dispatchEvent(new StorageEvent("storage", { key: STORAGE_KEY_SETTINGS }));
    window.dispatchEvent(new StorageEvent("storage", { key: "qm:timer" }));
    unmount();
    window.dispatchEvent(new StorageEvent("storage", { key: STORAGE_KEY_SETTINGS }));
    expect(heard).toEqual([other]);
  });
});

describe("the last backup", () => {
  it("is written as ISO text before its event is sent", () => {
    const at = new Date("2025-02-03T04:05:06.007Z");
    let seen: string | null = "not called";
    const listener = () => (seen = localStorage.getItem(LAST_BACKUP_KEY));
    window.addEventListener(BACKUP_COMPLETED_EVENT, listener);
    markBackupCompleted(at);
    window.removeEventListener(BACKUP_COMPLETED_EVENT, listener);
    expect(seen).toBe("2025-02-03T04:05:06.007Z");
    expect(loadLastBackup()).toEqual(at);
  });

  // The engine reads "42" as 2042 and "1" as 2001: only the page's own ISO text counts.
  it.each([[null], ["garbage"], ["42"], ["1"], ['"2025-02-03T04:05:06.007Z"'], ["{}"], ["2025-13-45T99:99"]])("reads %j as no backup", (stored) => {
    if (stored !== null) localStorage.setItem(LAST_BACKUP_KEY, stored);
    expect(loadLastBackup()).toBeNull();
  });
});
