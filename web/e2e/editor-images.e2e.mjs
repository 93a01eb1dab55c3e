// Images in the note editor in Chromium: pasted and dropped files stored in
// the text (scaled, or refused when too large), and previews resized by drag.
import { test, assert, assertEqual } from "./harness.mjs";
import { freshContext, openNote, storedContent, waitForStored } from "./note-page.mjs";

/** A PNG data address of a plain picture of the given size, drawn in the page. */
const pngUrl = (page, w, h) =>
  page.evaluate(([w, h]) => {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    const g = c.getContext("2d");
    g.fillStyle = "#3a7";
    g.fillRect(0, 0, w, h);
    return c.toDataURL("image/png");
  }, [w, h]);

/** Sends the editor a paste (or a drop at its first line) carrying one file made in the page. */
function sendFile(page, kind, spec) {
  return page.evaluate(async ([kind, spec]) => {
    let file;
    if (spec.bytes) {
      file = new File([new Uint8Array(spec.bytes)], spec.name, { type: "image/png" });
    } else {
      const c = document.createElement("canvas");
      c.width = spec.w;
      c.height = spec.h;
      c.getContext("2d").fillRect(0, 0, spec.w, spec.h);
      const blob = await new Promise((r) => c.toBlob(r, "image/png"));
      file = new File([blob], spec.name, { type: "image/png" });
    }
    const dt = new DataTransfer();
    dt.items.add(file);
    const content = document.querySelector(".cm-content");
    if (kind === "paste") {
      content.dispatchEvent(new ClipboardEvent("paste", { clipboardData: dt, bubbles: true, cancelable: true }));
    } else {
      const box = content.querySelector(".cm-line").getBoundingClientRect();
      const at = { clientX: box.left + 1, clientY: box.top + 5 };
      content.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true, ...at }));
    }
  }, [kind, spec]);
}

/** The pixel size and type of a stored data address, decoded in the page. */
const decoded = (page, url) =>
  page.evaluate(
    (u) =>
      new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve({ w: img.naturalWidth, h: img.naturalHeight, type: u.slice(5, u.indexOf(";")) });
        img.onerror = () => resolve(null);
        img.src = u;
      }),
    url,
  );

test("a pasted 3000 × 2000 PNG is stored as 1200 × 800; a dropped one lands where it is dropped", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page, id } = await openNote(ctx, "Paste", "first line");
  await page.locator(".cm-line").first().click();
  await page.keyboard.press("End");
  await sendFile(page, "paste", { w: 3000, h: 2000, name: "wide_shot.png" });
  const text = await waitForStored(page, id, (t) => t.includes("](data:image/"));
  const m = /^first line!\[wide shot\]\((data:image\/png;base64,[^)]+)\)$/.exec(text);
  assert(m, `stored as an inline image: ${text.slice(0, 80)}`);
  assertEqual(await decoded(page, m[1]), { w: 1200, h: 800, type: "image/png" }, "stored picture");

  await sendFile(page, "drop", { w: 20, h: 10, name: "dot.png" });
  const dropped = await waitForStored(page, id, (t) => t.includes("![dot]("));
  assert(/^!\[dot\]\(data:image\/png;base64,[^)]+\)first line/.test(dropped), `dropped at the line's start: ${dropped.slice(0, 60)}`);
});

test("a 6,291,456-byte file leaves a comment with the reason", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page, id } = await openNote(ctx, "Big", "x");
  await page.locator(".cm-line").first().click();
  await page.keyboard.press("End");
  await sendFile(page, "paste", { bytes: 6_291_456, name: "huge.png" });
  assertEqual(
    await waitForStored(page, id, (t) => t.includes("<!--")),
    "x<!-- Image too large (6.0MB). Maximum is 5MB. -->",
    "stored text",
  );
});

