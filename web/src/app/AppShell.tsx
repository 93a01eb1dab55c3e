// The frame around every view: sidebar and content area in a row, the
// floating pieces above them, and the bottom tab bar in narrow windows. It
// stays mounted while views change; only the content area is replaced.
import { createEffect, createSignal, onCleanup, onMount, Show, type JSX } from "solid-js";
import { useActivityLogger } from "../core/activity-logger";
import { NOT_PERSISTENT_NOTICE, useStore } from "../core/store-context";
import { FailureNotices } from "../components/FailureNotices";
import { showNotice } from "../core/report-failure";
import { listenForHostNotices } from "../host/host-notices";
import { FloatingTimer } from "../timer/FloatingTimer";
import { onWindowEvent, sendEvent } from "../core/events";
import { createNarrowWindow } from "./layout";
import { CommandPalette } from "./palette/CommandPalette";
import { MobileNav } from "./sidebar/MobileNav";
import { Sidebar } from "./sidebar/Sidebar";
import { ViewBoundary } from "./ViewBoundary";
import { prepareAnnouncer } from "../components/announce/announce";

/** The content area's id, the skip link's target. */
const MAIN_CONTENT_ID = "main-content";

/** The frame; `children` is the matched view. */
export function AppShell(props: { children?: JSX.Element }): JSX.Element {
  const { ready, error, persistent } = useStore();
  const logger = useActivityLogger();
  const narrow = createNarrowWindow();
  const [focusMode, setFocusMode] = createSignal(false);

  onWindowEvent("qm:focus-mode", (detail) => setFocusMode(detail?.active === true));
  onWindowEvent("qm:focus-complete", (detail) => {
    const seconds = detail?.durationSeconds;
    logger.logFocus(typeof seconds === "number" && Number.isFinite(seconds) ? seconds : 0);
  });

  // The host's lines (a data folder it could not move, a refused drop) come once and must be read.
  onCleanup(listenForHostNotices((message) => showNotice(message, { untilDismissed: true })));

  // In the page before anything is said in it, so the first message is heard.
  onMount(() => prepareAnnouncer());

  // One app_open per page load, when the store first reports ready.
  let appOpenRequested = false;
  createEffect(() => {
    if (!ready() || appOpenRequested) return;
    appOpenRequested = true;
    logger.logAppOpen();
  });

  return (
    <div
      class="flex h-screen flex-col overflow-hidden bg-qm-bg-primary text-qm-fg-primary"
      data-focus-mode={focusMode() ? "true" : undefined}
      data-layout={narrow() ? "narrow" : "wide"}
    >
      {/* The first Tab stop, shown only while it has the focus: past the sidebar's many stops. */}
      <a
        href={`#${MAIN_CONTENT_ID}`}
        class="sr-only rounded-md bg-qm-accent text-sm font-medium text-qm-on-accent focus:not-sr-only focus:px-3 focus:py-2 focus:fixed focus:top-2 focus:left-2 focus:z-[10000]"
        onClick={(e) => {
          // Not a navigation: the router would take the address; the focus moves instead.
          e.preventDefault();
          document.getElementById(MAIN_CONTENT_ID)?.focus();
        }}
      >
        Skip to main content
      </a>
      <Show when={error()}>
        {(message) => (
          <div role="alert" class="shrink-0 border-b border-qm-border bg-qm-bg-secondary px-4 py-2 text-sm text-qm-fg-primary">
            {message()}
          </div>
        )}
      </Show>
      <Show when={!persistent()}>
        <div role="status" class="shrink-0 border-b border-qm-border-subtle bg-qm-bg-secondary px-4 py-2 text-sm text-qm-fg-secondary">
          {NOT_PERSISTENT_NOTICE}
        </div>
      </Show>
      <div class="flex min-h-0 flex-1">
        <Sidebar />
        <main id={MAIN_CONTENT_ID} tabIndex={-1} class="min-w-0 flex-1 overflow-hidden outline-none" data-frame-content>
          <ViewBoundary>{props.children}</ViewBoundary>
        </main>
      </div>
      <CommandPalette />
      <FloatingTimer />
      <FailureNotices />
      <Show when={narrow() && !focusMode()}>
        <MobileNav onMore={() => sendEvent("qm:toggle-sidebar")} />
      </Show>
    </div>
  );
}
