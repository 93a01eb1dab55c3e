import { render, screen } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { FIRST_WINDOW_ROWS, VirtualList, firstRowBelow } from "./VirtualList";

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

describe("VirtualList", () => {
  it("draws a first window of rows, not all, and reserves the height of the rest", () => {
    const items = Array.from({ length: 1000 }, (_, i) => ({ id: `n${i}` }));
    render(() => (
      <VirtualList items={items} key={(i) => i.id} estimate={40} data-testid="list">
        {(item) => <p data-testid="row">{item.id}</p>}
      </VirtualList>
    ));
    const rows = screen.getAllByTestId("row");
    expect(rows).toHaveLength(FIRST_WINDOW_ROWS);
    expect(rows[0].textContent).toBe("n0");
    const spacer = screen.getByTestId("list").firstElementChild as HTMLElement;
    expect(spacer.style.height).toBe("40000px");
  });
});
