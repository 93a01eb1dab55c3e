import { fireEvent, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import { failureNotices, NOTICE_LIFETIME_MS, reportFailure } from "../core/report-failure";
import { FailureNotices } from "./FailureNotices";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("reportFailure", () => {
  it("logs with the prefix, shows the user's failed action until dismissed, and keeps background failures to the log", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { unmount } = render(() => <FailureNotices />);
    const error = new Error("disk full");
    reportFailure("Saving the note", error);
    reportFailure("Loading the tags", error, { notice: false });
    expect(warn.mock.calls).toEqual([
      ["[quillmoor] Saving the note failed:", error],
      ["[quillmoor] Loading the tags failed:", error],
    ]);
    expect(screen.getAllByRole("alert").map((n) => n.textContent)).toEqual(["Saving the note failed."]);
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.queryAllByRole("alert")).toEqual([]);
    unmount();
  });

  it("takes a notice away by itself after its time", () => {
    vi.useFakeTimers();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    reportFailure("Moving the folder", new Error("x"));
    expect(failureNotices().map((n) => n.message)).toContain("Moving the folder failed.");
    vi.advanceTimersByTime(NOTICE_LIFETIME_MS);
    expect(failureNotices().map((n) => n.message)).not.toContain("Moving the folder failed.");
  });
});
