import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FOLDER_PICK_EVENT, FOLDER_PICK_READ_EVENT, parseFolderPick, type FolderPickStatus } from "./folder-pick";

const folder = (over: Partial<Record<string, unknown>> = {}) => ({ copied: 3, skipped: 0, links: [], renamed: [], tooDeep: [], ...over });

describe("parseFolderPick", () => {
  it.each<[string, unknown, ReturnType<typeof parseFolderPick>]>([
    ["copying", '{"copying":120}', { kind: "copying", files: 120 }],
    ["a pick already running", '{"busy":"A folder is already being copied."}', { kind: "busy", reason: "A folder is already being copied." }],
    [
      "a refusal",
      '{"refused":"The folder holds more than 50,000 files; pick a smaller one."}',
      { kind: "refused", reason: "The folder holds more than 50,000 files; pick a smaller one." },
    ],
    [
      "copied, with what was left out",
      JSON.stringify({
        copied: 2,
        skipped: 1,
        links: ["Vault/linked.md"],
        renamed: [{ from: "Vault/caf\\xE9.md", to: "Vault/café.md" }, { from: 3 }],
        tooDeep: ["Vault/a/b", 7],
      }),
      {
        kind: "copied",
        folder: { copied: 2, skipped: 1, links: ["Vault/linked.md"], renamed: [{ from: "Vault/caf\\xE9.md", to: "Vault/café.md" }], tooDeep: ["Vault/a/b"] },
      },
    ],
    ["copied, nothing listed", '{"copied":0}', { kind: "copied", folder: folder({ copied: 0 }) }],
    ["a negative count", '{"copied":-1}', null],
    ["an empty reason", '{"refused":""}', null],
    ["not JSON", "{copied", null],
    ["no text", { copied: 1 }, null],
  ])("%s", (_name, detail, outcome) => {
    expect(parseFolderPick(detail)).toEqual(outcome);
  });
});

describe("watchFolderPicks", () => {
  // The state lives as long as the page: each test gets a page of its own.
  let pick: typeof import("./folder-pick");
  let target: EventTarget;
  const host = (detail: object) => target.dispatchEvent(new CustomEvent(FOLDER_PICK_EVENT, { detail: JSON.stringify(detail) }));
  beforeEach(async () => {
    vi.resetModules();
    pick = await import("./folder-pick");
    target = new EventTarget();
  });
  afterEach(() => vi.restoreAllMocks());

  it("keeps a copy's progress for a view shown later, then how the pick ended", () => {
    const first: FolderPickStatus[] = [];
    const stop = pick.watchFolderPicks((s) => first.push(s), target);
    host({ copying: 0 });
    stop(); // the Import view is left during the copy
    host({ copying: 500 });
    host({ busy: "A folder is already being copied." });
    expect(first).toEqual([{ copying: 0, busy: null, ended: null }]);

    // Shown again: it finds the copy running, and hears its end.
    expect(pick.folderPickStatus()).toEqual({ copying: 500, busy: "A folder is already being copied.", ended: null });
    const second: FolderPickStatus[] = [];
    pick.watchFolderPicks((s) => second.push(s), target);
    host({ copied: 3, skipped: 0, links: [], renamed: [], tooDeep: [] });
    host({ copied: "junk" });
    expect(second).toEqual([{ copying: null, busy: null, ended: { kind: "copied", folder: folder() } }]);

    pick.clearFolderPickEnd();
    expect(pick.folderPickStatus()).toEqual({ copying: null, busy: null, ended: null });
  });

  it("ends the copy on a refusal", () => {
    pick.watchFolderPicks(() => {}, target);
    host({ copying: 10 });
    host({ refused: "The folder could not be read: Permission denied." });
    expect(pick.folderPickStatus()).toEqual({
      copying: null,
      busy: null,
      ended: { kind: "refused", reason: "The folder could not be read: Permission denied." },
    });
  });

  it("tells the host when the files are read", () => {
    const read = vi.fn();
    target.addEventListener(FOLDER_PICK_READ_EVENT, read);
    pick.releasePickedFolder(target);
    expect(read).toHaveBeenCalledTimes(1);
  });
});
