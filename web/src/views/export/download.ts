// Hands a built file to the web view as a download.
import type { ExportFile } from "./export-files";

/** Clicks a download link for the file; the object address is released at once. */
export function downloadFile(file: ExportFile): void {
  const blob = new Blob([file.data as BlobPart], { type: file.type });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = file.name;
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}

/** The pause between files, so the web view starts each download before the next link is clicked. */
export const BETWEEN_FILES_MS = 50;

/** Waits `ms` milliseconds. */
export const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
