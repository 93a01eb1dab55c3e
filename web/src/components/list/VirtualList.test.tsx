import { render, screen } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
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
});
