// Offering a file to the user as a download. In the desktop window the host
// reports whether the file was saved; a browser page cannot learn that.
import { withinTimeout } from "../core/timeout";
import { getBridge, invoke } from "./host";

/** The host command that answers once the page's download of an address has ended. */
export const WATCH_DOWNLOAD = "watch_download";

// A file of a few megabytes is written in well under a second; past this the
// host has lost the download, and the user is told it failed rather than left waiting.
const DOWNLOAD_REPORT_TIMEOUT_MS = 60_000;

function clickLink(url: string, fileName: string): void {
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
}

/**
 * Offers `blob` as a download named `fileName`. In the desktop window this
 * resolves once the host has saved the file (with the saved path) and rejects
 * when the download failed; in a browser it resolves (with null) once the
 * download was handed to the browser.
 */
export async function offerDownload(blob: Blob, fileName: string): Promise<string | null> {
  const url = URL.createObjectURL(blob);
  try {
    if (!getBridge()) {
      clickLink(url, fileName);
      return null;
    }
    // The wait may reach the host after the download ended: the host keeps the outcome for it.
    const saved = invoke<string>(WATCH_DOWNLOAD, { url });
    clickLink(url, fileName);
    return await withinTimeout(saved, DOWNLOAD_REPORT_TIMEOUT_MS, "The download");
  } finally {
    URL.revokeObjectURL(url);
  }
}
