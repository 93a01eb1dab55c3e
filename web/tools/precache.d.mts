/** One file the worker stores at install: its address and its subresource-integrity hash. */
export interface PrecacheEntry {
  url: string;
  integrity: string;
}
export const BUILD_PLACEHOLDER: string;
export function precacheList(distDir: string): PrecacheEntry[];
export function buildId(files: readonly PrecacheEntry[]): string;
export function stampWorkerSource(source: string, files: readonly PrecacheEntry[]): string;
export function stampWorker(distDir: string): string;
