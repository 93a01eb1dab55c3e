// Folder writes of the folder tree: deleting a subtree and moving a folder.
import type { DataProvider } from "../../core/provider";
import type { Folder } from "../../core/records";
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

/**
 * Moves folder `folderId` under `targetId` (null: the top level) in one store
 * write: the folder and its subfolders keep their ids, so their notes stay in
 * them. Gives the moved folder, or null when the move is refused here: onto
 * itself, onto a folder below it, or a folder that is not loaded.
 */
export async function moveFolder(
  provider: DataProvider,
  folders: readonly Folder[],
  folderId: string,
  targetId: string | null,
): Promise<Folder | null> {
  if (!folderId || folderId === targetId) return null;
  if (!folders.some((f) => f.id === folderId)) return null;
  if (targetId !== null && isSelfOrBelow(folders, targetId, folderId)) return null;
  return provider.updateFolder(folderId, { parentId: targetId });
}
