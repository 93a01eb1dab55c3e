// The organise panel's folders: select, create, rename, delete and drag to move.
import { createEffect, createMemo, createSignal, For, on, Show, type Component } from "solid-js";
import ChevronRight from "lucide-solid/icons/chevron-right";
import FolderIcon from "lucide-solid/icons/folder";
import Menu from "lucide-solid/icons/menu";
import { useStore } from "../../core/store-context";
import type { Folder } from "../../core/records";
import { confirmDestructive } from "../../host/confirm";
import { buildFolderTree, descendantIds, hasSubfolders, type FolderNode } from "./folder-tree";
import { deleteFolderTree, moveFolder } from "./folder-ops";
import { reportFailure } from "../../core/report-failure";
import { InlineTextField } from "../../components/InlineTextField";
import { treeKeyAction } from "../../components/tree/tree-keys";

/** Properties of `FolderTree`. */
export interface FolderTreeProps {
  /** The selected folder id, or null for "All Notes". */
  selectedFolderId: () => string | null;
  /** The user picked a folder (null: "All Notes"). */
  onSelect: (folderId: string | null) => void;
}

/** The drag data type that marks a dragged folder. */
export const FOLDER_DRAG_TYPE = "text/x-folder-id";

const INDENT_PX = 16;
const BASE_INDENT_PX = 12;
const indent = (depth: number) => `${depth * INDENT_PX + BASE_INDENT_PX}px`;

const DELETE_WITH_SUBFOLDERS_QUESTION = "Delete folder and all subfolders?";

/** The key of the "All Notes" row among the folder ids. */
const ALL_NOTES = "";

const carriesFolder = (e: DragEvent) => Array.from(e.dataTransfer?.types ?? []).includes(FOLDER_DRAG_TYPE);

/**
 * The nested folders with "All Notes" on top. Reports selections through
 * `onSelect`; its own writes reload the folders afterwards.
 */
