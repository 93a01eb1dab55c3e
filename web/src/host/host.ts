// The page's client for requests to the desktop host. The host injects its
// bridge object before any page script runs; in a browser there is none.

/** The bridge object the desktop host injects into the page. */
export interface HostBridge {
  invoke(command: string, args?: Record<string, unknown>, options?: Record<string, unknown>): Promise<unknown>;
}

/** Name of the global under which the host injects its bridge. */
export const BRIDGE_GLOBAL = "__QUILLMOOR__";

/** Full name of a plug-in's command as the host's dispatcher expects it. */
export function pluginCommand(plugin: string, command: string): string {
  return `plugin:${plugin}|${command}`;
}

/** The host's bridge in this page, or undefined in an ordinary browser. */
export function getBridge(scope: object = globalThis): HostBridge | undefined {
  const bridge = (scope as Record<string, unknown>)[BRIDGE_GLOBAL] as HostBridge | undefined;
  return bridge && typeof bridge.invoke === "function" ? bridge : undefined;
}

/**
 * Sends a command to the host and resolves with its JSON answer; rejects with
 * the host's error value, or when the page does not run inside the host.
 */
export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = getBridge();
  if (!bridge) return Promise.reject(new Error(`Cannot call ${command}: the page is not running in the desktop host`));
  return bridge.invoke(command, args) as Promise<T>;
}
