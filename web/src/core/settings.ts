// The user's preferences: one record in local storage, announced on every save.
import { onCleanup, onMount } from "solid-js";
import { onWindowEvent, sendEvent, type QmEventName } from "./events";

/** The user's preferences. */
export interface AppSettings {
  editorFont: "serif" | "sans" | "mono";
  fontSize: number;
  lineHeight: number;
  contentWidth: number;
  spellcheck: boolean;
  showWordCount: boolean;
  autoSaveDelay: number;
  proseMode: boolean;
  dailyTemplateName: string;
  timeFormat: "12h" | "24h";
  timezone: string;
  [key: string]: unknown;
}

/** The local-storage key of the settings record. */
export const STORAGE_KEY_SETTINGS = "quillmoor_settings";
/** The local-storage key of the time of the last "Export all data" (ISO UTC text). */
export const LAST_BACKUP_KEY = "quillmoor_last_backup";
/** The window event sent after each save, with the whole settings record as detail. */
export const SETTINGS_CHANGED_EVENT = "qm:settings-changed" satisfies QmEventName;
/** The window event sent right after the last-backup time is written. */
export const BACKUP_COMPLETED_EVENT = "qm:backup-completed" satisfies QmEventName;

/** The zone the platform says it is in, read now; UTC when it cannot say. */
export function platformTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    // An engine without time-zone data: UTC is the one zone every engine knows.
    return "UTC";
  }
}

/** The defaults; `timezone` is the platform's zone when this module loaded. */
export const defaultSettings: Readonly<AppSettings> = Object.freeze({
  editorFont: "serif",
  fontSize: 16,
  lineHeight: 1.75,
  contentWidth: 75,
  spellcheck: true,
  showWordCount: true,
  autoSaveDelay: 500,
  proseMode: true,
  dailyTemplateName: "Stoic Journal",
  timeFormat: "12h",
  timezone: platformTimeZone(),
});

/**
 * The stored settings laid over the defaults (stored keys win, unknown keys
 * kept). Nothing stored, text that is not JSON, or JSON that is not an object
 * all give the defaults.
 */
export function loadSettings(): AppSettings {
  let stored: unknown = null;
  try {
    const text = localStorage.getItem(STORAGE_KEY_SETTINGS);
    if (text !== null) stored = JSON.parse(text);
  } catch {
    // Storage refused or text that is not JSON: the defaults apply.
    stored = null;
  }
  if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return { ...defaultSettings };
  const settings: AppSettings = { ...defaultSettings, ...(stored as Partial<AppSettings>) };
  // A known field of another type (a text font size, a number for the zone)
  // would reach the styles and controls as garbage: that field alone falls back.
  for (const [key, fallback] of Object.entries(defaultSettings)) {
    const value = settings[key];
    const sameType = typeof value === typeof fallback && (typeof value !== "number" || Number.isFinite(value));
    if (!sameType) settings[key] = fallback;
  }
  return settings;
}

/**
 * A time stored as ISO text by this page ("2026-03-01T10:00:00.000Z"), or
 * null. Other text is refused rather than guessed at: the engine would read
 * "42" as the year 2042.
 */
export function parseStoredTime(text: string | null): Date | null {
  if (!text || !/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}/.test(text)) return null;
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** Stores the whole settings object, then announces it with `qm:settings-changed`. */
export function saveSettings(settings: AppSettings): void {
  localStorage.setItem(STORAGE_KEY_SETTINGS, JSON.stringify(settings));
  sendEvent(SETTINGS_CHANGED_EVENT, settings);
}

/**
 * Calls `handler` with the whole settings record after every save, while the
 * calling component is mounted: the event's record laid over the defaults, as
 * `loadSettings` lays the stored one, so every listener sees the same record.
 */
export function onSettingsChanged(handler: (settings: AppSettings) => void): void {
  onWindowEvent(SETTINGS_CHANGED_EVENT, (detail) => {
    // A detail that is no record says nothing about the settings; the stored ones still hold.
    if (!detail || typeof detail !== "object" || Array.isArray(detail)) return;
    handler({ ...defaultSettings, ...detail });
  });
}

/**
 * While the calling component is mounted, a settings save in another tab of the profile is
 * announced here as the same `qm:settings-changed` a save in this tab sends.
 */
export function relayOtherTabsSettings(): void {
  const listener = (event: StorageEvent) => {
    if (event.key === STORAGE_KEY_SETTINGS) sendEvent(SETTINGS_CHANGED_EVENT, loadSettings());
  };
  onMount(() => window.addEventListener("storage", listener));
  onCleanup(() => window.removeEventListener("storage", listener));
}

/** Records a finished "Export all data" and announces it with `qm:backup-completed`. */
export function markBackupCompleted(at: Date = new Date()): void {
  localStorage.setItem(LAST_BACKUP_KEY, at.toISOString());
  sendEvent(BACKUP_COMPLETED_EVENT);
}

/** The time of the last "Export all data", or null when there was none (or it is unreadable). */
export function loadLastBackup(): Date | null {
  let text: string | null;
  try {
    text = localStorage.getItem(LAST_BACKUP_KEY);
  } catch (error) {
    console.warn("[quillmoor] Could not read the last backup time:", error);
    return null;
  }
  return parseStoredTime(text);
}
