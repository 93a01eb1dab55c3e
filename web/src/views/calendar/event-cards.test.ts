import { describe, expect, it } from "vitest";
import { seededRandom } from "../../test-kit/seeded-random";
import { at, eventAt } from "./calendar-fixtures";
import { createEventCards } from "./event-cards";

/** Days of entries as the summary gets them: series come and go, some twice a day, and are now and then renamed or recoloured. */
function randomDays(seed: number, count: number) {
  const random = seededRandom(seed);
  const pick = <T,>(list: readonly T[]) => list[Math.floor(random() * list.length)];
  const series = Array.from({ length: 8 }, (_, i) => ({ id: `s${i}`, title: `Series ${i}`, color: pick([null, "#40c057", "var(--qm-accent-primary)"]) }));
  const days = [];
  for (let day = 0; day < count; day++) {
    const edited = pick(series);
    if (random() < 0.3) Object.assign(edited, { title: `${edited.id} ${day}`, color: pick([null, "#fa5252"]) });
    // Now and then the stored order changes (a series deleted and made again): kept elements move.
    if (random() < 0.2) {
      for (let i = series.length - 1; i > 0; i--) {
        const j = Math.floor(random() * (i + 1));
        [series[i], series[j]] = [series[j], series[i]];
      }
    }
    const entries = [];
    for (const s of series) {
      const times = random() < 0.2 ? 2 : random() < 0.6 ? 1 : 0;
      for (let t = 0; t < times; t++) {
        const start = at(2026, 2, 1 + day, 8 + Math.floor(random() * 10), pick([0, 30]));
        entries.push(eventAt(`${s.id}_occ_${day * 2 + t}`, start, new Date(start.getTime() + pick([15, 60, 90]) * 60_000), { title: s.title, color: s.color }));
      }
    }
    // Now and then a single event between the series.
    if (random() < 0.5) entries.splice(Math.floor(random() * (entries.length + 1)), 0, eventAt(`single${day}`, at(2026, 2, 1 + day, 12), at(2026, 2, 1 + day, 13)));
    days.push(entries);
  }
  return days;
}

describe("the day summary's event cards", () => {
  it.each([1, 2, 3])("a list kept from day to day draws what a fresh list draws of each day (seed %i)", (seed) => {
    const kept = document.createElement("div");
    const keptCards = createEventCards(kept);
    for (const entries of randomDays(seed, 30)) {
      keptCards.update(entries);
      const fresh = document.createElement("div");
      createEventCards(fresh).update(entries);
      expect(kept.innerHTML).toBe(fresh.innerHTML);
      // A click anywhere on a card names that card's entry.
      expect([...kept.children].map((card) => keptCards.entryOf(card.lastChild)?.id)).toEqual(entries.map((e) => e.id));
    }
  });
});
