// On demand: `npx vitest bench --run src/views/notes`. The list computes one
// excerpt per row while drawing, so a long list pays this per note.
import { bench, describe } from "vitest";
import { markdownExcerpt } from "./excerpt";

const paragraph =
  "## Section\n\nSome **bold** and _light_ words with `code`, a [link](https://example.org/page) and ~~old~~ text.\n" +
  "- [ ] a task item\n- a bullet\n1. a step\n> a quote\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```js\nconst x = 1;\n```\n";
// About 300 words, like a typical note.
const note = paragraph.repeat(12);
const notes = Array.from({ length: 1000 }, (_, i) => `# Note ${i}\n\n${note}`);

describe("markdownExcerpt", () => {
  bench("one 300-word note", () => {
    markdownExcerpt(note);
  });
  bench("a list of 1,000 notes", () => {
    for (const n of notes) markdownExcerpt(n);
  });
});