/** Selects the n-th preview and drags its handle `dx` pixels sideways. */
async function dragHandle(page, n, dx) {
  const preview = page.locator(".cm-image-preview").nth(n);
  if (!(await preview.evaluate((el) => el.classList.contains("cm-image-selected")))) await preview.click();
  const handle = preview.locator(".cm-image-resize-handle");
  const box = await handle.boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y);
  await page.mouse.move(x + dx, y);
  await page.mouse.up();
}

test("a preview is drawn at its =W width and resized by its handle, within 100 and 1200 px", async ({ newContext }) => {
  const ctx = await freshContext(newContext, { width: 1400, height: 900 });
  const { page, id } = await openNote(ctx, "Resize", "Intro");
  const url = await pngUrl(page, 800, 400);
  const note = page;
  await note.evaluate(([noteId, u]) => window.__qm_store.updateNote(noteId, { content: `Intro\n![pic](${u} =300)` }), [id, url]);
  await note.reload();
  await note.waitForSelector(".cm-image-preview-img");
  const width = () => note.locator(".cm-image-preview-img").evaluate((img) => Math.round(img.getBoundingClientRect().width));
  assertEqual(await width(), 300, "drawn width");
  const suffix = async () => /=(\d+)\)$/.exec(await storedContent(note, id))?.[1];

  await dragHandle(note, 0, 120);
  await waitForStored(note, id, (t) => t.endsWith(" =420)"));
  await note.waitForFunction(() => Math.round(document.querySelector(".cm-image-preview-img").getBoundingClientRect().width) === 420);
  await dragHandle(note, 0, -1000);
  await waitForStored(note, id, (t) => t.endsWith(" =100)"));
  await dragHandle(note, 0, 3000);
  await waitForStored(note, id, (t) => t.endsWith(" =1200)"));
  assertEqual(await suffix(), "1200", "largest width");
  assert((await storedContent(note, id)).startsWith(`Intro\n![pic](${url} =1200)`), "the line keeps its address");
});

test("of two copies of an image, resizing the second changes only the second line", async ({ newContext }) => {
  const ctx = await freshContext(newContext, { width: 1400, height: 900 });
  const { page, id } = await openNote(ctx, "Copies", "x");
  const url = await pngUrl(page, 200, 100);
  await page.evaluate(([noteId, u]) => window.__qm_store.updateNote(noteId, { content: `![a](${u})\n\n![a](${u})` }), [id, url]);
  await page.reload();
  await page.waitForFunction(() => document.querySelectorAll(".cm-image-preview-img").length === 2);
  await page.waitForFunction(() => Array.from(document.querySelectorAll(".cm-image-preview-img")).every((i) => i.complete && i.naturalWidth > 0));
  await dragHandle(page, 1, 50);
  const text = await waitForStored(page, id, (t) => t.includes(" ="));
  assertEqual(text, `![a](${url})\n\n![a](${url} =250)`, "stored text");
});

test("Backspace below an image selects it, the next removes it whole, and undo brings it back", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page, id } = await openNote(ctx, "Delete", "Intro");
  const url = await pngUrl(page, 400, 200);
  const text = `Intro\n![pic](${url} =300)\nbelow`;
  await page.evaluate(([noteId, t]) => window.__qm_store.updateNote(noteId, { content: t }), [id, text]);
  await page.reload();
  await page.waitForSelector(".cm-image-preview-img");
  await page.getByText("below").click();
  await page.keyboard.press("Home");
  await page.keyboard.press("Backspace");
  await page.waitForSelector(".cm-image-selected");
  assertEqual(await page.locator(".cm-image-preview").count(), 1, "previews after the first Backspace (a merge would break the image line)");
  await page.waitForTimeout(800);
  assertEqual(await storedContent(page, id), text, "stored text after the first Backspace");
  await page.keyboard.press("Backspace");
  await waitForStored(page, id, (t) => t === "Intro\nbelow");
  assertEqual(await page.locator(".cm-image-preview").count(), 0, "previews after the image's removal");
  await page.keyboard.press("Control+z");
  await waitForStored(page, id, (t) => t === text);
  await page.waitForSelector(".cm-image-preview-img");
});
