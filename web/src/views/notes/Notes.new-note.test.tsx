import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import { requestNewNote, takeNewNoteRequest } from "../../app/new-note-request";
import { renderOverStore } from "../../test-kit/notes-test-kit";
import Notes from "./Notes";

afterEach(() => {
  cleanup();
  takeNewNoteRequest();
  vi.unstubAllGlobals();
});

const dialog = () => screen.queryByRole("dialog", { name: "New from Template" });

describe("Notes: a new note asked for elsewhere", () => {
  it("opens the dialog when the request came before the list was mounted", async () => {
    const visited: string[] = [];
    requestNewNote((path) => visited.push(path));
    expect(visited).toEqual(["/notes"]);
    await renderOverStore(() => <Notes />);
    await waitFor(() => expect(dialog()).not.toBeNull());
  });

  it("takes a request heard while mounted, so a later visit opens no dialog", async () => {
    const first = await renderOverStore(() => <Notes />);
    requestNewNote(() => {});
    await waitFor(() => expect(dialog()).not.toBeNull());
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    first.unmount();
    await renderOverStore(() => <Notes />);
    await screen.findByText("No notes yet");
    expect(dialog()).toBeNull();
  });
});
