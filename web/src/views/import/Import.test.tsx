// The Import view shows what the desktop host said about a picked folder.
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { MemoryRouter, Route } from "@solidjs/router";
import { renderOverMemoryStore } from "../../test-kit/memory-store-render";
import { clearFolderPickEnd, FOLDER_PICK_EVENT, FOLDER_PICK_READ_EVENT } from "../../host/folder-pick";
import Import from "./Import";

afterEach(() => {
  cleanup();
  // The pick's state lives as long as the page: the next test starts with none.
  hostSays({ copied: 0 });
  clearFolderPickEnd();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function renderImport({ pick = true } = {}) {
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
  if (pick) {
    fireEvent.click(screen.getByTestId("import-source-obsidian"));
    fireEvent.click(await screen.findByTestId("import-pick"));
  }
  return { ...rendered, input };
}

const copied = (over: object = {}) => ({ copied: 1, skipped: 0, links: [], renamed: [], tooDeep: [], ...over });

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
    hostSays(copied({ copied: 2, skipped: 2 }));
    pickFiles(input, [vaultFile("Vault/a.md", "# A\n"), vaultFile("Vault/b.md", "# B\n")]);
    const result = await screen.findByTestId("import-result");
    expect(result.textContent).toContain("2 notes imported");
    expect(screen.getByTestId("import-unread").textContent).toContain("2 files skipped (could not be read)");
    expect(released).toHaveBeenCalledTimes(1);
    document.removeEventListener(FOLDER_PICK_READ_EVENT, released);
  });

  it("says nothing of skipped files when the host skipped none", async () => {
    const { input } = await renderImport();
    hostSays(copied());
    pickFiles(input, [vaultFile("Vault/a.md", "# A\n")]);
    await screen.findByTestId("import-result");
    for (const line of ["import-unread", "import-links", "import-renamed", "import-too-deep"]) expect(screen.queryByTestId(line)).toBeNull();
  });

  it("names the links it did not follow, the names it renamed and the folders nested too deep", async () => {
    const { input } = await renderImport();
    hostSays(
      copied({
        copied: 2,
        links: ["Vault/linked.md"],
        renamed: [{ from: "Vault/caf\\xE9.md", to: "Vault/café.md" }],
        tooDeep: ["Vault/Deep/a/b", "Vault/Other/x/y"],
      }),
    );
    pickFiles(input, [vaultFile("Vault/a.md", "# A\n"), vaultFile("Vault/café.md", "# Café\n")]);
    expect((await screen.findByTestId("import-result")).textContent).toContain("2 notes imported");
    expect(screen.getByTestId("import-links").textContent).toBe("⏭ 1 link not followed· Vault/linked.md");
    expect(screen.getByTestId("import-renamed").textContent).toBe("✎ 1 name could not be read and was renamed· Vault/caf\\xE9.md → Vault/café.md");
    expect(screen.getByTestId("import-too-deep").textContent).toBe(
      "⏭ 2 folders skipped (nested too deep)· Vault/Deep/a/b· Vault/Other/x/y",
    );
    // Counted apart from the files the parser could not take.
    expect(screen.getByTestId("import-result").textContent).not.toContain("unsupported format");
  });

  it.each([
    ["an empty folder", copied({ copied: 0 }), "Nothing to import: the folder holds no files."],
    [
      "a folder of links only",
      copied({ copied: 0, links: ["Vault/a.md", "Vault/b.md"] }),
      "Nothing to import: the folder holds only 2 symbolic links, which are not followed.",
    ],
  ])("says in one line that %s held nothing to import", async (_name, detail, line) => {
    await renderImport();
    hostSays(detail);
    expect((await screen.findByTestId("import-nothing")).textContent).toBe(line);
    expect(screen.queryByTestId("import-result")).toBeNull();
  });

  it("shows a copy's progress on the disabled button, also when the view is shown again, then its result", async () => {
    const { input } = await renderImport();
    hostSays({ copying: 0 });
    const button = () => screen.getByTestId<HTMLButtonElement>("import-pick");
    await waitFor(() => expect(button().textContent).toBe("Copying the folder… 0 files"));
    expect(button().disabled).toBe(true);
    fireEvent.click(button());
    expect(input.click).toHaveBeenCalledTimes(1); // the first press only

    cleanup(); // the user leaves the Import view during the copy
    hostSays({ copying: 1200 });
    await renderImport({ pick: false });
    await waitFor(() => expect(button().textContent).toBe("Copying the folder… 1200 files"));
    expect(button().disabled).toBe(true);
    expect(screen.getByTestId("import-source-obsidian").getAttribute("aria-pressed")).toBe("true");
    hostSays({ busy: "A folder is already being copied; its notes come in once the copy is done." });
    expect((await screen.findByTestId("import-busy")).textContent).toContain("already being copied");

    // The files reach the input of the view that was left; this one imports them.
    hostSays(copied({ copied: 1 }));
    pickFiles(input, [vaultFile("Vault/a.md", "# A\n")]);
    expect((await screen.findByTestId("import-result")).textContent).toContain("1 notes imported");
  });
});
