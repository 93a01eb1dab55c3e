// Tags form a tree through their names alone: "work/meetings" sits under
// "work" whether or not a tag named "work" exists. Built anew from the tag
// list, with note, task and event counts rolled up from children to parents.
import type { Tag } from "../../core/records";

/** One level of the tag tree. */
export interface TagNode {
  /** The last segment of the path. */
  name: string;
  /** The segments from the root to here, joined with "/". */
  fullPath: string;
  /** The tag whose cleaned path this is, or null for a level no tag names itself. */
  tag: Tag | null;
  /** Sorted by `name`. */
  children: TagNode[];
  noteCount: number;
  taskCount: number;
  eventCount: number;
}

/** Counts of records per tag id. */
export type TagCounts = ReadonlyMap<string, number>;

/** The segments of a tag name: split at "/", empty segments dropped. */
export function splitTagPath(name: string): string[] {
  return name.split("/").filter((segment) => segment !== "");
}

const byName = (a: TagNode, b: TagNode) => a.name.localeCompare(b.name);

function sortTree(nodes: TagNode[]): TagNode[] {
  nodes.sort(byName);
  for (const node of nodes) sortTree(node.children);
  return nodes;
}

/** The sorted root nodes of the tree the tag names make; a later tag with the same cleaned path replaces an earlier one. */
export function buildTagTree(tags: readonly Tag[]): TagNode[] {
  const nodes = new Map<string, TagNode>();
  for (const tag of tags) {
    const segments = splitTagPath(tag.name);
    segments.forEach((segment, i) => {
      const fullPath = segments.slice(0, i + 1).join("/");
      let node = nodes.get(fullPath);
      if (!node) {
        node = { name: segment, fullPath, tag: null, children: [], noteCount: 0, taskCount: 0, eventCount: 0 };
        nodes.set(fullPath, node);
        if (i > 0) nodes.get(segments.slice(0, i).join("/"))!.children.push(node);
      }
      if (i === segments.length - 1) node.tag = tag;
    });
  }
  return sortTree([...nodes.values()].filter((n) => !n.fullPath.includes("/")));
}

/** The ids of the tags named `path` or anything below it. */
export function tagAndDescendantIds(path: string, tags: readonly Tag[]): string[] {
  return tags.filter((t) => t.name === path || t.name.startsWith(path + "/")).map((t) => t.id);
}

/** Counts, per tag id, the records that carry it (ids of missing tags included). */
export function countTagIds(records: readonly { tagIds: readonly string[] }[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const record of records) for (const id of record.tagIds) counts.set(id, (counts.get(id) ?? 0) + 1);
  return counts;
}

/**
 * Fills every node's counts, depth first: its own tag's counts plus its
 * children's sums. A record with two tags of one branch counts twice above them.
 */
export function rollUpTagCounts(roots: TagNode[], notes: TagCounts, tasks: TagCounts, events?: TagCounts): void {
  const own = (counts: TagCounts | undefined, node: TagNode) => (node.tag ? (counts?.get(node.tag.id) ?? 0) : 0);
  const visit = (node: TagNode) => {
    node.noteCount = own(notes, node);
    node.taskCount = own(tasks, node);
    node.eventCount = own(events, node);
    for (const child of node.children) {
      visit(child);
      node.noteCount += child.noteCount;
      node.taskCount += child.taskCount;
      node.eventCount += child.eventCount;
    }
  };
  roots.forEach(visit);
}

/** What a row's badge shows: every record counted below it (0 shows no badge). */
export function badgeCount(node: TagNode): number {
  return node.noteCount + node.taskCount + node.eventCount;
}

/** The tag path an address parameter names: its URI encoding undone once; a stray "%" is read as text. */
export function tagPathFromParam(param: string): string {
  try {
    return decodeURIComponent(param);
  } catch (error) {
    if (error instanceof URIError) return param;
    throw error;
  }
}

/** The address of a tag path's page. */
export function tagPageHref(path: string): string {
  return `/tags/${encodeURIComponent(path)}`;
}
