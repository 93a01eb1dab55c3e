// The page's client of the host's updater plug-in. Loaded on its own, only in
// the desktop window, so the browser build's start never fetches it.
import { invoke, pluginCommand } from "./host";

/** What the host answers when a newer release exists. */
export interface UpdateRecord {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string;
  body?: string;
  rawJson: unknown;
}

/** A found update; the page reads only `version`. */
export interface Update extends UpdateRecord {
  available: true;
}

/** Options of the check; the page passes none. */
export interface CheckOptions {
  headers?: Record<string, string>;
  timeout?: number;
  proxy?: string;
  target?: string;
  allowDowngrades?: boolean;
}

/** Full command name of the updater's check. */
export const UPDATER_CHECK = pluginCommand("updater", "check");

/** Asks the host's updater for a newer version: null when there is none; rejects on failure. */
export async function check(options: CheckOptions = {}): Promise<Update | null> {
  const answer = await invoke<UpdateRecord | null>(UPDATER_CHECK, { ...options });
  if (answer === null || answer === undefined) return null;
  if (typeof answer !== "object" || typeof answer.version !== "string") {
    throw new TypeError(`Unexpected answer from ${UPDATER_CHECK}: ${JSON.stringify(answer)}`);
  }
  return { ...answer, available: true };
}
