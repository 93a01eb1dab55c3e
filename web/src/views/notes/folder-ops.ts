// Folder writes that span several records: deleting a subtree and moving a
// folder (which re-creates it, since a folder's parent cannot change in place).
import type { DataProvider } from "../../core/provider";
import type { Folder, Note } from "../../core/records";
import { descendantIds, isSelfOrBelow } from "./folder-tree";

/**
 * Deletes a folder and every folder below it, deepest first. Notes keep their
 * `folderId` (they stay listed under "All Notes"), the Trash's included.
 */
export async function deleteFolderTree(
  provider: DataProvider,
  folders: readonly Folder[],
  folderId: string,
): Promise<void> {
  const below = descendantIds(folders, folderId);
  for (const id of below.reverse()) await provider.deleteFolder(id);
  await provider.deleteFolder(folderId);
}

/** The outcome of a folder move: the moved folder's new id and the new id of every re-created folder. */
export interface FolderMove {
  newId: string;
  newIds: ReadonlyMap<string, string>;
}

/**
 * Moves folder `folderId` under `targetId` (null: the top level) by
 * re-creating it and its subfolders there, moving their notes (those in the
 * Trash too, so a restored note comes back into its folder) and deleting the
 * old folders. Gives the re-created folder's id and every old id mapped to its
 * new one, or null when the move is refused: onto itself, onto a folder below
 * it, or a folder that is not loaded. Each step is awaited in turn; a failure
 * part-way leaves what was done.
 */
export async function moveFolder(
  provider: DataProvider,
  folders: readonly Folder[],
  folderId: string,
  targetId: string | null,
): Promise<FolderMove | null> {
  if (!folderId || folderId === targetId) return null;
  const folder = folders.find((f) => f.id === folderId);
  if (!folder) return null;
  if (targetId !== null && isSelfOrBelow(folders, targetId, folderId)) return null;

  const trashByFolder = new Map<string, Note[]>();
  for (const note of await provider.getArchivedNotes()) {
    if (note.folderId === null) continue;
    const list = trashByFolder.get(note.folderId) ?? [];
    list.push(note);
    trashByFolder.set(note.folderId, list);
  }

  const renamed = new Map<string, string>();
  const recreate = async (old: Folder, parentId: string | null): Promise<Folder> => {
    const created = await provider.createFolder(old.name, parentId);
    renamed.set(old.id, created.id);
    const listed = await provider.getNotes({ folderId: old.id });
    for (const note of [...listed, ...(trashByFolder.get(old.id) ?? [])]) {
      await provider.updateNote(note.id, { folderId: created.id });
    }
    for (const child of folders.filter((f) => f.parentId === old.id && f.id !== old.id)) {
      await recreate(child, created.id);
    }
    await provider.deleteFolder(old.id);
    return created;
  };

  const moved = await recreate(folder, targetId);
  return { newId: moved.id, newIds: renamed };
}
