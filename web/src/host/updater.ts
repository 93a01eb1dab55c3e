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

/** What the page reads of a found update (the start-up path and Settings read only `version`). */
export interface Update extends UpdateRecord {
  available: true;
}

/**
 * A newer release the host found and keeps under `rid`: its description and
 * the operations that fetch and install it. A download fails, and nothing is
 * installed, when its signature does not verify.
 */
export class FoundUpdate implements Update {
  readonly available = true as const;
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  declare readonly date?: string;
  declare readonly body?: string;
  readonly rawJson: unknown;

  constructor(record: UpdateRecord) {
    this.rid = record.rid;
    this.currentVersion = record.currentVersion;
    this.version = record.version;
    // Absent stays absent: the host leaves out what the release does not name.
    if (record.date !== undefined) (this as { date?: string }).date = record.date;
    if (record.body !== undefined) (this as { body?: string }).body = record.body;
    this.rawJson = record.rawJson;
  }

  /** Downloads the installer and verifies its signature; resolves once both are done. */
  download(): Promise<void> {
    return invoke(pluginCommand("updater", "download"), { rid: this.rid });
  }

  /** Installs the verified download. */
  install(): Promise<void> {
    return invoke(pluginCommand("updater", "install"), { rid: this.rid });
  }

  /** Downloads, verifies and installs in one step. */
  downloadAndInstall(): Promise<void> {
    return invoke(pluginCommand("updater", "download_and_install"), { rid: this.rid });
  }

  /** Lets the host forget this update. */
  close(): Promise<void> {
    return invoke(pluginCommand("resources", "close"), { rid: this.rid });
  }
}

function isUpdateRecord(answer: unknown): answer is UpdateRecord {
  if (typeof answer !== "object" || answer === null) return false;
  const r = answer as Record<string, unknown>;
  return (
    typeof r.rid === "number" &&
    typeof r.currentVersion === "string" &&
    typeof r.version === "string" &&
    (r.date === undefined || typeof r.date === "string") &&
    (r.body === undefined || typeof r.body === "string")
  );
}

/** Asks the host's updater for a newer version: null when there is none; rejects on failure. */
export async function check(options: CheckOptions = {}): Promise<FoundUpdate | null> {
  const answer = await invoke<unknown>(UPDATER_CHECK, { ...options });
  if (answer === null || answer === undefined) return null;
  if (!isUpdateRecord(answer)) {
    throw new TypeError(`Unexpected answer from ${UPDATER_CHECK}: ${JSON.stringify(answer)}`);
  }
  return new FoundUpdate(answer);
}
