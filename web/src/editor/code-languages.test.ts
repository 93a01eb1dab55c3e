import { Language, LanguageDescription, ParseContext, syntaxTree } from "@codemirror/language";
import { markdown } from "@codemirror/lang-markdown";
import { languages } from "@codemirror/language-data";
import { EditorState } from "@codemirror/state";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { CODE_PARSE_MARGIN, nearViewport, skipOnce } from "./code-languages";
import { createEditor } from "./create-editor";
import { parseFully } from "./test-support";
import { inCode } from "./typography";

const FENCE = "```js\nconst answer = 42;\n```\n";
const FILLER = "Plain words on a line of their own.\n\n".repeat(400);
// One fence at the top, one far below the first screen, one past it again.
const DOC = `${FENCE}\n${FILLER}${FENCE}\n${FILLER}${FENCE}`;
const fenceStarts = [...DOC.matchAll(/```js/g)].map((m) => m.index);

/** The name of the innermost node at the first `answer` from `from` on. */
function nodeAtAnswer(state: EditorState, from: number): string {
  return syntaxTree(state).resolveInner(state.doc.toString().indexOf("answer", from), 1).name;
}

beforeAll(async () => {
  // Loaded before the tests so that a fence in view is parsed at once.
  await LanguageDescription.matchLanguageName(languages, "js")!.load();
});

describe("fenced code grammars", () => {
  it.each([
    ["inside", 100, 200, true],
    ["just before, within the margin", 1000 + CODE_PARSE_MARGIN, 5000, true],
    ["just after, within the margin", 0, 10, true],
    ["before, beyond the margin", 1001 + CODE_PARSE_MARGIN + 10, 9000, false],
    ["after, beyond the margin", 0, 1000 - CODE_PARSE_MARGIN - 1, false],
  ])("a fence at 1000–1010 %s the viewport is near it: %s", (_, vpFrom, vpTo, near) => {
    expect(nearViewport({ from: vpFrom, to: vpTo }, 1000, 1010)).toBe(near);
  });

  it("parses the fences near the view with their grammar and leaves the far ones until they come near", async () => {
    expect(DOC.length).toBeGreaterThan(fenceStarts[1] + 2 * CODE_PARSE_MARGIN);
    const parent = document.createElement("div");
    document.body.appendChild(parent);
    const view = createEditor({ parent, content: DOC });
    // The editor's own parser works through the note in the background, as it does for a reader.
    await vi.waitFor(() => expect(syntaxTree(view.state).length).toBe(DOC.length), { timeout: 20_000, interval: 50 });
    expect(nodeAtAnswer(view.state, fenceStarts[0])).toBe("VariableDefinition");
    expect(nodeAtAnswer(view.state, fenceStarts[1])).not.toBe("VariableDefinition");
    expect(nodeAtAnswer(view.state, fenceStarts[2])).not.toBe("VariableDefinition");
    // Still a fenced block to the commands that ask, such as smart typography.
    expect(inCode(view.state, fenceStarts[1] + FENCE.indexOf("answer"))).toBe(true);

    // jsdom has no layout; scrolling a range into view asks for its rectangles.
    Object.assign(Range.prototype, { getClientRects: () => [], getBoundingClientRect: () => new DOMRect() });
    view.dispatch({ selection: { anchor: fenceStarts[1] }, scrollIntoView: true });
    await vi.waitFor(() => expect(nodeAtAnswer(view.state, fenceStarts[1])).toBe("VariableDefinition"), { timeout: 20_000, interval: 50 });
    expect(nodeAtAnswer(view.state, fenceStarts[0])).toBe("VariableDefinition");
    expect(nodeAtAnswer(view.state, fenceStarts[2])).not.toBe("VariableDefinition");
    view.destroy();
    parent.remove();
  });

  it("finds a fence's grammar by its info word, as the stock lookup does", () => {
    const text = "```javascript\nconst answer = 42;\n```\n\n```nosuchlanguage\nconst answer = 1;\n```";
    const parent = document.createElement("div");
    document.body.appendChild(parent);
    const view = createEditor({ parent, content: text });
    parseFully(view.state);
    view.dispatch({}); // hands the finished tree to the state
    expect(nodeAtAnswer(view.state, 0)).toBe("VariableDefinition");
    expect(nodeAtAnswer(view.state, text.indexOf("nosuch"))).toBe("CodeText");
    view.destroy();
    parent.remove();
  });

  it("asks once for each far fence to be parsed again in view, and again once it was in view", () => {
    // The editor's own parse context and its list of requests are not public; they are what this guards.
    type Requests = { skipped: { from: number; to: number }[]; updateViewport(v: { from: number; to: number }): boolean };
    const field = (Language as unknown as { state: Parameters<EditorState["field"]>[0] }).state;
    const contextOf = (s: EditorState) => (s.field(field) as { context: ParseContext }).context;
    const requests = (s: EditorState) => (contextOf(s) as unknown as Requests).skipped.map((r) => [r.from, r.to]);
    let state = EditorState.create({ doc: "x".repeat(20_000), extensions: markdown() });
    skipOnce(contextOf(state), 9000, 9100);
    skipOnce(contextOf(state), 9000, 9100);
    skipOnce(contextOf(state), 12_000, 12_100);
    expect(requests(state)).toEqual([[9000, 9100], [12_000, 12_100]]);
    // A change copies the list, moved with the text.
    state = state.update({ changes: { from: 0, insert: "ab" } }).state;
    skipOnce(contextOf(state), 9002, 9102);
    expect(requests(state)).toEqual([[9002, 9102], [12_002, 12_102]]);
    // In view, the request is used up; out of view again, the fence is asked for anew.
    (contextOf(state) as unknown as Requests).updateViewport({ from: 8000, to: 10_000 });
    expect(requests(state)).toEqual([[12_002, 12_102]]);
    skipOnce(contextOf(state), 9002, 9102);
    skipOnce(contextOf(state), 12_002, 12_102);
    expect(requests(state)).toEqual([[12_002, 12_102], [9002, 9102]]);
  });
});
