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

  const load = async () => {
    try {
      setFolders(await store.provider().getFolders());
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

  const NewFolderField = (p: { depth: number; placeholder: string }) => (
    <div class="py-0.5 pr-2" style={{ "padding-left": indent(p.depth) }}>
      <InlineTextField
        autofocus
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
        return (
          <>
            <Show
              when={editing()?.id === f.id}
              fallback={
                <div
                  role="treeitem"
                  aria-selected={isSelected()}
                  aria-expanded={node.children.length > 0 ? isOpen() : undefined}
                  draggable="true"
                  data-folder-id={f.id}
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
                  onDblClick={() => setEditing({ id: f.id, text: f.name })}
                  onDragStart={(e) => {
                    e.dataTransfer?.setData(FOLDER_DRAG_TYPE, f.id);
                    if (e.dataTransfer) e.dataTransfer.effectAllowed = "move";
                  }}
                  {...dragTargetHandlers(f.id)}
                >
                  <Show when={node.children.length > 0} fallback={<span class="inline-block w-4 shrink-0" />}>
                    <button
                      type="button"
                      aria-label={isOpen() ? "Collapse" : "Expand"}
                      class="inline-flex w-4 shrink-0 items-center justify-center transition-transform"
                      classList={{ "rotate-90": isOpen() }}
                      onClick={(e) => {
                        e.stopPropagation();
                        toggleExpanded(f.id);
                      }}
                    >
                      <ChevronRight size={12} />
                    </button>
                  </Show>
                  <FolderIcon size={14} class="shrink-0" />
                  <span class="min-w-0 flex-1 truncate">{f.name}</span>
                  <span class="flex shrink-0 items-center gap-0.5 pointer-fine:hidden pointer-fine:group-hover:flex pointer-fine:group-focus-within:flex">
                    <button
                      type="button"
                      title="New subfolder"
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
                      class="rounded-sm px-1 text-qm-fg-muted hover:text-red-500 pointer-coarse:-my-3 pointer-coarse:size-10"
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
              <div class="py-0.5 pr-2" style={{ "padding-left": indent(p.depth) }}>
                <InlineTextField
                  autofocus="select"
                  aria-label="Folder name"
                  class="w-full rounded-sm border border-qm-accent bg-qm-bg-primary px-1.5 py-0.5 text-sm outline-none"
                  value={editing()?.text ?? ""}
                  onInput={(text) => setEditing({ id: f.id, text })}
                  onSave={saveRename}
                  onCancel={() => setEditing(null)}
                  onBlur={saveRename}
                />
              </div>
            </Show>
            <Show when={isOpen()}>
              <Rows nodes={node.children} depth={p.depth + 1} />
              <Show when={newParent() === f.id}>
                <NewFolderField depth={p.depth + 1} placeholder="Subfolder name" />
              </Show>
            </Show>
          </>
        );
      }}
    </For>
  );

  return (
    <div role="tree" aria-label="Folders" data-testid="folder-tree" class="flex flex-col">
      <div
        role="treeitem"
        aria-selected={props.selectedFolderId() === null}
        class="flex cursor-pointer items-center gap-1.5 py-1 pr-2 text-sm"
        classList={{
          "bg-qm-bg-tertiary text-qm-accent font-medium": props.selectedFolderId() === null,
          "text-qm-fg-secondary hover:bg-qm-bg-tertiary": props.selectedFolderId() !== null,
        }}
        style={{ "padding-left": indent(0) }}
        onClick={() => props.onSelect(null)}
        {...dragTargetHandlers(null)}
      >
        <Menu size={14} class="shrink-0" />
        <span>All Notes</span>
      </div>
      <Rows nodes={tree()} depth={0} />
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
