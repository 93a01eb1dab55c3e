import { describe, expect, it } from "vitest";
import { seededRandom } from "../../test-kit/seeded-random";
import { createBlockLayer, type BlockDesign } from "./block-layer";
import type { PlacedBlock } from "./block-layout";
import { at, eventAt } from "./calendar-fixtures";

// As the week and the day draw them: equal columns with one line, or fixed sides with two, one with an icon.
const DESIGNS: [string, BlockDesign][] = [
  [
    "columns",
    {
      testId: "block",
      class: "px-1",
      titleClass: "",
      place: { columns: 7, inset: 3, endInset: 2 },
      details: [{ class: "time", shows: (look) => look.rawHeight > 24, text: (look) => look.start }],
    },
  ],
  [
    "sides",
    {
      testId: "block",
      class: "px-2",
      titleClass: "text-[11px]",
      place: { left: "60px", right: "8px" },
      details: [
        { class: "time", shows: (look) => look.rawHeight > 28, text: (look) => `${look.start} – ${look.end}` },
        {
          class: "place",
          shows: (look) => look.rawHeight > 48 && !!look.location,
          text: (look) => look.location ?? "",
          icon: () => document.createElementNS("http://www.w3.org/2000/svg", "svg"),
        },
      ],
    },
  ],
];

const COLORS = [null, "#40c057", "#fa5252", "var(--qm-accent-primary)"];
const TIMES = ["8:00 AM", "9:30 AM", "11:00 PM"];

/** Pages of blocks as a grid gets them: series keep their keys while their occurrences, days, places and looks change. */
function randomPages(seed: number, count: number): { blocks: PlacedBlock[]; editingId: string | undefined }[] {
  const random = seededRandom(seed);
  const pick = <T,>(list: readonly T[]) => list[Math.floor(random() * list.length)];
  const series = Array.from({ length: 6 }, (_, i) => ({ id: `s${i}`, title: `Series ${i}`, color: pick(COLORS), location: random() < 0.5 ? "Room 1" : null }));
  const pages = [];
  for (let page = 0; page < count; page++) {
    // Now and then a series is edited: its colour, title or place changes under kept keys.
    const edited = pick(series);
    if (random() < 0.4) Object.assign(edited, { color: pick(COLORS), title: `${edited.id} ${page}`, location: random() < 0.5 ? null : "Dock 4" });
    // Now and then the stored order changes (a series deleted and made again): kept elements move.
    if (random() < 0.2) {
      for (let i = series.length - 1; i > 0; i--) {
        const j = Math.floor(random() * (i + 1));
        [series[i], series[j]] = [series[j], series[i]];
      }
    }
    const blocks: PlacedBlock[] = [];
    for (const s of series) {
      const n = Math.floor(random() * 4);
      for (let i = 0; i < n; i++) {
        const column = Math.floor(random() * 7);
        const rawHeight = pick([14, 26, 30, 56, 84]);
        const top = pick([0, 448, 504, 1288]);
        const look = { top, height: Math.max(rawHeight, 20), rawHeight, title: s.title, color: s.color, location: s.location, start: pick(TIMES), end: pick(TIMES) };
        const entry = eventAt(`${s.id}_occ_${page * 10 + i}`, at(2026, 2, 9 + column, 8), at(2026, 2, 9 + column, 9), { title: s.title, color: s.color, location: s.location });
        blocks.push({ key: `${s.id}#${i}`, entry, column, dayKey: `2026-02-${String(9 + column).padStart(2, "0")}`, look });
      }
    }
    const editingId = random() < 0.5 && blocks.length > 0 ? pick(blocks).entry.id : undefined;
    pages.push({ blocks, editingId });
  }
  return pages;
}

describe("the block layer", () => {
  it.each(DESIGNS.flatMap(([name, design]) => [1, 2, 3].map((seed) => ({ name, design, seed }))))(
    "$name: a layer kept from page to page draws what a fresh layer draws of each page (seed $seed)",
    ({ design, seed }) => {
      const kept = document.createElement("div");
      const keptLayer = createBlockLayer(kept, design);
      for (const { blocks, editingId } of randomPages(seed, 30)) {
        keptLayer.update(blocks, editingId);
        const fresh = document.createElement("div");
        createBlockLayer(fresh, design).update(blocks, editingId);
        expect(kept.innerHTML).toBe(fresh.innerHTML);
        // Each element answers for the block it now draws.
        expect([...kept.children].map((el) => keptLayer.blockOf(el.firstChild)?.key)).toEqual(blocks.map((b) => b.key));
      }
    },
  );

  it("keeps the element of a key from page to page", () => {
    const [name, design] = DESIGNS[0];
    const layer = document.createElement("div");
    const drawn = createBlockLayer(layer, design);
    const [first, second] = randomPages(5, 2);
    drawn.update(first.blocks, undefined);
    const byKey = new Map(first.blocks.map((b, i) => [b.key, layer.children[i]]));
    drawn.update(second.blocks, undefined);
    const kept = second.blocks.filter((b) => byKey.has(b.key));
    expect(kept.length, name).toBeGreaterThan(0);
    for (const b of kept) expect(layer.children[second.blocks.indexOf(b)]).toBe(byKey.get(b.key));
  });
});
