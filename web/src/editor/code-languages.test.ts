import { LanguageDescription, syntaxTree } from "@codemirror/language";
import { languages } from "@codemirror/language-data";
import { EditorState } from "@codemirror/state";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { CODE_PARSE_MARGIN, nearViewport } from "./code-languages";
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
});
