// The tag page of the route /tags/:name: the tag tree with rolled-up counts,
// and for the selected path its notes, events and tasks, rename and colour.
import { findTagByName } from "../../core/quick-add";
import { createSingleFlight } from "../../core/single-flight";
import { useNavigate, useParams } from "@solidjs/router";
import Inbox from "lucide-solid/icons/inbox";
import Plus from "lucide-solid/icons/plus";
import TagIcon from "lucide-solid/icons/tag";
import { batch, createEffect, createMemo, createSignal, For, on, onCleanup, Show, type Component } from "solid-js";
import { sendEvent } from "../../core/events";
import { FailureNotice } from "../../components/FailureNotice";
import { useActivityLogger } from "../../core/activity-logger";
import type { CalendarEvent, Note, Tag, Task } from "../../core/records";
import { FIRST_SCREEN_ROWS } from "../../core/provider";
import { reportFailure } from "../../core/report-failure";
import { useStore } from "../../core/store-context";
import { whenIdle } from "../../core/when-idle";
import { TagHeader, type RenameRefusal } from "./TagHeader";
import { TagItems } from "./TagItems";
import { createTaggedNote, createTaggedTask, ensureTag } from "./tag-records";
import { selectionCountsLine, selectTagItems } from "./tag-selection";
import { buildTagTree, countTagIds, rollUpTagCounts, tagPageHref, tagPathFromParam } from "./tag-tree";
import { TagTreeNode } from "./TagTreeNode";

