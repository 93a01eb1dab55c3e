// The Export view inside the desktop window: the host confirms each save, so several notes go one
// file at a time, and a file the host could not save is named on the page while the rest still go.
import { describe, expect, it, vi } from "vitest";
import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { MemoryRouter, Route } from "@solidjs/router";
import { renderOverMemoryStore } from "../../test-kit/memory-store-render";
import type { ExportFile } from "./export-files";

vi.mock("../../host/desktop-mode", () => ({ isDesktopMode: true }));
const saved: string[] = [];
vi.mock("./download", () => ({
  BETWEEN_FILES_MS: 0,
  pause: () => Promise.resolve(),
  downloadFile: (file: ExportFile) => {
    if (file.name === "Broken.md") return Promise.reject(new Error("The disk is full"));
    saved.push(file.name);
    return Promise.resolve();
  },
}));

const { default: Export } = await import("./Export");

describe("Export in the desktop window", () => {
  it("saves each note as its own file and names the one the host could not save", async () => {
    await renderOverMemoryStore({
      path: "/export",
      seed: async (p) => {
        for (const title of ["First", "Broken", "Last"]) await p.createNote({ title, content: "x" });
      },
      router: (history) => (
        <MemoryRouter history={history}>
          <Route path="/export" component={Export} />
        </MemoryRouter>
      ),
    });
    await waitFor(() => expect(screen.getByTestId("export-count").textContent).toContain("3 of 3"));
    fireEvent.click(screen.getByTestId("export-button"));
    const alert = await screen.findByTestId("export-failed");
    expect(alert.textContent).toContain("A file was not saved:");
    expect(alert.textContent).toContain("Broken.md: The disk is full");
    await waitFor(() => expect(saved.sort()).toEqual(["First.md", "Last.md"]));
  });
});
