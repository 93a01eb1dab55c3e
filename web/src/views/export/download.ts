// Hands a built file to the web view as a download.
import { offerDownload } from "../../host/download";
import type { ExportFile } from "./export-files";

/**
 * Offers the file as a download; in the desktop window it resolves once the host has saved it
 * and rejects when the download failed.
 */
export async function downloadFile(file: ExportFile): Promise<void> {
  await offerDownload(new Blob([file.data as BlobPart], { type: file.type }), file.name);
}

/** The pause between files, so the web view starts each download before the next link is clicked. */
export const BETWEEN_FILES_MS = 50;

/** Waits `ms` milliseconds. */
export const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
