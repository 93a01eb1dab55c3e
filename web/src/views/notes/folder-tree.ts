// The folder hierarchy built from flat `Folder` records.
import type { Folder } from "../../core/records";

/** One folder with its child folders, for drawing the tree. */
export interface FolderNode {
  folder: Folder;
  children: FolderNode[];
}

/**
 * The tree of the loaded folders. A folder whose parent is not loaded (it was
 * deleted) shows at the top level; roots and children are ordered by
 * `sortOrder`, ties keeping the loaded order.
 */
export function buildFolderTree(folders: readonly Folder[]): FolderNode[] {
  const nodes = new Map<string, FolderNode>();
  for (const folder of folders) nodes.set(folder.id, { folder, children: [] });
  const roots: FolderNode[] = [];
  for (const folder of folders) {
    const node = nodes.get(folder.id)!;
    const parent = folder.parentId !== null && folder.parentId !== folder.id ? nodes.get(folder.parentId) : undefined;
    if (parent) parent.children.push(node);
    else roots.push(node);
  }
  const sortLevel = (level: FolderNode[]) => {
    // Array.prototype.sort is stable, so ties keep the loaded order.
    level.sort((a, b) => a.folder.sortOrder - b.folder.sortOrder);
    for (const n of level) sortLevel(n.children);
  };
  sortLevel(roots);
  return roots;
}

/** The ids of every folder below `folderId`, at every depth (not the folder itself). */
export function descendantIds(folders: readonly Folder[], folderId: string): string[] {
  const out: string[] = [];
  const seen = new Set<string>([folderId]);
  const walk = (parentId: string) => {
    for (const f of folders) {
      if (f.parentId === parentId && !seen.has(f.id)) {
        seen.add(f.id);
        out.push(f.id);
        walk(f.id);
      }
    }
  };
  walk(folderId);
  return out;
}

/** True when `folderId` has at least one child folder among `folders`. */
export function hasSubfolders(folders: readonly Folder[], folderId: string): boolean {
  return folders.some((f) => f.parentId === folderId && f.id !== folderId);
}

/**
 * True when `targetId` is `folderId` itself or lies anywhere below it,
 * following the target's chain of parents upwards.
 */
export function isSelfOrBelow(folders: readonly Folder[], targetId: string, folderId: string): boolean {
  const byId = new Map(folders.map((f) => [f.id, f]));
  const seen = new Set<string>();
  let current: string | null = targetId;
  while (current !== null && !seen.has(current)) {
    if (current === folderId) return true;
    seen.add(current);
    current = byId.get(current)?.parentId ?? null;
  }
  return false;
}
