// What Firefox draws or refuses differently: the platform's date box with its own calendar
// button, scroll bars and form controls in a dark theme, and a browser that blocks this site's
// data altogether.
import { rmSync } from "node:fs";
import { assert, assertEqual, inStore, launchFirefox, openIn, test, until } from "./harness.mjs";

const localDay = (date) => `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;

test("the due-date box offers only the app's picker: Firefox's own button is out of sight and reach, Space opens the popup, a pick is stored", async ({ newPage }) => {
  const page = await newPage("/tasks?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await inStore(page, (store) => store.createTask({ title: "Renew the passport" }));
  await page.reload();
  await page.click('[data-testid="task-row"] [data-testid="task-main"]');
  const box = await page.waitForSelector("[data-date-picker] input[type=date]");
  const geometry = await box.evaluate((input) => {
    const r = input.getBoundingClientRect();
    const em = parseFloat(getComputedStyle(input).fontSize);
    // Where Firefox draws its calendar button: the last em of the box.
    const hit = document.elementFromPoint(r.right - em / 2, r.top + r.height / 2);
    const field = input.closest("[data-date-picker]").getBoundingClientRect();
    const button = input.closest("[data-date-picker]").querySelector('[title="Pick date"]').getBoundingClientRect();
    return { hitsBox: hit === input, overlapsPickDate: r.right - 1.525 * em > button.left + 1, insideField: r.left >= field.left };
  });
  assertEqual(geometry, { hitsBox: false, overlapsPickDate: false, insideField: true }, "the box's end");

  await box.focus();
  await page.keyboard.press(" ");
  await page.waitForSelector("[data-date-popup]");
  const next = new Date();
  next.setDate(next.getDate() + 1);
  await page.click(`[data-date-popup] [data-day="${localDay(next)}"]`);
  await until(
    async () => (await inStore(page, (store) => store.getTasks().then((ts) => ts[0].dueDate && new Date(ts[0].dueDate).toDateString()))) === next.toDateString(),
    "the task is due on the picked day",
  );
});

test("a dark theme draws the platform's parts dark, and every scrolling view has the thin scroll bar shown only under the pointer", async ({ newPage }) => {
  const page = await newPage("/tasks?devapi");
  await page.evaluate(() => localStorage.setItem("quillmoor_theme_prefs", JSON.stringify({ mode: "dark", lightThemeId: "paper", darkThemeId: "charcoal" })));
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await inStore(page, async (store) => {
    for (let i = 0; i < 40; i++) await store.createTask({ title: `Errand ${i + 1}` });
  });
  await page.reload();
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="task-row"]').length > 10);
  const look = await page.evaluate(() => {
    const scrollers = [...document.querySelectorAll("*")].filter((e) => e.scrollHeight > e.clientHeight + 2 && /auto|scroll/.test(getComputedStyle(e).overflowY));
    return {
      scheme: getComputedStyle(document.documentElement).colorScheme,
      scrollers: scrollers.length,
      bars: [...new Set(scrollers.map((e) => `${getComputedStyle(e).scrollbarWidth} ${getComputedStyle(e).scrollbarColor}`))],
    };
  });
  assertEqual(look.scheme, "dark", "the root's colour scheme");
  assert(look.scrollers > 0, "a scrolling view");
  assertEqual(look.bars, ["thin rgba(0, 0, 0, 0) rgba(0, 0, 0, 0)"], "scroll bars away from the pointer");
  const list = await page.$('[data-testid="task-row"]');
  await list.hover();
  const hovered = await page.evaluate(() => {
    const row = document.querySelector('[data-testid="task-row"]');
    let e = row;
    while (e && !(e.scrollHeight > e.clientHeight + 2 && /auto|scroll/.test(getComputedStyle(e).overflowY))) e = e.parentElement;
    return getComputedStyle(e).scrollbarColor;
  });
  assert(!hovered.startsWith("rgba(0, 0, 0, 0)"), `the thumb under the pointer: ${hovered}`);
});

test("a browser that blocks this site's data gets only the message saying so: no welcome, no views", async ({ baseURL }) => {
  const { browser, downloads } = await launchFirefox({ "network.cookie.cookieBehavior": 2 });
  try {
    const { page } = await openIn(browser, baseURL + "/", { freshProfile: true });
    await page.waitForSelector("h1 ::-p-text(This browser does not allow this site to keep data)");
    const shown = await page.evaluate(() => ({
      welcome: document.querySelector('[data-testid="onboarding"]') !== null,
      frame: document.querySelector("main[data-frame-content]") !== null,
      text: document.body.innerText,
    }));
    assertEqual([shown.welcome, shown.frame], [false, false], "the welcome and the frame");
    assert(shown.text.includes("Allow cookies and site data for this site"), shown.text);
  } finally {
    await browser.close();
    rmSync(downloads, { recursive: true, force: true });
  }
});
