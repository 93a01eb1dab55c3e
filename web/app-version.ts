// The application version, written once: the desktop configuration's
// `version`. The page build and the tests read it from there.
import { readFileSync } from "node:fs";
import path from "node:path";

/** The desktop configuration the host build reads as well. */
const CONFIG = path.resolve(import.meta.dirname, "../apps/desktop/quillmoor.conf.json");

/** The `version` of the desktop configuration; throws, naming the file, when it has none. */
export function readAppVersion(config: string = CONFIG): string {
  const parsed = JSON.parse(readFileSync(config, "utf8")) as { version?: unknown };
  if (typeof parsed.version !== "string" || !parsed.version) throw new Error(`${config} has no "version" text`);
  return parsed.version;
}

/** Vite's `define` entry that puts the version into the page as `__QM_APP_VERSION__`. */
export function appVersionDefine(): Record<string, string> {
  return { __QM_APP_VERSION__: JSON.stringify(readAppVersion()) };
}
