// Every layer that covers the page keeps the keyboard: 40 presses of Tab and of
// Shift+Tab never reach an element outside it, the page beneath is inert, and
// closing gives the focus back to what opened it.
import { assert, assertEqual, openPage, test } from "./harness.mjs";

const focusPath = (page) =>
  page.evaluate(() => {
    const e = document.activeElement;
    return e ? `${e.tagName.toLowerCase()}${e.id ? "#" + e.id : ""}[${(e.getAttribute("aria-label") ?? e.textContent ?? "").trim().slice(0, 30)}]` : "none";
  });

/**
 * Presses Tab, then Shift+Tab, 40 times each, checking after every press that the focus is inside
 * `layer`, and that `beneath` is inert. `oneStop`: the layer has a single stop (the palette's box,
 * whose list is walked by the arrow keys).
 */
async function keyboardStaysInside(page, layer, { beneath = "main[data-frame-content]", oneStop = false } = {}) {
  const seen = new Set();
  for (const key of ["Tab", "Shift+Tab"]) {
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press(key);
      const inside = await page.evaluate((sel) => document.activeElement?.closest(sel) != null, layer);
      const where = await focusPath(page);
      assert(inside, `${key} ${i + 1} left ${layer} for ${where}`);
      seen.add(where);
    }
  }
  assertEqual(seen.size > 1, !oneStop, `Tab moved between the stops of ${layer} (${[...seen].join(", ")})`);
  const inert = await page.evaluate((sel) => document.querySelector(sel)?.closest("[inert]") != null, beneath);
  assert(inert, `${beneath} beneath ${layer} is inert`);
}

const focusedIs = (page, locator) => locator.evaluate((e) => e === document.activeElement);

test("the welcome keeps Tab inside until it is skipped", async ({ newContext }) => {
  const page = await openPage(newContext, "/", { freshProfile: true });
  await page.getByTestId("onboarding").waitFor();
  await page.waitForFunction(() => document.activeElement?.placeholder === "Your name (optional)");
  await keyboardStaysInside(page, '[data-testid="onboarding"]');
  await page.getByRole("button", { name: "Skip" }).click();
  await page.getByTestId("onboarding").waitFor({ state: "detached" });
  assertEqual(await page.evaluate(() => document.querySelector("[inert]") === null), true, "nothing left inert");
});

test("the palette and New from Template keep Tab inside and give the focus back on Escape", async ({ newContext }) => {
  const page = await openPage(newContext, "/");
  const tasksLink = page.locator('[data-testid="sidebar"] a[href="/tasks"]');
  await tasksLink.focus();
  await page.keyboard.press("Control+k");
  await page.getByTestId("command-palette").waitFor();
  await page.waitForFunction(() => document.activeElement?.placeholder === "Type a command or search notes...");
  await keyboardStaysInside(page, '[data-testid="command-palette"]', { oneStop: true });
  await page.keyboard.press("Escape");
  await page.getByTestId("command-palette").waitFor({ state: "detached" });
  assert(await focusedIs(page, tasksLink), `focus back on the link, not ${await focusPath(page)}`);

  const newButton = page.locator('[data-testid="sidebar"] nav button', { hasText: "New" });
  await newButton.click();
  await page.getByTestId("template-modal-backdrop").waitFor();
  await page.waitForFunction(() => document.activeElement?.placeholder === "Search templates...");
  await keyboardStaysInside(page, '[data-testid="template-modal-backdrop"]');
  await page.keyboard.press("Escape");
  await page.getByTestId("template-modal-backdrop").waitFor({ state: "detached" });
  assert(await focusedIs(page, newButton), `focus back on New, not ${await focusPath(page)}`);
});

test("the event dialog keeps Tab inside and closes on Escape, from its date box too", async ({ newContext }) => {
  const page = await openPage(newContext, "/calendar?view=month&date=2026-02-14", { locale: "en-US" });
  const cell = page.locator('[data-date="2026-02-03"]');
  await cell.hover();
  await cell.locator('button[aria-label="New event"]').click();
  await page.getByTestId("event-dialog-backdrop").waitFor();
  await keyboardStaysInside(page, '[data-testid="event-dialog-backdrop"] [role="dialog"]');

  // Escape closes the dialog from its date box too; a time box's open list takes the first one.
  const dialog = page.getByRole("dialog", { name: "New Event" });
  await dialog.getByRole("textbox", { name: "Date" }).focus();
  await page.keyboard.press("Escape");
  await page.getByTestId("event-dialog-backdrop").waitFor({ state: "detached" });
  await cell.hover();
  await cell.locator('button[aria-label="New event"]').click();
  await dialog.getByRole("textbox", { name: "Start time" }).focus();
  await page.getByRole("listbox", { name: "Start time" }).waitFor();
  await page.keyboard.press("Escape");
  await page.getByRole("listbox", { name: "Start time" }).waitFor({ state: "detached" });
  assertEqual(await dialog.count(), 1, "dialog after the first Escape in a time box");
  await page.keyboard.press("Escape");
  await page.getByTestId("event-dialog-backdrop").waitFor({ state: "detached" });
});

test("in a narrow window the slid-in sidebar and the folder panel keep Tab inside", async ({ newContext }) => {
  const page = await openPage(newContext, "/notes", { viewport: { width: 390, height: 800 } });
  const more = page.getByTestId("mobile-nav").getByRole("button", { name: "More" });
  await more.click();
  await page.waitForFunction(() => document.querySelector('[data-testid="sidebar"]').getBoundingClientRect().left === 0);
  await keyboardStaysInside(page, '[data-testid="sidebar"]');
  await page.getByTestId("sidebar-backdrop").click({ position: { x: 370, y: 400 } });
  await page.waitForFunction(() => document.querySelector('[data-testid="sidebar"]').getBoundingClientRect().right <= 0);
  assert(await focusedIs(page, more), `focus back on More, not ${await focusPath(page)}`);

  await page.getByTitle("Toggle folders & tags").click();
  await page.getByTestId("organize-panel").waitFor();
  await keyboardStaysInside(page, '[data-testid="organize-panel"]', { beneath: '[data-testid="mobile-nav"]' });
  await page.getByTestId("organize-backdrop").click({ position: { x: 370, y: 400 } });
  await page.getByTestId("organize-panel").waitFor({ state: "detached" });
});
