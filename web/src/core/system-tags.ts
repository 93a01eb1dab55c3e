// The system tag "personal": it exists at every start, journal notes and new
// calendar events begin with it.
import type { DataProvider } from "./provider";
import type { Tag } from "./records";

/** A system tag that every start makes sure of. */
export interface SystemTagSpec {
  name: string;
  color: string;
}

/** The system tags: just "personal". */
export const SYSTEM_TAGS: readonly SystemTagSpec[] = Object.freeze([{ name: "personal", color: "#228be6" }]);

/**
 * Makes sure each system tag exists and carries `system`: a user's tag of the
 * same name (any case) is flagged and keeps its name and colour; a missing
 * one is created. Gives the tags taken, in `SYSTEM_TAGS` order.
 */
export async function seedDefaultTags(provider: DataProvider, lock: OriginLock = originLock): Promise<Tag[]> {
  // Two tabs starting together would each find no tag and each create one.
  return lock(SEED_LOCK, () => seedUnlocked(provider));
}

/** Runs `fn` while holding the named lock, for every page of the origin at once. */
export type OriginLock = <T>(name: string, fn: () => Promise<T>) => Promise<T>;

const SEED_LOCK = "quillmoor-system-tags";

/** The engine's Web Locks where there are some; without them (one page only) `fn` simply runs. */
export const originLock: OriginLock = <T>(name: string, fn: () => Promise<T>): Promise<T> => {
  const locks = typeof navigator === "undefined" ? undefined : navigator.locks;
  return locks ? (locks.request(name, fn) as Promise<T>) : fn();
};

async function seedUnlocked(provider: DataProvider): Promise<Tag[]> {
  const tags = await provider.getTags();
  const taken: Tag[] = [];
  for (const spec of SYSTEM_TAGS) {
    const wanted = spec.name.toLowerCase();
    const found = tags.find((t) => typeof t.name === "string" && t.name.toLowerCase() === wanted);
    if (found && found.system === true) taken.push(found);
    else if (found) taken.push(await provider.updateTag(found.id, { system: true }));
    else taken.push(await provider.createTag(spec.name, spec.color, true));
  }
  return taken;
}

/** The system tag "personal" from a list of tags, or undefined. */
export function getPersonalTag(tags: readonly Tag[]): Tag | undefined {
  return tags.find((t) => t.system === true && typeof t.name === "string" && t.name.toLowerCase() === "personal");
}
