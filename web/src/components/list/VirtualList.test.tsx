import { render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import { FIRST_WINDOW_ROWS, VirtualList, firstRowBelow, firstWindowRows } from "./VirtualList";

describe("firstRowBelow", () => {
  // Rows of 10, 20 and 30 px: tops 0, 10, 30; total 60.
  const offsets = [0, 10, 30, 60];
  it.each([
    [0, 0],
    [9.5, 0],
    [10, 1],
    [29, 1],
    [30, 2],
    [59, 2],
    [100, 3],
  ])("at %s px gives row %s", (y, row) => {
    expect(firstRowBelow(offsets, y)).toBe(row);
  });
});

describe("firstWindowRows", () => {
  it.each([
    ["a window of 40 px rows", 40, 800, 21],
    ["rows taller than the window", 900, 800, 2],
    ["rows so short that more than the most would fit", 4, 800, FIRST_WINDOW_ROWS],
    ["a window of no height", 40, 0, 1],
  ])("%s", (_name, estimate, height, rows) => {
    expect(firstWindowRows(estimate, height)).toBe(rows);
  });
});

describe("VirtualList", () => {
  it("draws a first window of rows, not all, and reserves the height of the rest", () => {
    const items = Array.from({ length: 1000 }, (_, i) => ({ id: `n${i}` }));
    render(() => (
      <VirtualList items={items} key={(i) => i.id} estimate={40} data-testid="list">
        {(item) => <p data-testid="row">{item.id}</p>}
      </VirtualList>
    ));
    const rows = screen.getAllByTestId("row");
    // As many as fill the window, before the list has a height of its own.
    expect(rows).toHaveLength(firstWindowRows(40, window.innerHeight));
    expect(rows.length).toBeLessThan(items.length);
    expect(rows[0].textContent).toBe("n0");
    const spacer = screen.getByTestId("list").firstElementChild as HTMLElement;
    expect(spacer.style.height).toBe("40000px");
  });

  describe("scrolled to its end", () => {
    afterEach(() => vi.restoreAllMocks());

    /** A list of `count` rows of `rowHeight` px (estimated at 40) in a 400 px window, laid out as a browser would. */
    function laidOut(count: number, rowHeight: number) {
      vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
        return this.dataset.rowKey === undefined ? 0 : rowHeight;
      });
      const items = Array.from({ length: count }, (_, i) => ({ id: `n${i}` }));
      render(() => (
        <VirtualList items={items} key={(i) => i.id} estimate={40} data-testid="list">
          {(item) => <p>{item.id}</p>}
        </VirtualList>
      ));
      const list = screen.getByTestId("list");
      const spacer = list.firstElementChild as HTMLElement;
      let top = 0;
      Object.defineProperties(list, {
        clientHeight: { get: () => 400 },
        scrollHeight: { get: () => parseFloat(spacer.style.height) },
        // The browser keeps the position within the content and tells of a move a moment later.
        scrollTop: {
          get: () => top,
          set: (v: number) => {
            const next = Math.max(0, Math.min(v, list.scrollHeight - 400));
            if (next === top) return;
            top = next;
            queueMicrotask(() => list.dispatchEvent(new Event("scroll")));
          },
        },
      });
      const settle = async () => {
        for (let i = 0; i < 100; i++) await Promise.resolve();
      };
      const scrollTo = async (y: number) => {
        list.scrollTop = y;
        // Rows drawn there are measured a microtask later, and each move draws more.
        await settle();
      };
      return { list, scrollTo, settle };
    }

    it("stays at its end when the rows drawn there are taller than estimated", async () => {
      const { list, scrollTo, settle } = laidOut(1000, 80);
      // The first rows are measured before a person scrolls.
      await settle();
      await scrollTo(list.scrollHeight);
      expect(list.scrollHeight).toBeGreaterThan(40_000);
      expect(list.scrollTop + list.clientHeight).toBe(list.scrollHeight);
      expect(screen.getByText("n999")).toBeTruthy();
    });

    it("keeps its place when scrolled short of its end", async () => {
      const { list, scrollTo } = laidOut(1000, 80);
      await scrollTo(20_000);
      expect(list.scrollTop).toBe(20_000);
    });
  });
});
