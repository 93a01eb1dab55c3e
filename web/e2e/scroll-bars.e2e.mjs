// Chromium keeps the style sheet's own scroll bars (6 px, through `::-webkit-scrollbar`) in every
// theme: the standard scroll-bar properties, which would make it drop those rules, are Firefox's
// alone. (The test browser hides scroll bars, so their properties are read, not their width.)
// Dark themes ask for the platform's dark parts; light ones leave them as they are.
import { assertEqual, openPage, test } from "./harness.mjs";

for (const [mode, scheme] of [
  ["light", "normal"],
  ["dark", "dark"],
]) {
  test(`in the ${mode} theme the task list's scroll bar is the style sheet's own, and the root's colour scheme is ${scheme}`, async ({ newContext }) => {
    const page = await openPage(newContext, "/tasks?devapi");
    await page.evaluate(async (m) => {
      localStorage.setItem("quillmoor_theme_prefs", JSON.stringify({ mode: m, lightThemeId: "paper", darkThemeId: "charcoal" }));
      for (let i = 0; i < 40; i++) await window.__qm_store.createTask({ title: `Errand ${i + 1}` });
    }, mode);
    await page.reload();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="task-row"]').length > 10);
    const look = await page.evaluate(() => {
      let list = document.querySelector('[data-testid="task-row"]');
      while (list && !(list.scrollHeight > list.clientHeight && /auto|scroll/.test(getComputedStyle(list).overflowY))) list = list.parentElement;
      const style = getComputedStyle(list);
      return {
        scheme: getComputedStyle(document.documentElement).colorScheme,
        standard: [style.scrollbarWidth, style.scrollbarColor],
        own: getComputedStyle(list, "::-webkit-scrollbar").width,
      };
    });
    assertEqual(look, { scheme, standard: ["auto", "auto"], own: "6px" }, "the scrolling list");
  });
}
