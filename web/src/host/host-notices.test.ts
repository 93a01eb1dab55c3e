import { afterEach, describe, expect, it, vi } from "vitest";
import { HOST_NOTICE_EVENT, HOST_NOTICE_QUEUE, listenForHostNotices } from "./host-notices";
import { FOLDER_PICK_EVENT, FOLDER_PICK_READ_EVENT, onFolderPick, parseFolderPick, releasePickedFolder } from "./folder-pick";

// What the host's script does: queue the line, then tell the page.
function hostTells(scope: Record<string, unknown>, target: EventTarget, message: unknown) {
  ((scope[HOST_NOTICE_QUEUE] ??= []) as unknown[]).push(message);
  target.dispatchEvent(new Event(HOST_NOTICE_EVENT));
}

describe("listenForHostNotices", () => {
  it("shows a notice queued before the page listened, then each later one, each once", () => {
    const scope: Record<string, unknown> = {};
    const target = new EventTarget();
    hostTells(scope, target, "The data folder could not be moved to /x (storage: Permission denied).");
    const show = vi.fn();
    const stop = listenForHostNotices(show, scope, target);
    expect(show.mock.calls).toEqual([["The data folder could not be moved to /x (storage: Permission denied)."]]);

    hostTells(scope, target, "a.png is too large (60.0MB). Maximum is 5MB.");
    hostTells(scope, target, 7); // not a line the host sends
    // An event without anything new queued shows nothing twice.
    target.dispatchEvent(new Event(HOST_NOTICE_EVENT));
    expect(show.mock.calls.map(([m]) => m as string)).toEqual([
      "The data folder could not be moved to /x (storage: Permission denied).",
      "a.png is too large (60.0MB). Maximum is 5MB.",
    ]);

    stop();
    hostTells(scope, target, "after");
    expect(show).toHaveBeenCalledTimes(2);
  });
});

describe("folder picks", () => {
  it.each<[string, unknown, ReturnType<typeof parseFolderPick>]>([
    ["files copied, none skipped", '{"skipped":0}', { kind: "copied", skipped: 0 }],
    ["files copied, some skipped", '{"skipped":12}', { kind: "copied", skipped: 12 }],
    [
      "a refusal",
      '{"refused":"The folder holds more than 50,000 files; pick a smaller one."}',
      { kind: "refused", reason: "The folder holds more than 50,000 files; pick a smaller one." },
    ],
    ["a negative count", '{"skipped":-1}', null],
    ["an empty reason", '{"refused":""}', null],
    ["not JSON", "{skipped", null],
    ["no text", { skipped: 1 }, null],
  ])("%s", (_name, detail, outcome) => {
    expect(parseFolderPick(detail)).toEqual(outcome);
  });

  it("hears the host's report and tells the host when the files are read", () => {
    const target = new EventTarget();
    const heard = vi.fn();
    const stop = onFolderPick(heard, target);
    target.dispatchEvent(new CustomEvent(FOLDER_PICK_EVENT, { detail: '{"skipped":3}' }));
    target.dispatchEvent(new CustomEvent(FOLDER_PICK_EVENT, { detail: "junk" }));
    expect(heard.mock.calls).toEqual([[{ kind: "copied", skipped: 3 }]]);
    stop();

    const read = vi.fn();
    target.addEventListener(FOLDER_PICK_READ_EVENT, read);
    releasePickedFolder(target);
    expect(read).toHaveBeenCalledTimes(1);
  });
});

afterEach(() => vi.restoreAllMocks());
