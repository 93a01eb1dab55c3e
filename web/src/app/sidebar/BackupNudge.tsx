// The reminder, in the browser build, to download a backup of data that
// lives only in this browser.
import { A } from "@solidjs/router";
import TriangleAlert from "lucide-solid/icons/triangle-exclamation-point";
import { Show, type Component } from "solid-js";

/** Properties of `BackupNudge`. */
export interface BackupNudgeProps {
  collapsed: boolean;
  onDismiss: () => void;
}

/** The reminder card, or in a collapsed sidebar a pulsing dot that links to Settings. */
export const BackupNudge: Component<BackupNudgeProps> = (props) => (
  <Show
    when={!props.collapsed}
    fallback={
      <A
        href="/settings"
        class="flex justify-center py-2"
        title="Back up your notes — your data lives in this browser only"
        data-testid="backup-nudge"
      >
        <span class="h-2 w-2 animate-pulse rounded-full bg-[#f59e0b]" />
      </A>
    }
  >
    <div class="mx-2 my-1 rounded-md border border-[#f59e0b]/20 bg-qm-reminder-card p-2" data-testid="backup-nudge">
      <div class="flex items-center gap-1.5">
        <span class="text-[#f59e0b]">
          <TriangleAlert size={14} />
        </span>
        {/* The theme's amber, darkened or lightened as far as it must be to read on the card. */}
        <span class="text-xs font-semibold text-qm-reminder-title">Back up your notes</span>
      </div>
      <p class="mt-0.5 text-[11px] text-qm-fg-muted">Your data lives in this browser only</p>
      <div class="mt-1.5 flex items-center justify-between text-[11px]">
        <A href="/settings" class="font-medium text-qm-accent hover:underline">
          Export →
        </A>
        <button type="button" class="text-qm-fg-muted hover:text-qm-fg-primary" onClick={() => props.onDismiss()}>
          Dismiss
        </button>
      </div>
    </div>
  </Show>
);
