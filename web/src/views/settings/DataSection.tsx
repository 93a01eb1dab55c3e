// The Data & Backup section: the JSON backup as a download, and its restore.
import { createSignal, Show, type Component } from "solid-js";
import { useNavigate } from "@solidjs/router";
import Download from "lucide-solid/icons/download";
import Upload from "lucide-solid/icons/upload";
import RotateCcw from "lucide-solid/icons/rotate-ccw";
import { offerDownload } from "../../host/download";
import { sendEvent } from "../../core/events";
import { backupFileName, backupToJSON, exportAllData } from "../../core/backup";
import { BackupFileError, describeRestore, restoreFailedMessage, restoreFromText } from "../../core/restore";
import { markBackupCompleted } from "../../core/settings";
import { useStore } from "../../core/store-context";
import { Row, Section } from "./Row";
import { whenStoreReady } from "../../core/store-ready";
import { createTimedStatus } from "./timed-status";

type ExportStatus = "idle" | "exporting" | "done" | "error";

/** The export button's label in each status. */
export const EXPORT_LABELS: Record<ExportStatus, string> = {
  idle: "Export",
  exporting: "Exporting…",
  done: "✓ Downloaded",
  error: "Export failed",
};

const DONE_SHOWN_MS = 2000;
const ERROR_SHOWN_MS = 3000;

const buttonClass =
  "inline-flex items-center gap-1.5 rounded-md border border-qm-border px-3 py-1.5 text-xs font-medium text-qm-fg-primary transition-colors hover:bg-qm-bg-tertiary";

/** Export all data, and import or restore. */
export const DataSection: Component = () => {
  const store = useStore();
  const navigate = useNavigate();
  const [status, setStatus] = createTimedStatus<ExportStatus>("idle");
  const [restoring, setRestoring] = createSignal(false);
  const [restoreNote, setRestoreNote] = createSignal<{ ok: boolean; text: string } | null>(null);
  let fileInput!: HTMLInputElement;

  const exportAll = async () => {
    setStatus("exporting");
    try {
      await whenStoreReady(store);
      const text = backupToJSON(await exportAllData(store.provider()));
      await offerDownload(new Blob([text], { type: "application/json" }), backupFileName(new Date()));
      markBackupCompleted(new Date());
      setStatus("done", DONE_SHOWN_MS);
    } catch (error) {
      console.error("[quillmoor] Export failed:", error);
      setStatus("error", ERROR_SHOWN_MS);
    }
  };

  const restore = async (file: File) => {
    setRestoring(true);
    setRestoreNote(null);
    try {
      await whenStoreReady(store);
      const report = await restoreFromText(store.provider(), await file.text());
      setRestoreNote({ ok: true, text: describeRestore(report) });
      if (report.counts.tags.added > 0) sendEvent("qm:tags-changed");
    } catch (error) {
      if (error instanceof BackupFileError) {
        setRestoreNote({ ok: false, text: error.message });
      } else {
        console.error("[quillmoor] Restore failed:", error);
        setRestoreNote({ ok: false, text: restoreFailedMessage(error) });
      }
    } finally {
      setRestoring(false);
    }
  };

  return (
    <Section title="Data & Backup">
      <Row label="Export all data" description="Download a JSON backup of all your notes, tasks, events, and tags">
        <button type="button" class={buttonClass} data-testid="export-button" onClick={() => void exportAll()}>
          <Download size={13} aria-hidden="true" />
          {EXPORT_LABELS[status()]}
        </button>
      </Row>
      <Row label="Import data" description="Restore from a backup file (merge — won't overwrite existing data)">
        <div class="flex items-center gap-3">
          <button
            type="button"
            class="inline-flex items-center gap-1.5 text-xs font-medium text-qm-accent hover:underline"
            onClick={() => navigate("/import")}
          >
            <Upload size={13} aria-hidden="true" />
            Import
          </button>
          <button type="button" class={buttonClass} disabled={restoring()} onClick={() => fileInput.click()}>
            <RotateCcw size={13} aria-hidden="true" />
            {restoring() ? "Restoring…" : "Restore"}
          </button>
          <input
            ref={fileInput}
            type="file"
            accept=".json,application/json"
            class="hidden"
            data-testid="restore-file"
            onChange={(e) => {
              const file = e.currentTarget.files?.[0];
              e.currentTarget.value = "";
              if (file) void restore(file);
            }}
          />
        </div>
      </Row>
      <Show when={restoreNote()}>
        {(note) => (
          <p
            role="status"
            data-testid="restore-note"
            class="py-2 text-xs"
            classList={{ "text-qm-fg-secondary": note().ok, "text-qm-danger": !note().ok }}
          >
            {note().text}
          </p>
        )}
      </Show>
    </Section>
  );
};
