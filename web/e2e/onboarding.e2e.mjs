// The first-run welcome in Chromium on a fresh profile: its answers, the dark
// cards under a dark system scheme, and the overlay above everything beneath it.
import { test, assert, assertEqual, coveredBy, openPage } from "./harness.mjs";

const freshPage = (newContext, path, options = {}) => openPage(newContext, path, { freshProfile: true, ...options });

const stored = (page) =>
  page.evaluate(() => [localStorage.getItem("qm_user_name"), localStorage.getItem("qm_has_onboarded")]);

test("a fresh profile is welcomed; Skip stores the trimmed name and the welcome stays away", async ({ newContext }) => {
  const page = await freshPage(newContext, "/");
  await page.getByTestId("onboarding").waitFor();
  await page.waitForFunction(() => document.activeElement?.placeholder === "Your name (optional)");
  await page.keyboard.type("  Ada  ");
  await page.getByRole("button", { name: "Skip" }).click();
  await page.getByTestId("onboarding").waitFor({ state: "detached" });
  assertEqual(await stored(page), ["Ada", "true"], "stored answers");
  // Today was beneath the welcome all along: it greets by the new name without a reload.
  await page.waitForFunction(() => document.querySelector('[data-testid="greeting"]')?.textContent.endsWith(", Ada!"));
  await page.reload();
  await page.waitForSelector('[data-testid="sidebar"]');
  await page.waitForSelector('[data-testid="greeting"]');
  assertEqual(await page.getByTestId("onboarding").count(), 0, "overlay after a reload");
  assert((await page.getByTestId("greeting").textContent()).endsWith(", Ada!"), "Today greets by name");
});

test("a name given and every step walked to Let's go: Today greets by it at once", async ({ newContext }) => {
  const page = await freshPage(newContext, "/");
  await page.getByPlaceholder("Your name (optional)").fill("Grace");
  await page.getByPlaceholder("Your name (optional)").press("Enter");
  for (let step = 1; step < 3; step++) await page.getByRole("button", { name: "Next" }).click();
  await page.getByRole("button", { name: "Let's go" }).click();
  await page.getByTestId("onboarding").waitFor({ state: "detached" });
  await page.waitForFunction(() => /^Good (morning|afternoon|evening), Grace!$/.test(document.querySelector('[data-testid="greeting"]')?.textContent ?? ""));
});

test("a name of spaces stores none", async ({ newContext }) => {
  const page = await freshPage(newContext, "/");
  await page.getByPlaceholder("Your name (optional)").fill("   ");
  await page.getByRole("button", { name: "Step 4" }).click();
  await page.getByRole("button", { name: "Let's go" }).click();
  await page.getByTestId("onboarding").waitFor({ state: "detached" });
  assertEqual(await stored(page), [null, "true"], "stored answers");
});

test("under a dark system scheme step 1 lists the dark themes in order", async ({ newContext }) => {
  const page = await freshPage(newContext, "/", { colorScheme: "dark" });
  await page.getByPlaceholder("Your name (optional)").press("Enter");
  await page.getByText("Pick your vibe").waitFor();
  const names = await page.$$eval("[data-theme-card]", (cards) => cards.map((c) => c.textContent));
  assertEqual(names, ["Charcoal", "Midnight", "Obsidian", "Nord", "Dracula"], "dark cards");
});

test("the welcome covers the sidebar, the format bar and the timer, and their shortcuts do nothing", async ({ newContext }) => {
  const page = await freshPage(newContext, "/notes?devapi");
  const id = await page.evaluate(() => window.__qm_store.createNote({ title: "Under", content: "text" }).then((n) => n.id));
  await page.goto(`/notes/${id}?devapi`);
  await page.getByTestId("onboarding").waitFor();
  await page.waitForSelector(".format-bar-btn");
  // Fully faded in, so nothing beneath it shows through.
  await page.waitForFunction(() => getComputedStyle(document.querySelector('[data-testid="onboarding"]')).opacity === "1");
  for (const selector of ['[data-testid="sidebar"] a', ".format-bar-btn", ".floating-timer button"]) {
    assert(await coveredBy(page, '[data-testid="onboarding"]', selector), `${selector} shows through the welcome`);
  }
  await page.keyboard.press("Control+2");
  await page.keyboard.press("Control+k");
  await page.waitForTimeout(200);
  assert(page.url().endsWith(`/notes/${id}?devapi`), `moved to ${page.url()}`);
  assertEqual(await page.getByTestId("command-palette").count(), 0, "palette under the welcome");
});
