import { describe, expect, it } from "vitest";
import { seededRandom } from "../test-kit/seeded-random";
import { countInSteps, getAllInSteps, requestResult } from "./idb";

interface Item {
  id: string;
  k: number;
}

let dbSeq = 0;

/** A database whose one store holds `keys` under index `k`, many of them equal. */
async function indexOver(keys: number[]): Promise<() => IDBIndex> {
  const open = indexedDB.open(`stepped-${++dbSeq}`, 1);
  open.onupgradeneeded = () => open.result.createObjectStore("items", { keyPath: "id" }).createIndex("k", "k");
  const db = await requestResult(open);
  const tx = db.transaction("items", "readwrite");
  keys.forEach((k, i) => tx.objectStore("items").put({ id: `item-${String(i).padStart(4, "0")}`, k } satisfies Item));
  await new Promise((resolve) => (tx.oncomplete = resolve));
  return () => db.transaction("items").objectStore("items").index("k");
}

describe("stepped counts and reads", () => {
  // Keys from a small domain, so equal keys run across steps; ranges open and closed at either end.
  const shapes = [
    { name: "empty", keys: [] as number[] },
    { name: "one key for all", keys: Array.from({ length: 23 }, () => 4) },
    { name: "distinct", keys: Array.from({ length: 40 }, (_, i) => 40 - i) },
  ];
  const random = seededRandom(7);
  shapes.push({ name: "mixed", keys: Array.from({ length: 120 }, () => Math.floor(random() * 12)) });
  // Infinite keys (unreadable times, positions that are no number), fractions, and one far key.
  shapes.push({ name: "infinite, fractional and far", keys: [-Infinity, -Infinity, Infinity, ...Array.from({ length: 60 }, () => Math.floor(random() * 40) / 4), 1.8e12] });

  for (const { name, keys } of shapes) {
    it(`agree with a whole count and read: ${name}`, async () => {
      const index = await indexOver(keys);
      const pick = seededRandom(keys.length + 1);
      const ranges: (IDBKeyRange | null)[] = [null, IDBKeyRange.upperBound(6, true), IDBKeyRange.lowerBound(4), IDBKeyRange.bound(3, 8, true, false), IDBKeyRange.only(4), IDBKeyRange.only(Infinity), IDBKeyRange.bound(-Infinity, 2.5)];
      for (const range of ranges) {
        const whole = (await requestResult(index().getAll(range))) as Item[];
        for (const step of [1, 2, 3, 5, 8, 50, 1 + Math.floor(pick() * 30)]) {
          expect(await countInSteps(index(), range, step)).toBe(whole.length);
          const read = await getAllInSteps<Item>(index(), range, step);
          expect(read.map((item) => item.id)).toEqual(whole.map((item) => item.id));
        }
      }
    });
  }
});
