// The sidebar, the bottom bar and the backup reminder in Chromium against the built page.
import { test, assert, assertEqual, waitForAsync } from "./harness.mjs";

async function open(newContext, viewport, path = "/today?devapi") {
  const ctx = await newContext({ viewport });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto(path);
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.waitForSelector('[data-testid="sidebar"]');
  return page;
}

test("a narrow window shows the bottom bar, and More slides the sidebar in", async ({ newContext }) => {
  const page = await open(newContext, { width: 500, height: 800 });
  const bar = page.getByTestId("mobile-nav");
  await bar.waitFor();
  assertEqual(await bar.locator("button").allTextContents(), ["Today", "Notes", "Tasks", "Calendar", "More"], "bottom bar buttons");
  assertEqual(await bar.locator('button[aria-current="page"]').allTextContents(), ["Today"], "lit button");
  // Closed overlay: entirely out of view to the left (after its slide finishes).
  await page.waitForFunction(() => document.querySelector('[data-testid="sidebar"]').getBoundingClientRect().right <= 0);

  await bar.getByRole("button", { name: "More" }).click();
  await page.waitForFunction(() => document.querySelector('[data-testid="sidebar"]').getBoundingClientRect().left === 0);
  await page.getByTestId("sidebar-backdrop").click({ position: { x: 450, y: 400 } });
  await page.waitForFunction(() => document.querySelector('[data-testid="sidebar"]').getBoundingClientRect().right <= 0);

  await page.keyboard.press("Control+Backslash");
  await page.waitForFunction(() => document.querySelector('[data-testid="sidebar"]').getBoundingClientRect().left === 0);
  await page.locator('[data-testid="sidebar"] a', { hasText: "Notes" }).click();
  await page.waitForURL(/\/notes$/);
  await page.waitForFunction(() => document.querySelector('[data-testid="sidebar"]').getBoundingClientRect().right <= 0);
  assertEqual(await bar.locator('button[aria-current="page"]').allTextContents(), ["Notes"], "lit button on /notes");

  await page.setViewportSize({ width: 1100, height: 800 });
  await page.waitForFunction(() => !document.querySelector('[data-testid="mobile-nav"]'));
  // In the row again: from the left edge, 220 px wide once its width has eased in.
  await page.waitForFunction(() => {
    const r = document.querySelector('[data-testid="sidebar"]').getBoundingClientRect();
    return r.left === 0 && r.right === 220;
  });
  assertEqual(await page.getByTestId("sidebar-backdrop").count(), 0, "dimming layers in a wide window");
});

test("the backup reminder shows for unsaved data and stays dismissed", async ({ newContext }) => {
  const page = await open(newContext, { width: 1200, height: 800 });
  // The journal entry of today is enough to lose.
  await waitForAsync(page, () => window.__qm_store.getNotes({ limit: 1 }).then((n) => n.length === 1));
  await page.reload();
  const nudge = page.getByTestId("backup-nudge");
  await nudge.waitFor();
  assert((await nudge.textContent()).includes("Your data lives in this browser only"), "reminder text");
  await nudge.getByRole("button", { name: "Dismiss" }).click();
  await nudge.waitFor({ state: "detached" });
  await page.reload();
  await page.waitForSelector('[data-testid="sidebar"] [data-testid="theme-button"]');
  await page.waitForTimeout(300);
  assertEqual(await page.getByTestId("backup-nudge").count(), 0, "reminders after a dismissal");
});