export const FolderTree: Component<FolderTreeProps> = (props) => {
  const store = useStore();
  const [folders, setFolders] = createSignal<Folder[]>([]);
  const [expanded, setExpanded] = createSignal<ReadonlySet<string>>(new Set());
  // The open new-folder field: its parent (null: top level), or undefined when closed.
  const [newParent, setNewParent] = createSignal<string | null | undefined>(undefined);
  const [newName, setNewName] = createSignal("");
  const [editing, setEditing] = createSignal<{ id: string; text: string } | null>(null);
  const [dragOver, setDragOver] = createSignal<string | null>(null);

  const tree = createMemo(() => buildFolderTree(folders()));
  // The row the keyboard was last on; the tree's one Tab stop while it is shown.
  const [active, setActive] = createSignal<string | undefined>(undefined);
  let treeElement: HTMLDivElement | undefined;

  /** The keys of the rows drawn now, "All Notes" first. */
  const shownKeys = createMemo(() => {
    const keys = new Set<string>([ALL_NOTES]);
    const walk = (nodes: FolderNode[]) => {
      for (const node of nodes) {
        keys.add(node.folder.id);
        if (expanded().has(node.folder.id)) walk(node.children);
      }
    };
    walk(tree());
    return keys;
  });
  /** The row Tab stops at: the last one the keyboard was on, else the selected one, else "All Notes". */
  const tabStop = () => {
    const last = active();
    if (last !== undefined && shownKeys().has(last)) return last;
    const selected = props.selectedFolderId() ?? ALL_NOTES;
    return shownKeys().has(selected) ? selected : ALL_NOTES;
  };
  const rowOf = (key: string) =>
    [...(treeElement?.querySelectorAll<HTMLElement>('[role="treeitem"]') ?? [])].find((row) => row.dataset.treeKey === key);
  const focusRow = (key: string) => {
    setActive(key);
    // After the row is drawn again (a rename closes its field).
    queueMicrotask(() => rowOf(key)?.focus());
  };

  const load = async () => {
    try {
      const loaded = await store.provider().getFolders();
      const hadFocus = treeElement?.contains(document.activeElement) === true;
      setFolders(loaded);
      // The rows are drawn anew: the keyboard stays on its row.
      const key = active();
      if (hadFocus && key !== undefined && !treeElement?.contains(document.activeElement)) focusRow(key);
    } catch (error) {
      // The tree stays as it was; a later load shows the stored state.
      reportFailure("Loading the folders", error, { notice: false });
    }
  };
  createEffect(on(store.ready, (ready) => ready && void load()));

  /** Runs a write, reports its failure as `where` and reloads either way; gives the write's result. */
  const write = async <T,>(where: string, action: () => Promise<T>): Promise<T | undefined> => {
    let result: T | undefined;
    try {
      result = await action();
    } catch (error) {
      reportFailure(where, error);
    }
    await load();
    return result;
  };

  const expand = (id: string) => setExpanded((s) => new Set(s).add(id));
  const collapse = (id: string) =>
    setExpanded((s) => {
      const next = new Set(s);
      next.delete(id);
      return next;
    });
  const toggleExpanded = (id: string) =>
    setExpanded((s) => {
      const next = new Set(s);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const closeNewField = () => {
    setNewParent(undefined);
    setNewName("");
  };
  const openNewField = (parent: string | null) => {
    if (parent !== null) expand(parent);
    setNewName("");
    setNewParent(parent);
  };
  const submitNewFolder = () => {
    const name = newName().trim();
    const parent = newParent();
    if (!name || parent === undefined) return;
    closeNewField();
    void write("Creating the folder", () => store.provider().createFolder(name, parent));
  };

  const saveRename = () => {
    const current = editing();
    if (!current) return;
    const name = current.text.trim();
    if (!name) return;
    setEditing(null);
    if (treeElement?.contains(document.activeElement) || document.activeElement === document.body) focusRow(current.id);
    void write("Renaming the folder", () => store.provider().updateFolder(current.id, { name }));
  };

  const remove = async (folder: Folder) => {
    const loaded = folders();
    if (hasSubfolders(loaded, folder.id) && !(await confirmDestructive(DELETE_WITH_SUBFOLDERS_QUESTION))) return;
    const removed = new Set([folder.id, ...descendantIds(loaded, folder.id)]);
    await write("Deleting the folder", () => deleteFolderTree(store.provider(), loaded, folder.id));
    const selected = props.selectedFolderId();
    if (selected !== null && removed.has(selected)) props.onSelect(null);
  };

  const drop = async (e: DragEvent, targetId: string | null) => {
    e.preventDefault();
    setDragOver(null);
    const draggedId = e.dataTransfer?.getData(FOLDER_DRAG_TYPE) ?? "";
    const loaded = folders();
    const moved = await write("Moving the folder", () => moveFolder(store.provider(), loaded, draggedId, targetId));
    if (moved && targetId !== null) expand(targetId);
  };

  const dragTargetHandlers = (targetId: string | null) => ({
    onDragOver: (e: DragEvent) => {
      if (!carriesFolder(e)) return;
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = "move";
      if (targetId !== null) setDragOver(targetId);
    },
    onDragLeave: () => {
      if (targetId !== null && dragOver() === targetId) setDragOver(null);
    },
    onDrop: (e: DragEvent) => {
      if (carriesFolder(e)) void drop(e, targetId);
    },
  });

  const onTreeKey = (e: KeyboardEvent) => {
    const item = e.target instanceof HTMLElement && e.target.getAttribute("role") === "treeitem" ? e.target : null;
    if (!item || !treeElement || e.altKey || e.ctrlKey || e.metaKey) return;
    const key = item.dataset.treeKey ?? ALL_NOTES;
    if (e.key === "F2" && key !== ALL_NOTES) {
      e.preventDefault();
      const folder = folders().find((f) => f.id === key);
      if (folder) setEditing({ id: folder.id, text: folder.name });
      return;
    }
    const action = treeKeyAction(treeElement, item, e.key);
    if (!action) return;
    e.preventDefault();
    const target = action.item.dataset.treeKey ?? ALL_NOTES;
    if (action.kind === "focus") focusRow(target);
    else if (action.kind === "expand") expand(target);
    else if (action.kind === "collapse") collapse(target);
    else props.onSelect(target === ALL_NOTES ? null : target);
  };

  const NewFolderField = (p: { depth: number; placeholder: string }) => (
    <div class="py-0.5 pr-2" style={{ "padding-left": indent(p.depth) }}>
      <InlineTextField
        autofocus
        aria-label={p.placeholder}
        placeholder={p.placeholder}
        class="w-full rounded-sm border border-qm-border bg-qm-bg-primary px-1.5 py-0.5 text-sm outline-none focus:border-qm-accent"
        value={newName()}
        onInput={setNewName}
        onSave={submitNewFolder}
        onCancel={closeNewField}
        onBlur={() => {
          if (!newName().trim()) closeNewField();
        }}
      />
    </div>
  );

  const Rows = (p: { nodes: FolderNode[]; depth: number }) => (
    <For each={p.nodes}>
      {(node) => {
        const f = node.folder;
        const isOpen = () => expanded().has(f.id);
        const isSelected = () => props.selectedFolderId() === f.id;
        const isStop = () => tabStop() === f.id;
        return (
          <>
            <Show
              when={editing()?.id === f.id}
              fallback={
                <div
                  role="treeitem"
                  aria-level={p.depth + 1}
                  aria-selected={isSelected()}
                  aria-expanded={node.children.length > 0 ? isOpen() : undefined}
                  aria-labelledby={`folder-name-${f.id}`}
                  tabIndex={isStop() ? 0 : -1}
                  draggable="true"
                  data-folder-id={f.id}
                  data-tree-key={f.id}
                  class="group flex cursor-pointer items-center gap-1 py-1 pr-2 text-sm"
                  classList={{
                    "bg-qm-bg-tertiary text-qm-accent font-medium": isSelected(),
                    "text-qm-fg-secondary hover:bg-qm-bg-tertiary": !isSelected(),
                  }}
                  style={{
                    "padding-left": indent(p.depth),
                    "background-color": dragOver() === f.id ? "color-mix(in srgb, var(--qm-accent-primary) 10%, transparent)" : undefined,
                  }}
                  onClick={() => props.onSelect(f.id)}
                  onFocus={() => setActive(f.id)}
                  onDblClick={() => setEditing({ id: f.id, text: f.name })}
                  onDragStart={(e) => {
                    e.dataTransfer?.setData(FOLDER_DRAG_TYPE, f.id);
                    if (e.dataTransfer) e.dataTransfer.effectAllowed = "move";
                  }}
                  {...dragTargetHandlers(f.id)}
                >
                  <Show when={node.children.length > 0} fallback={<span class="inline-block w-4 shrink-0" />}>
                    {/* For the pointer: the row's own state and the arrow keys tell the rest. */}
                    <span
                      aria-hidden="true"
                      data-testid="folder-chevron"
                      class="inline-flex w-4 shrink-0 items-center justify-center transition-transform"
                      classList={{ "rotate-90": isOpen() }}
                      onClick={(e) => {
                        e.stopPropagation();
                        toggleExpanded(f.id);
                      }}
                    >
                      <ChevronRight size={12} />
                    </span>
                  </Show>
                  <FolderIcon size={14} class="shrink-0" aria-hidden="true" />
                  <span id={`folder-name-${f.id}`} class="min-w-0 flex-1 truncate">
                    {f.name}
                  </span>
                  <span class="flex shrink-0 items-center gap-0.5 pointer-fine:hidden pointer-fine:group-hover:flex pointer-fine:group-focus-within:flex">
                    <button
                      type="button"
                      title="New subfolder"
                      aria-label={`New subfolder in ${f.name}`}
                      tabIndex={isStop() ? 0 : -1}
                      class="rounded-sm px-1 text-qm-fg-muted hover:text-qm-fg-primary pointer-coarse:-my-3 pointer-coarse:size-10"
                      onClick={(e) => {
                        e.stopPropagation();
                        openNewField(f.id);
                      }}
                    >
                      +
                    </button>
                    <button
                      type="button"
                      title="Delete folder"
                      aria-label={`Delete folder ${f.name}`}
                      tabIndex={isStop() ? 0 : -1}
                      class="rounded-sm px-1 text-qm-fg-muted hover:text-qm-danger pointer-coarse:-my-3 pointer-coarse:size-10"
                      onClick={(e) => {
                        e.stopPropagation();
                        void remove(f);
                      }}
                    >
                      ×
                    </button>
                  </span>
                </div>
              }
            >
              <div role="treeitem" aria-level={p.depth + 1} aria-label={f.name} class="py-0.5 pr-2" style={{ "padding-left": indent(p.depth) }}>
                <InlineTextField
                  autofocus="select"
                  aria-label="Folder name"
                  class="w-full rounded-sm border border-qm-accent bg-qm-bg-primary px-1.5 py-0.5 text-sm outline-none"
                  value={editing()?.text ?? ""}
                  onInput={(text) => setEditing({ id: f.id, text })}
                  onSave={saveRename}
                  onCancel={() => {
                    setEditing(null);
                    focusRow(f.id);
                  }}
                  onBlur={saveRename}
                />
              </div>
            </Show>
            <Show when={isOpen()}>
              <Rows nodes={node.children} depth={p.depth + 1} />
              <Show when={newParent() === f.id}>
                <div role="treeitem" aria-level={p.depth + 2} aria-label="New subfolder">
                  <NewFolderField depth={p.depth + 1} placeholder="Subfolder name" />
                </div>
              </Show>
            </Show>
          </>
        );
      }}
    </For>
  );

  return (
    <div data-testid="folder-tree" class="flex flex-col">
      <div ref={treeElement} role="tree" aria-label="Folders" class="flex flex-col" onKeyDown={onTreeKey}>
        <div
          role="treeitem"
          aria-level={1}
          aria-selected={props.selectedFolderId() === null}
          tabIndex={tabStop() === ALL_NOTES ? 0 : -1}
          data-tree-key={ALL_NOTES}
          class="flex cursor-pointer items-center gap-1.5 py-1 pr-2 text-sm"
          classList={{
            "bg-qm-bg-tertiary text-qm-accent font-medium": props.selectedFolderId() === null,
            "text-qm-fg-secondary hover:bg-qm-bg-tertiary": props.selectedFolderId() !== null,
          }}
          style={{ "padding-left": indent(0) }}
          onClick={() => props.onSelect(null)}
          onFocus={() => setActive(ALL_NOTES)}
          {...dragTargetHandlers(null)}
        >
          <Menu size={14} class="shrink-0" aria-hidden="true" />
          <span>All Notes</span>
        </div>
        <Rows nodes={tree()} depth={0} />
      </div>
      <Show
        when={newParent() === undefined}
        fallback={
          <Show when={newParent() === null}>
            <NewFolderField depth={0} placeholder="Folder name" />
          </Show>
        }
      >
        <button
          type="button"
          class="py-1 pr-2 text-left text-xs text-qm-fg-muted hover:text-qm-fg-primary"
          style={{ "padding-left": indent(0) }}
          onClick={() => openNewField(null)}
        >
          + New Folder
        </button>
      </Show>
    </div>
  );
};

export default FolderTree;
