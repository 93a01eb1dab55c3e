// The column on the left of every view: the mark, the main links, "New",
// the user's tags, Trash and Settings, the theme switch, the version and the
// backup reminder. In a narrow window it is an overlay that slides in.
import { A, useLocation, useNavigate } from "@solidjs/router";
import CalendarIcon from "lucide-solid/icons/calendar";
import ChevronDown from "lucide-solid/icons/chevron-down";
import Download from "lucide-solid/icons/download";
import Files from "lucide-solid/icons/files";
import PanelLeftClose from "lucide-solid/icons/panel-left-close";
import PanelLeftOpen from "lucide-solid/icons/panel-left-open";
import Plus from "lucide-solid/icons/plus";
import Settings from "lucide-solid/icons/settings";
import SquareCheck from "lucide-solid/icons/square-check";
import Sun from "lucide-solid/icons/sun";
import Trash2 from "lucide-solid/icons/trash";
import Upload from "lucide-solid/icons/upload";
import { createEffect, createSignal, For, on, Show, type Component, type JSX } from "solid-js";
import { createFocusLayer } from "../../components/focus-layer/focus-layer";
import { DEFAULT_TAG_COLOR } from "../../components/tags/tag-colors";
import { type Tag } from "../../core/records";
import { APP_VERSION } from "../../core/version";
import { LAST_BACKUP_KEY } from "../../core/settings";
import { useStore } from "../../core/store-context";
import { whenStoreReady } from "../../core/store-ready";
import { isDesktopMode } from "../../host/desktop-mode";
import { onWindowEvent } from "../../core/events";
import { createNarrowWindow } from "../layout";
import { MARK_PATH, MARK_VIEW_BOX } from "../brand-mark";
import { applyTemplateChoice } from "../../components/new-from-template/apply-template-choice";
import { NewFromTemplateModal } from "../../components/new-from-template/NewFromTemplateModal";
import type { TemplateChoice } from "../../components/new-from-template/template-choice";
import { BACKUP_NUDGE_DISMISSED_KEY, shouldShowBackupReminder } from "./backup-reminder";
import { BackupNudge } from "./BackupNudge";
import { isEntryActive, isTagLinkActive, sidebarWidth, tagHref } from "./navigation";
import { ThemeButton } from "./ThemeButton";
import { reportFailure } from "../../core/report-failure";

const EASE = "cubic-bezier(0.4, 0, 0.2, 1)";

const entryClass = (active: boolean, collapsed: boolean) =>
  [
    "flex h-9 w-full items-center gap-2.5 rounded-md px-2.5 text-[13px] font-medium transition-colors",
    collapsed ? "justify-center" : "",
    active ? "bg-qm-accent-subtle text-qm-accent" : "text-qm-fg-secondary hover:bg-qm-bg-tertiary",
  ].join(" ");

function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    // Storage refused (a locked-down browser): read as never set.
    return null;
  }
}

