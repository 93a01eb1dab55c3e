// The two start-up paths taken after the page has rendered: the update check
// in the desktop window, the offline service worker in a browser.
import { localStorageRefused } from "../core/storage-access";
import type { Update } from "../host/updater";

/** The updater client as the desktop path uses it. */
export interface UpdaterClient {
  check(options: Record<string, never>): Promise<Update | null>;
}

/** Where the start-up paths write their console lines. */
export type StartupLog = Pick<Console, "info" | "debug">;

const loadUpdater = (): Promise<UpdaterClient> => import("../host/updater");

/**
 * The desktop path: announce desktop mode, then ask the host's updater for a
 * newer version and only note one in the console. Never downloads or installs,
 * never waits for the store. A failed check is one debug line; an updater
 * client that cannot be loaded is passed over in silence.
 */
export async function DesktopBootstrap(
  load: () => Promise<UpdaterClient> = loadUpdater,
  log: StartupLog = console,
): Promise<void> {
  log.info("[quillmoor] Running in desktop mode");
  let client: UpdaterClient;
  try {
    client = await load();
  } catch {
    return;
  }
  try {
    const update = await client.check({});
    if (update) log.info("[quillmoor] Update available: " + update.version);
  } catch (error) {
    log.debug("[quillmoor] Updater check skipped:", error);
  }
}

/** Address of the offline service worker, registered for the whole origin. */
export const SERVICE_WORKER_URL = "/sw.js";

/**
 * The browser path: once the window has loaded, register the offline service
 * worker. Where service workers are missing nothing is done; a failed
 * registration is ignored.
 */
export function registerServiceWorker(win: Window = window): void {
  const container = win.navigator.serviceWorker as ServiceWorkerContainer | undefined;
  if (!container) return;
  const register = () => {
    container.register(SERVICE_WORKER_URL).catch(() => {});
  };
  if (win.document.readyState === "complete") register();
  else win.addEventListener("load", register, { once: true });
}

/**
 * Takes the desktop path inside the host, the browser path elsewhere; a browser that refuses this
 * site its storage gets no worker (it could store nothing, and the page only says so).
 */
export function startPlatformPath(desktop: boolean): void {
  if (desktop) void DesktopBootstrap();
  else if (!localStorageRefused()) registerServiceWorker();
}
