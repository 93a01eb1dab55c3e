// Today: one day's journal note in the editor, the open tasks due by the end
// of that day and those without a due date, with a quick add for each list.
import { useNavigate, useSearchParams } from "@solidjs/router";
import CalendarIcon from "lucide-solid/icons/calendar";
import ExternalLink from "lucide-solid/icons/external-link";
import Plus from "lucide-solid/icons/plus";
import Sun from "lucide-solid/icons/sun";
import { createEffect, createMemo, createSignal, on, onCleanup, onMount, Show, type Component } from "solid-js";
import { createNarrowWindow } from "../../app/layout";
import { useActivityLogger } from "../../core/activity-logger";
import type { Tag, Task } from "../../core/records";
import { loadSettings, onSettingsChanged, type AppSettings } from "../../core/settings";
import { useStore } from "../../core/store-context";
import { whenStoreReady } from "../../core/store-ready";
import { seedBuiltInTemplates, seedBuiltInWorkflowTemplates } from "../../core/templates";
import { applyEditorSettings } from "../../editor/editor-fonts";
import { useTimerContext } from "../../timer/TimerProvider";
import { createCurrentDay } from "./current-day";
import { createDayTasks, type TaskSectionId } from "./day-tasks";
import { createJournal } from "./journal-editor";
import { ConflictNotice } from "../../components/conflict-notice/ConflictNotice";
import { CopyRefusedNotice, SaveError } from "../../components/save-error/SaveError";
import { ensureJournalEntry } from "./journal-entry";
import { TASK_ROW_PX, TaskRow } from "./TaskRows";
import { VirtualList } from "../../components/list/VirtualList";
import { TaskSection } from "./TaskSection";
import { TodayStats } from "./TodayStats";
import { firstParam, greeting, selectDay } from "./today-date";
import { LongDayTitle } from "../../components/day-title/LongDayTitle";
import { reportFailure } from "../../core/report-failure";
import { readUserName } from "../../core/user-name";

/** How soon a Today that could not write the old day's text tries again to move to the new day. */
const DAY_MOVE_RETRY_MS = 2000;