/** The sidebar; placed by the frame, left of the content area. */
export const Sidebar: Component = () => {
  const store = useStore();
  const location = useLocation();
  const navigate = useNavigate();
  const narrow = createNarrowWindow();
  const [collapsed, setCollapsed] = createSignal(false);
  const [overlayOpen, setOverlayOpen] = createSignal(false);
  const [drawer, setDrawer] = createSignal<HTMLElement>();
  const [backdrop, setBackdrop] = createSignal<HTMLDivElement>();
  // Slid in over a narrow window, the sidebar holds the keyboard until it closes.
  createFocusLayer(() => (narrow() && overlayOpen() ? drawer() : undefined), () => [backdrop()]);
  const [tags, setTags] = createSignal<Tag[]>([]);
  const [tagsExpanded, setTagsExpanded] = createSignal(true);
  const [dialogOpen, setDialogOpen] = createSignal(false);
  const [reminder, setReminder] = createSignal(false);
  // Set by a dismissal or a finished backup: a check still under way must not show it again.
  let reminderSilenced = false;

  const loadTags = () => {
    store
      .provider()
      .getTags()
      .then(setTags)
      .catch((error: unknown) => reportFailure("Loading the tags", error, { notice: false }));
  };

  let started = false;
  createEffect(
    on(store.ready, (ready) => {
      if (!ready || started) return;
      started = true;
      loadTags();
      const provider = store.provider();
      shouldShowBackupReminder({
        desktop: isDesktopMode,
        dismissedAt: readStored(BACKUP_NUDGE_DISMISSED_KEY),
        lastBackup: readStored(LAST_BACKUP_KEY),
        now: Date.now(),
        // A count, not a read of every note and task: the start must not wait on those.
        hasData: () => provider.hasNotesOrTasks(),
      })
        .then((show) => {
          if (show && !reminderSilenced) setReminder(true);
        })
        .catch((error: unknown) => reportFailure("Checking for a backup reminder", error, { notice: false }));
    }),
  );

  onWindowEvent("qm:tags-changed", () => {
    if (store.ready()) loadTags();
  });
  onWindowEvent("qm:backup-completed", () => {
    reminderSilenced = true;
    setReminder(false);
  });
  onWindowEvent("qm:toggle-sidebar", () => {
    if (narrow()) setOverlayOpen(!overlayOpen());
    else setCollapsed(!collapsed());
  });

  createEffect(on(() => location.pathname, () => narrow() && setOverlayOpen(false), { defer: true }));
  createEffect(on(narrow, (isNarrow) => isNarrow && setOverlayOpen(false), { defer: true }));

  const dismissReminder = () => {
    reminderSilenced = true;
    try {
      localStorage.setItem(BACKUP_NUDGE_DISMISSED_KEY, new Date().toISOString());
    } catch {
      /* hidden for this page load all the same */
    }
    setReminder(false);
  };

  const onSelect = async (choice: TemplateChoice) => {
    setDialogOpen(false);
    try {
      // Chosen while the page is still starting: made once the store is up, not dropped.
      await whenStoreReady(store);
      const { noteId, isNewNote } = await applyTemplateChoice(store.provider(), choice);
      navigate(`/notes/${noteId}`, isNewNote ? { state: { selectTitle: true } } : undefined);
    } catch (error) {
      // Nothing was made; the user stays where they were.
      reportFailure("Creating the note", error);
    }
  };

  const width = () => sidebarWidth(narrow(), collapsed());
  const style = (): JSX.CSSProperties =>
    narrow()
      ? {
          width: `${width()}px`,
          "min-width": `${width()}px`,
          transform: overlayOpen() ? "translateX(0)" : "translateX(-100%)",
          transition: `transform 250ms ${EASE}`,
        }
      : {
          width: `${width()}px`,
          "min-width": `${width()}px`,
          transition: `width 200ms ${EASE}, min-width 200ms ${EASE}`,
        };

  const NavEntry = (props: { href: string; label: string; icon: JSX.Element }) => (
    <A
      href={props.href}
      class={entryClass(isEntryActive(location.pathname, props.href), collapsed())}
      title={collapsed() ? props.label : undefined}
      data-active={isEntryActive(location.pathname, props.href) ? "true" : undefined}
    >
      <span class="flex shrink-0">{props.icon}</span>
      <Show when={!collapsed()}>
        <span class="truncate">{props.label}</span>
      </Show>
    </A>
  );

  return (
    <>
      <Show when={narrow() && overlayOpen()}>
        <div ref={setBackdrop} class="fixed inset-0 z-40 bg-black/30" data-testid="sidebar-backdrop" onClick={() => setOverlayOpen(false)} />
      </Show>
      <aside
        ref={setDrawer}
        class="sidebar-container flex h-full shrink-0 select-none flex-col border-r border-qm-border-subtle bg-qm-bg-secondary"
        classList={{ "fixed left-0 top-0 z-50 h-screen": narrow(), "shadow-2xl": narrow() && overlayOpen() }}
        // Slid out of view, its links must not take the keyboard focus either.
        inert={narrow() && !overlayOpen()}
        style={style()}
        data-testid="sidebar"
        data-collapsed={collapsed() ? "true" : undefined}
        data-overlay={narrow() ? (overlayOpen() ? "open" : "closed") : undefined}
      >
        <div class="flex h-12 shrink-0 items-center gap-2 border-b border-qm-border-subtle px-3" classList={{ "justify-center": collapsed() }}>
          <A href="/" class="flex min-w-0 items-center gap-2" aria-label="quillmoor">
            <svg viewBox={MARK_VIEW_BOX} width="28" height="28" class="shrink-0 text-qm-accent" aria-hidden="true">
              <path d={MARK_PATH} fill="currentColor" />
            </svg>
            <Show when={!collapsed()}>
              <span class="truncate font-semibold">quillmoor</span>
            </Show>
          </A>
          <Show when={!collapsed()}>
            <button
              type="button"
              class="ml-auto flex h-7 w-7 items-center justify-center rounded-md text-qm-fg-muted hover:bg-qm-bg-tertiary"
              title="Collapse sidebar"
              aria-label="Collapse sidebar"
              onClick={() => setCollapsed(true)}
            >
              <PanelLeftClose size={16} />
            </button>
          </Show>
        </div>
        <Show when={collapsed()}>
          <button
            type="button"
            class="flex h-9 w-full shrink-0 items-center justify-center text-qm-fg-muted hover:bg-qm-bg-tertiary"
            title="Expand sidebar"
            aria-label="Expand sidebar"
            onClick={() => setCollapsed(false)}
          >
            <PanelLeftOpen size={18} />
          </button>
        </Show>

        <nav class="flex min-h-0 flex-1 flex-col gap-0.5 overflow-y-auto p-2 *:shrink-0" aria-label="Sidebar">
          <NavEntry href="/today" label="Today" icon={<Sun size={18} />} />
          <NavEntry href="/calendar" label="Calendar" icon={<CalendarIcon size={18} />} />
          <NavEntry href="/notes" label="Notes" icon={<Files size={18} />} />
          <NavEntry href="/tasks" label="Tasks" icon={<SquareCheck size={18} />} />
          <button
            type="button"
            class={`${entryClass(false, collapsed())} !text-qm-accent`}
            title={collapsed() ? "New" : undefined}
            onClick={() => setDialogOpen(true)}
          >
            <span class="flex shrink-0">
              <Plus size={18} />
            </span>
            <Show when={!collapsed()}>
              <span>New</span>
            </Show>
          </button>
          <div class="my-1 h-px bg-qm-border-subtle" />
          <NavEntry href="/import" label="Import" icon={<Upload size={18} />} />
          <NavEntry href="/export" label="Export" icon={<Download size={18} />} />

          <Show when={!collapsed() && tags().length > 0}>
            <div class="mt-2 border-t border-qm-border-subtle pt-2" data-testid="sidebar-tags">
              <button
                type="button"
                class="flex w-full items-center justify-between px-2.5 py-1 text-[11px] font-semibold uppercase tracking-wide text-qm-fg-muted"
                aria-expanded={tagsExpanded()}
                onClick={() => setTagsExpanded(!tagsExpanded())}
              >
                Tags
                <span class="flex transition-transform" style={{ transform: tagsExpanded() ? undefined : "rotate(-90deg)" }}>
                  <ChevronDown size={14} />
                </span>
              </button>
              <Show when={tagsExpanded()}>
                <For each={tags()}>
                  {(tag) => (
                    <A
                      href={tagHref(tag.name)}
                      class={entryClass(isTagLinkActive(location.pathname, tag.name), false)}
                      data-testid="sidebar-tag"
                      data-active={isTagLinkActive(location.pathname, tag.name) ? "true" : undefined}
                    >
                      <span class="h-2 w-2 shrink-0 rounded-full" style={{ "background-color": tag.color ?? DEFAULT_TAG_COLOR }} />
                      <span class="min-w-0 truncate">{tag.name}</span>
                    </A>
                  )}
                </For>
              </Show>
            </div>
          </Show>
        </nav>

        <div class="flex shrink-0 flex-col gap-0.5 border-t border-qm-border-subtle p-2">
          <NavEntry href="/trash" label="Trash" icon={<Trash2 size={18} />} />
          <NavEntry href="/settings" label="Settings" icon={<Settings size={18} />} />
          <ThemeButton collapsed={collapsed()} class={entryClass(false, collapsed())} />
          <Show when={reminder()}>
            <BackupNudge collapsed={collapsed()} onDismiss={dismissReminder} />
          </Show>
          <Show when={!collapsed()}>
            <span class="px-2.5 pt-1 text-[11px] text-qm-fg-muted">{`v${APP_VERSION}`}</span>
          </Show>
        </div>
      </aside>
      <NewFromTemplateModal open={dialogOpen()} onClose={() => setDialogOpen(false)} onSelect={(c) => void onSelect(c)} />
    </>
  );
};