/** The tag page. */
const TagView: Component = () => {
  const store = useStore();
  const logger = useActivityLogger();
  const navigate = useNavigate();
  const params = useParams<{ name: string }>();
  const [tags, setTags] = createSignal<Tag[]>([]);
  const [notes, setNotes] = createSignal<Note[]>([]);
  // False while only the first screen's notes are loaded and the tasks not yet: no count is shown then.
  const [whole, setWhole] = createSignal(false);
  let taskWrites = 0;
  const [tasks, setTasks] = createSignal<Task[]>([]);
  const [events, setEvents] = createSignal<CalendarEvent[]>([]);
  const [selectedPath, setSelectedPath] = createSignal<string | null>(null);
  const [failure, setFailure] = createSignal<string | null>(null);
  const [taskDraft, setTaskDraft] = createSignal<string | null>(null);

  // The reads of every note and task still under way when the page is left are given up, not left to run.
  const leaving = new AbortController();
  onCleanup(() => leaving.abort());
  const { signal } = leaving;
  createEffect(
    on(store.ready, async (ready) => {
      if (!ready) return;
      const p = store.provider();
      try {
        // The newest tagged notes first (one more than a screen tells whether that is all of them);
        // every tagged note and every task after them, and the counts then. Untagged notes count nowhere here.
        const [t, first, e] = await Promise.all([p.getTags(), p.getTaggedNotes(FIRST_SCREEN_ROWS + 1), p.getEvents()]);
        batch(() => {
          setTags(t);
          setNotes(first);
          setEvents(e);
        });
        // Drawn first: the reads of every note and task wait until the page is idle.
        await whenIdle();
        if (signal.aborted) return;
        const writesBefore = taskWrites;
        const [n, k] = await Promise.all([first.length <= FIRST_SCREEN_ROWS ? first : p.getTaggedNotes(undefined, { signal }), p.getTasks(undefined, { signal })]);
        if (signal.aborted) return;
        // A task changed here meanwhile may be missing from a read that began before it.
        const tasksNow = taskWrites === writesBefore ? k : await p.getTasks(undefined, { signal });
        batch(() => {
          setNotes(n);
          setTasks(tasksNow);
          setWhole(true);
        });
      } catch (error) {
        if (signal.aborted) return;
        reportFailure("Loading the tag page", error, { notice: false });
      }
    }),
  );

  createEffect(on(() => params.name, (name) => setSelectedPath(name === undefined ? null : tagPathFromParam(name))));

  const tree = createMemo(() => {
    const roots = buildTagTree(tags());
    if (whole()) rollUpTagCounts(roots, countTagIds(notes()), countTagIds(tasks()), countTagIds(events()));
    return roots;
  });
  const selectedTag = () => tags().find((t) => t.name === selectedPath());
  const selection = createMemo(() => {
    const path = selectedPath();
    return path === null ? null : selectTagItems(path, { tags: tags(), notes: notes(), tasks: tasks(), events: events() });
  });

  const select = (path: string) => {
    setSelectedPath(path);
    setTaskDraft(null);
    navigate(tagPageHref(path), { replace: true });
  };
  const replaceTag = (tag: Tag) => setTags((list) => list.map((t) => (t.id === tag.id ? tag : t)));
  const fail = (message: string, error: unknown) => {
    console.error(`[quillmoor] ${message}`, error);
    setFailure(message);
  };

  const rename = async (name: string): Promise<true | RenameRefusal | false> => {
    const tag = selectedTag();
    if (!tag) return false;
    setFailure(null);
    try {
      // Names compare as everywhere else, without regard to case; the stored tags count, not only those loaded here.
      const provider = store.provider();
      const holder = findTagByName(await provider.getTags(), name);
      if (holder && holder.id !== tag.id) return { refused: `A tag named "${holder.name}" already exists. Choose another name.` };
      replaceTag(await provider.updateTag(tag.id, { name }));
    } catch (error) {
      fail("The tag could not be renamed.", error);
      return false;
    }
    setSelectedPath(name);
    navigate(tagPageHref(name), { replace: true });
    sendEvent("qm:tags-changed");
    return true;
  };

  const recolor = async (color: string | null): Promise<boolean> => {
    const tag = selectedTag();
    if (!tag) return false;
    try {
      replaceTag(await store.provider().updateTag(tag.id, { color }));
    } catch (error) {
      console.error("Failed to update tag color:", error);
      return false;
    }
    sendEvent("qm:tags-changed");
    return true;
  };

  // Clicks that come while the row's change is written do nothing.
  const toggling = createSingleFlight();
  const toggleTask = (task: Task) =>
    toggling.run(task.id, async () => {
      try {
        taskWrites++;
        const { task: updated, changed } = await store.provider().setTaskCompleted(task.id, !task.completed);
        setTasks((list) => list.map((t) => (t.id === updated.id ? updated : t)));
        if (updated.completed && changed) logger.logTask(updated.id);
      } catch (error) {
        fail("The task could not be changed.", error);
      }
    });

  const taggedWithPath = async (path: string) => {
    const { tag, created } = await ensureTag(store.provider(), path, tags());
    if (created) {
      setTags((list) => [...list, tag]);
      sendEvent("qm:tags-changed");
    }
    return tag;
  };

  const newNote = async (path: string) => {
    setFailure(null);
    try {
      const note = await createTaggedNote(store.provider(), await taggedWithPath(path));
      logger.logNote(note.id);
      navigate(`/notes/${note.id}`);
    } catch (error) {
      fail("The note could not be created.", error);
    }
  };

  const addTask = async (path: string) => {
    const title = (taskDraft() ?? "").trim();
    if (title === "") return;
    setFailure(null);
    try {
      taskWrites++;
      const task = await createTaggedTask(store.provider(), await taggedWithPath(path), title);
      setTasks((list) => [...list, task]);
      setTaskDraft(null);
    } catch (error) {
      fail("The task could not be created.", error);
    }
  };

  let items: HTMLDivElement | undefined;

  const dashed = "flex items-center gap-1.5 rounded-md border border-dashed border-qm-border px-3 py-1.5 text-xs text-qm-fg-secondary hover:border-qm-accent hover:text-qm-accent";

  return (
    <div class="flex h-full min-h-0 flex-col md:flex-row" data-testid="tag-view">
      <aside class="max-h-[40%] shrink-0 overflow-y-auto border-b border-qm-border bg-qm-bg-secondary p-2 md:max-h-none md:w-[260px] md:border-r md:border-b-0">
        <h2 class="px-2 pt-1 pb-2 text-[11px] font-semibold tracking-wide text-qm-fg-muted uppercase">Tags</h2>
        <Show
          when={tree().length > 0}
          fallback={
            <div class="flex flex-col items-center gap-2 py-8 text-qm-fg-muted">
              <TagIcon size={24} />
              <p class="text-sm">No tags yet</p>
            </div>
          }
        >
          <div role="tree" aria-label="Tags" data-testid="tag-tree">
            <For each={tree()}>{(node) => <TagTreeNode node={node} depth={0} selectedPath={selectedPath()} onSelect={select} />}</For>
          </div>
        </Show>
      </aside>
      <div class="flex min-h-0 min-w-0 flex-1 flex-col">
        <Show
          when={selectedPath() !== null && selection()}
          fallback={
            <div class="flex flex-1 flex-col items-center justify-center gap-3 text-qm-fg-muted">
              <TagIcon size={48} class="opacity-30" />
              <p class="text-sm">Select a tag to see its notes and tasks</p>
            </div>
          }
        >
          {(current) => (
            <>
              <TagHeader path={selectedPath()!} tag={selectedTag()} countsLine={whole() ? selectionCountsLine(current()) : ""} onRename={rename} onColor={recolor} />
              <FailureNotice message={failure()} />
              <div ref={items} class="min-h-0 flex-1 overflow-y-auto p-4 pb-clear-timer" data-testid="tag-items">
                <Show when={whole() && current().notes.length + current().tasks.length + current().events.length === 0}>
                  <div class="flex flex-col items-center gap-2 py-10 text-qm-fg-muted">
                    <Inbox size={32} />
                    <p class="text-sm">{`No items tagged with "${selectedPath()}"`}</p>
                  </div>
                </Show>
                <TagItems
                  selection={current()}
                  notesCounted={whole()}
                  tags={tags()}
                  now={Date.now()}
                  onSelectPath={select}
                  onOpenNote={(id) => navigate(`/notes/${id}`)}
                  onOpenCalendar={() => navigate("/calendar")}
                  onToggleTask={(t) => void toggleTask(t)}
                  scrollParent={() => items}
                />
                <Show when={taskDraft() !== null}>
                  <input
                    ref={(el) => setTimeout(() => el.focus())}
                    class="mb-3 w-full rounded-md border border-qm-border bg-qm-bg-primary px-3 py-1.5 text-sm outline-none focus:border-qm-accent"
                    placeholder={`New task with #${selectedPath()}`}
                    value={taskDraft() ?? ""}
                    onInput={(e) => setTaskDraft(e.currentTarget.value)}
                    onKeyDown={(e) => {
                      if (e.key === "Enter") void addTask(selectedPath()!);
                      else if (e.key === "Escape") setTaskDraft(null);
                    }}
                  />
                </Show>
                <div class="flex flex-wrap gap-2">
                  <button type="button" class={dashed} onClick={() => void newNote(selectedPath()!)}>
                    <Plus size={12} />
                    {`New note with #${selectedPath()}`}
                  </button>
                  <button type="button" class={dashed} onClick={() => setTaskDraft(taskDraft() ?? "")}>
                    <Plus size={12} />
                    {`New task with #${selectedPath()}`}
                  </button>
                </div>
              </div>
            </>
          )}
        </Show>
      </div>
    </div>
  );
};

export default TagView;