/** The Today view of the routes `/` and `/today` (`?date=YYYY-MM-DD` picks another day). */
const Today: Component = () => {
  const store = useStore();
  const logger = useActivityLogger();
  const timer = useTimerContext();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const narrow = createNarrowWindow();

  const dateParam = createMemo(() => firstParam(params.date));
  // The computer's day, and the day a Today without a `date` parameter shows: it follows the
  // computer's day once the text typed on the day being left is written (see the effect below).
  const currentDay = createCurrentDay();
  const [shownToday, setShownToday] = createSignal(currentDay());
  const day = createMemo(() => {
    const selected = selectDay(dateParam() ?? shownToday());
    return { ...selected, isToday: selected.key === currentDay() };
  });
  const dayKey = createMemo(() => day().key);

  const [settings, setSettings] = createSignal<AppSettings>(loadSettings());
  // The hour is read when the view is made and when the day moves; the name follows the welcome as soon as it stores one.
  const hour = createMemo(() => (currentDay(), new Date().getHours()));
  const greetingText = createMemo(() => greeting(hour(), readUserName()));
  const [tags, setTags] = createSignal<Tag[]>([]);
  const [dueOpen, setDueOpen] = createSignal(true);
  const [unassignedOpen, setUnassignedOpen] = createSignal(false);
  const [journalLoaded, setJournalLoaded] = createSignal(false);
  const [quickAdd, setQuickAdd] = createSignal<Record<TaskSectionId, { open: boolean; text: string }>>({
    due: { open: false, text: "" },
    unassigned: { open: false, text: "" },
  });
  let container!: HTMLDivElement;
  let page!: HTMLDivElement;

  const journal = createJournal({
    provider: store.provider,
    onSaved: (id, words) => logger.logJournal(id, words),
    proseMode: () => settings().proseMode,
  });
  const tasks = createDayTasks({ provider: store.provider, onCompleted: (id) => logger.logTask(id) });

  // The templates and the system tag must be in place before a journal note is made.
  let prep: Promise<unknown> | undefined;
  const prepare = (): Promise<unknown> => {
    if (!prep) {
      const provider = store.provider();
      prep = Promise.allSettled([
        seedBuiltInTemplates(provider),
        seedBuiltInWorkflowTemplates(provider),
        provider.getTags().then(setTags),
      ]);
    }
    return prep;
  };

  // Midnight, or the page shown again on a later day: the text typed on the old day goes to its
  // note first, and the view does not move while that save is unwritten (it tries again soon).
  let moveTimer: ReturnType<typeof setTimeout> | undefined;
  let moving = false;
  let disposed = false;
  onCleanup(() => {
    disposed = true;
    clearTimeout(moveTimer);
  });
  const moveToCurrentDay = async () => {
    if (moving) return;
    moving = true;
    clearTimeout(moveTimer);
    try {
      while (!disposed && shownToday() !== currentDay()) {
        if (await journal.writePending()) {
          if (!disposed) setShownToday(currentDay());
          return;
        }
        await new Promise<void>((resolve) => (moveTimer = setTimeout(resolve, DAY_MOVE_RETRY_MS)));
      }
    } finally {
      moving = false;
    }
  };
  createEffect(
    on(currentDay, (current) => {
      if (current !== shownToday()) void moveToCurrentDay();
    }),
  );

  let loadSeq = 0;
  createEffect(
    on([store.ready, dayKey], ([ready]) => {
      if (!ready) return;
      void prepare();
      const selected = day();
      const seq = ++loadSeq;
      journal.leave();
      setJournalLoaded(false);
      void (async () => {
        try {
          const provider = store.provider();
          let note = await provider.getDailyNote(selected.key);
          if (!note && selected.isToday) {
            await prepare();
            if (seq !== loadSeq) return;
            note = await ensureJournalEntry(provider, selected, settings().dailyTemplateName, tags());
          }
          if (seq === loadSeq) journal.show(note);
        } catch (error) {
          // The area stays as it is; the next visit tries again.
          reportFailure("Loading the journal entry", error, { notice: false });
        }
        if (seq !== loadSeq) return;
        setJournalLoaded(true);
        // The journal first: reading every task of a large store must not hold it back.
        // The lists stay empty; the next visit reads them again.
        tasks.load(selected.date).catch((error: unknown) => reportFailure("Loading today's tasks", error, { notice: false }));
      })();
    }),
  );

  const createEntry = async () => {
    const selected = day();
    const seq = loadSeq;
    try {
      await whenStoreReady(store);
      await prepare();
      const note = await ensureJournalEntry(store.provider(), selected, settings().dailyTemplateName, tags());
      if (seq === loadSeq) journal.show(note);
    } catch (error) {
      // Nothing created; the button stays.
      reportFailure("Creating the journal entry", error);
    }
  };

  onSettingsChanged((next) => {
    setSettings(next);
    applyEditorSettings(container, next);
    journal.setProseMode(next.proseMode);
  });

  onMount(() => {
    applyEditorSettings(container, settings());
    journal.mount(container);
  });
  onCleanup(() => journal.dispose());

  const setSection = (id: TaskSectionId, patch: Partial<{ open: boolean; text: string }>) =>
    setQuickAdd((all) => ({ ...all, [id]: { ...all[id], ...patch } }));
  const adding = new Set<TaskSectionId>();
  const submitQuickAdd = async (id: TaskSectionId) => {
    // One add at a time per field: a second Enter while the first is being stored adds nothing.
    if (adding.has(id)) return;
    adding.add(id);
    try {
      // Entered while the page is still starting: stored once the store is up, not dropped.
      await whenStoreReady(store);
      if (await tasks.quickAdd(id, quickAdd()[id].text, day().date)) setSection(id, { open: false, text: "" });
    } catch (error) {
      // The field stays open with its text.
      reportFailure("Adding the task", error);
    } finally {
      adding.delete(id);
    }
  };
  const toggle = (id: TaskSectionId, task: Task) => {
    if (store.ready()) tasks.toggle(id, task).catch((error: unknown) => reportFailure("Changing the task", error));
  };

  return (
    <div ref={page} class="h-full overflow-y-auto" data-testid="today">
      <div class="mx-auto flex min-h-full w-full max-w-[960px] flex-col px-4 py-4 md:max-w-[min(75%,960px)]">
        <Show when={day().isToday}>
          <p class="text-[15px] font-medium text-qm-fg-secondary" data-testid="greeting">
            {greetingText()}
          </p>
        </Show>

        <header class="flex h-12 shrink-0 items-center gap-2">
          <Show when={day().isToday} fallback={<span class="text-qm-fg-muted"><CalendarIcon size={18} /></span>}>
            <span class="text-amber-500">
              <Sun size={18} />
            </span>
          </Show>
          <h1 class="flex min-w-0 text-lg font-semibold" data-testid="today-date">
            <Show when={!narrow()} fallback={<span class="truncate">{day().shortForm}</span>}>
              <LongDayTitle date={day().date} testId="today-date-weekday" />
            </Show>
          </h1>
          <span class="flex-1" />
          {/* Made again for each day: its counts are the shown day's. */}
          <Show when={day().isToday ? day().key : null} keyed>
            <TodayStats />
          </Show>
          <Show when={!day().isToday}>
            <button
              type="button"
              class="rounded-md px-2 py-1 text-xs text-qm-accent hover:bg-qm-accent-subtle"
              onClick={() => navigate("/today")}
            >
              Back to Today
            </button>
          </Show>
          <Show when={journal.wordCount() > 0}>
            <span class="whitespace-nowrap text-xs text-qm-fg-muted" data-testid="word-count">
              {`${journal.wordCount()} words`}
            </span>
          </Show>
        </header>

        <TaskSection
          id="due"
          label={day().isToday ? "Today's Tasks" : "Tasks"}
          count={tasks.due().length > 0 || tasks.dueRemaining() > 0 ? `${tasks.dueRemaining()} remaining` : undefined}
          open={dueOpen()}
          onToggleOpen={() => setDueOpen(!dueOpen())}
          headerExtra={
            <button
              type="button"
              class="flex h-6 w-6 items-center justify-center rounded-md text-qm-fg-muted hover:text-qm-fg-primary"
              title="Open Tasks"
              aria-label="Open Tasks"
              onClick={() => navigate("/tasks")}
            >
              <ExternalLink size={14} />
            </button>
          }
          isEmpty={tasks.due().length === 0 && tasks.dueRemaining() === 0}
          emptyText={day().isToday ? "No tasks due today." : "No tasks for this date."}
          addLabel={day().isToday ? "Add task for today" : "Add task"}
          quickAddOpen={quickAdd().due.open}
          quickAddText={quickAdd().due.text}
          onOpenQuickAdd={() => setSection("due", { open: true })}
          onQuickAddInput={(text) => setSection("due", { text })}
          onQuickAddSubmit={() => void submitQuickAdd("due")}
          onQuickAddCancel={() => setSection("due", { open: false, text: "" })}
        >
          <VirtualList items={tasks.due()} key={(task) => task.id} estimate={TASK_ROW_PX} scrollParent={() => page} data-testid="due-list">
            {(task) => (
              <TaskRow
                task={task}
                testId="due-task"
                showOverdue
                timer={{ active: timer.state().taskId === task.id, onStart: () => timer.startForTask(task.id, task.title) }}
                onToggle={() => toggle("due", task)}
              />
            )}
          </VirtualList>
        </TaskSection>

        <TaskSection
          id="unassigned"
          label="Unassigned"
          count={tasks.unassignedCount() > 0 ? String(tasks.unassignedCount()) : undefined}
          open={unassignedOpen()}
          onToggleOpen={() => setUnassignedOpen(!unassignedOpen())}
          isEmpty={tasks.unassignedCount() === 0}
          addLabel="Add unassigned task"
          quickAddOpen={quickAdd().unassigned.open}
          quickAddText={quickAdd().unassigned.text}
          onOpenQuickAdd={() => setSection("unassigned", { open: true })}
          onQuickAddInput={(text) => setSection("unassigned", { text })}
          onQuickAddSubmit={() => void submitQuickAdd("unassigned")}
          onQuickAddCancel={() => setSection("unassigned", { open: false, text: "" })}
        >
          <VirtualList items={tasks.unassigned()} key={(task) => task.id} estimate={TASK_ROW_PX} scrollParent={() => page} data-testid="unassigned-list">
            {(task) => <TaskRow task={task} testId="unassigned-task" onToggle={() => toggle("unassigned", task)} />}
          </VirtualList>
        </TaskSection>

        <SaveError error={journal.saveError()} copyKept={!journal.copyRefused()} />
        <CopyRefusedNotice refused={journal.copyRefused() && !journal.saveError()} />
        <ConflictNotice conflict={journal.conflict()} onOpen={(id) => navigate(`/notes/${id}`)} onDismiss={() => journal.dismissConflict()} />
        <div class="relative flex min-h-[400px] flex-1 flex-col" data-testid="journal-area">
          <div
            ref={container}
            class="editor-container journal-editor min-h-[400px] flex-1"
            style={{ display: journal.note() ? undefined : "none" }}
            data-testid="editor-container"
          />
          <Show when={journal.note() && journal.wordCount() === 0 && !journal.hasFocus()}>
            <p class="pointer-events-none absolute left-0 top-0 italic text-qm-fg-muted">Start writing...</p>
          </Show>
          <Show when={!day().isToday && journalLoaded() && !journal.note()}>
            <div class="flex flex-1 flex-col items-center justify-center gap-3 text-qm-fg-muted">
              <p>No journal entry for this date.</p>
              <button
                type="button"
                class="flex items-center gap-2 rounded-md bg-qm-accent px-3 py-1.5 text-sm text-qm-on-accent hover:bg-qm-accent-hover"
                onClick={() => void createEntry()}
              >
                <Plus size={14} />
                Create journal entry
              </button>
            </div>
          </Show>
        </div>
      </div>
    </div>
  );
};

export default Today;
