// The command palette in Chromium against the built page: opening and closing
// with Ctrl+K, the recent notes and the search, New Note from another view,
// Ctrl+K inside the editor, and the overlay above everything beneath it.
import { test, assert, assertEqual, coveredBy, openPage } from "./harness.mjs";

async function open(newContext, path) {
  const page = await openPage(newContext, path);
  await page.waitForSelector('[data-testid="sidebar"]');
  return page;
}

const labels = (page) => page.getByTestId("palette-label").allTextContents();
const searchBox = (page) => page.getByPlaceholder("Type a command or search notes...");
const COMMANDS = ["New Note", "Go to Notes", "Go to Tasks", "Import Notes", "Settings", "Toggle Sidebar"];

test("Ctrl+K toggles the palette; two letters find Settings and a note by its title only", async ({ newContext }) => {
  const page = await open(newContext, "/tasks?devapi");
  await page.evaluate(async () => {
    await window.__qm_store.createNote({ title: "Seneca", content: "letters" });
    await window.__qm_store.createNote({ title: "Groceries", content: "sesame seeds" });
  });
  await page.locator("body").click({ position: { x: 600, y: 400 } });
  await page.keyboard.press("Control+k");
  await searchBox(page).waitFor();
  await page.waitForFunction(() => document.activeElement?.placeholder === "Type a command or search notes...");
  await page.getByText("📝 Recent Notes").waitFor();
  assertEqual((await labels(page)).slice(0, 6), COMMANDS, "commands first");
  assert((await labels(page)).includes("Seneca"), "recent notes listed");
  await page.keyboard.press("Control+k");
  await page.getByTestId("command-palette").waitFor({ state: "detached" });

  await page.keyboard.press("Control+k");
  await searchBox(page).fill("se");
  await page.getByText("🔍 Search Results").waitFor();
  assertEqual(await labels(page), ["Settings", "Seneca"], "labels for se");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await page.waitForURL(/\/notes\/[0-9a-f]{21}$/);
  await page.waitForSelector(".cm-content");
  await page.waitForFunction(() => document.querySelector(".cm-content").innerText.includes("letters"));
});

test("New Note from the palette on Tasks lands in the notes list with the new-note dialog open", async ({ newContext }) => {
  const page = await open(newContext, "/tasks?devapi");
  await page.keyboard.press("Control+k");
  await searchBox(page).fill("new");
  await page.keyboard.press("Enter");
  await page.waitForURL(/\/notes$/);
  await page.getByRole("dialog", { name: "New from Template" }).waitFor();
  await page.getByTestId("notes-view").waitFor();
});

test("Ctrl+K in the editor inserts a link and leaves the palette closed; the palette covers the format bar and the timer", async ({ newContext }) => {
  const page = await open(newContext, "/notes?devapi");
  const id = await page.evaluate(() => window.__qm_store.createNote({ title: "Links", content: "" }).then((n) => n.id));
  await page.goto(`/notes/${id}?devapi`);
  await page.locator(".cm-content").click();
  await page.keyboard.press("Control+k");
  await page.waitForFunction(() => document.querySelector(".cm-content").innerText.includes("[text](url)"));
  assertEqual(await page.getByTestId("command-palette").count(), 0, "palette after Ctrl+K in the editor");

  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press("Control+k");
  await searchBox(page).waitFor();
  for (const selector of [".format-bar-btn", ".floating-timer button"]) {
    assert(await coveredBy(page, '[data-testid="command-palette"]', selector), `${selector} shows through the palette`);
  }
});

/** What a screen reader is told about the combobox: its expanded state and the name of its active option. */
async function activeOption(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    const box = nodes.find((n) => n.role?.value === "combobox");
    const prop = (node, name) => node.properties?.find((p) => p.name === name)?.value;
    const activeId = prop(box, "activedescendant")?.relatedNodes?.[0]?.backendDOMNodeId;
    const active = nodes.find((n) => n.backendDOMNodeId === activeId);
    return { expanded: prop(box, "expanded")?.value === true, name: active?.name?.value ?? null, role: active?.role?.value ?? null, description: active?.description?.value ?? "" };
  } finally {
    await cdp.detach();
  }
}

test("the arrow keys move the option a screen reader hears; options are named by their words, a note's excerpt describes it", async ({ newContext }) => {
  const page = await open(newContext, "/tasks?devapi");
  await page.evaluate(() => window.__qm_store.createNote({ title: "Garden ideas", content: "# Garden ideas\n\nTomatoes along the **south** fence." }));
  await page.keyboard.press("Control+k");
  await page.getByText("📝 Recent Notes").waitFor();
  assertEqual(await activeOption(page), { expanded: true, name: "New Note", role: "option", description: "Ctrl+N" }, "on opening");
  await page.keyboard.press("ArrowDown");
  assertEqual((await activeOption(page)).name, "Go to Notes", "after one ArrowDown");
  for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowDown");
  assertEqual((await activeOption(page)).name, "Garden ideas", "the recent note, without its glyph");
  await page.keyboard.press("ArrowUp");
  assertEqual((await activeOption(page)).name, "Toggle Sidebar", "after ArrowUp");

  await searchBox(page).fill("garden");
  await page.getByText("🔍 Search Results").waitFor();
  const found = await activeOption(page);
  assertEqual(found.name, "Garden ideas", "search result named by its title alone");
  assert(/^Garden ideas\s+Tomatoes along the south fence/.test(found.description), `the excerpt, without its marks, as the description: ${JSON.stringify(found)}`);
  const tree = await page.getByRole("dialog", { name: "Command palette" }).ariaSnapshot();
  assert(/group "Search Results":\s*\n\s*(- text: Search Results\s*)?- option "Garden ideas" \[selected\]/.test(tree), `options grouped under their heading:\n${tree}`);
  assertEqual(await page.getByRole("dialog", { name: "Command palette" }).getAttribute("aria-modal"), "true", "modal");

  await searchBox(page).fill("nothing matches this");
  await page.getByText("No results").waitFor();
  assertEqual((await activeOption(page)).expanded, false, "collapsed with no options");
});
