// The Updates section of the desktop window: asks the host whether a newer version exists.
import { Show, type Component } from "solid-js";
import RefreshCw from "lucide-solid/icons/refresh-cw";
import ShieldCheck from "lucide-solid/icons/shield-check";
import { APP_VERSION } from "../../core/version";
import { withinTimeout } from "../../core/timeout";
import { Row, Section } from "./Row";
import { createTimedStatus } from "./timed-status";

type UpdateStatus =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "upToDate" }
  | { kind: "available"; version: string }
  | { kind: "error" };

/** The check button's label in a status. */
export function updateLabel(status: UpdateStatus): string {
  switch (status.kind) {
    case "idle":
      return "Check now";
    case "checking":
      return "Checking…";
    case "upToDate":
      return "✓ Up to date";
    case "available":
      return `Update to ${status.version}`;
    case "error":
      return "Check failed";
  }
}

/** However the update service behaves, "Checking…" ends after this long. */
export const UPDATE_CHECK_TIMEOUT_MS = 30_000;
const OUTCOME_SHOWN_MS = 3000;

type UpdaterClient = typeof import("../../host/updater");
let updaterClient: Promise<UpdaterClient> | undefined;

/** "Check for updates" with its button and, while an update is available, the notice. */
export const UpdatesSection: Component = () => {
  const [status, setStatus] = createTimedStatus<UpdateStatus>({ kind: "idle" });
  // Only the latest click's answer counts; a click in any status starts a new check.
  let latest = 0;

  const check = async () => {
    const mine = ++latest;
    setStatus({ kind: "checking" });
    try {
      updaterClient ??= import("../../host/updater");
      const client = await updaterClient;
      // The host gives up on the service after the same time; the page's own bound covers a host that never answers.
      const update = await withinTimeout(client.check({ timeout: UPDATE_CHECK_TIMEOUT_MS }), UPDATE_CHECK_TIMEOUT_MS, "The update check");
      if (mine !== latest) return;
      if (update) setStatus({ kind: "available", version: update.version });
      else setStatus({ kind: "upToDate" }, OUTCOME_SHOWN_MS);
    } catch (error) {
      if (mine !== latest) return;
      // The button says it failed; the reason goes to the debug console only.
      console.debug("[quillmoor] Update check failed:", error);
      setStatus({ kind: "error" }, OUTCOME_SHOWN_MS);
    }
  };

  const available = () => {
    const s = status();
    return s.kind === "available" ? s.version : null;
  };

  return (
    <Section title="Updates" testId="updates-section">
      <Row label="Check for updates" description={`Current version: ${APP_VERSION}`}>
        <button
          type="button"
          data-testid="update-button"
          class="inline-flex items-center gap-1.5 rounded-md border border-qm-border px-3 py-1.5 text-xs font-medium text-qm-fg-primary transition-colors hover:bg-qm-bg-tertiary"
          onClick={() => void check()}
        >
          <RefreshCw size={13} aria-hidden="true" classList={{ "animate-spin": status().kind === "checking" }} />
          {updateLabel(status())}
        </button>
      </Row>
      <Show when={available()}>
        {(version) => (
          <p class="flex items-center gap-2 py-2 text-xs text-qm-fg-secondary" data-testid="update-notice">
            <ShieldCheck size={14} class="shrink-0 text-qm-accent" aria-hidden="true" />
            {`Version ${version()} is available.`}
          </p>
        )}
      </Show>
    </Section>
  );
};
