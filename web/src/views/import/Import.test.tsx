// The Import view shows what the desktop host said about a picked folder.
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { MemoryRouter, Route } from "@solidjs/router";
import { renderOverMemoryStore } from "../../test-kit/memory-store-render";
import { FOLDER_PICK_EVENT, FOLDER_PICK_READ_EVENT } from "../../host/folder-pick";
import Import from "./Import";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function renderImport() {
  const rendered = await renderOverMemoryStore({
    path: "/import",
    router: (history) => (
      <MemoryRouter history={history}>
        <Route path="/import" component={Import} />
      </MemoryRouter>
    ),
  });
  const input = rendered.container.querySelector<HTMLInputElement>("[data-testid=import-input]")!;
  // The host's chooser stands in for the browser's: a click on the input opens nothing here.
  vi.spyOn(input, "click").mockImplementation(() => {});
  fireEvent.click(screen.getByTestId("import-source-obsidian"));
  fireEvent.click(await screen.findByTestId("import-pick"));
  return { ...rendered, input };
}

function hostSays(detail: object) {
  document.dispatchEvent(new CustomEvent(FOLDER_PICK_EVENT, { detail: JSON.stringify(detail) }));
}

function pickFiles(input: HTMLInputElement, files: File[]) {
  Object.defineProperty(input, "files", { configurable: true, value: files });
  fireEvent.change(input);
}

function vaultFile(path: string, text: string): File {
  const file = new File([text], path.split("/").pop()!, { type: "text/markdown" });
  Object.defineProperty(file, "webkitRelativePath", { value: path });
  return file;
}

describe("Import and the host's folder picks", () => {
  it("shows the reason a folder was refused, and a new pick takes it away", async () => {
    await renderImport();
    const reason = "The folder holds more than 50,000 files; pick a smaller one.";
    hostSays({ refused: reason });
    expect((await screen.findByTestId("import-refused")).textContent).toContain(reason);
    fireEvent.click(screen.getByTestId("import-pick"));
    await waitFor(() => expect(screen.queryByTestId("import-refused")).toBeNull());
  });

  it("counts the files the host could not read beside the imported notes, then releases the copy", async () => {
    const { input } = await renderImport();
    const released = vi.fn();
    document.addEventListener(FOLDER_PICK_READ_EVENT, released);
    hostSays({ skipped: 2 });
    pickFiles(input, [vaultFile("Vault/a.md", "# A\n"), vaultFile("Vault/b.md", "# B\n")]);
    const result = await screen.findByTestId("import-result");
    expect(result.textContent).toContain("2 notes imported");
    expect(screen.getByTestId("import-unread").textContent).toContain("2 files skipped (could not be read)");
    expect(released).toHaveBeenCalledTimes(1);
    document.removeEventListener(FOLDER_PICK_READ_EVENT, released);
  });

  it("says nothing of skipped files when the host skipped none", async () => {
    const { input } = await renderImport();
    hostSays({ skipped: 0 });
    pickFiles(input, [vaultFile("Vault/a.md", "# A\n")]);
    await screen.findByTestId("import-result");
    expect(screen.queryByTestId("import-unread")).toBeNull();
  });
});
