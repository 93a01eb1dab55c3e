// The contrast table, measured in Chromium on the drawn page for every theme:
// the backup reminder's title, line and buttons on their card, and the
// sidebar's muted small labels on the sidebar, each at least 4.5:1; and the
// rules engine over the views of a filled library in each theme.
import { axeViolations, withAxe } from "./axe.mjs";
import { assert, test } from "./harness.mjs";
import { seedLibrary } from "./library.mjs";

const THEMES = {
  light: ["paper", "snow", "latte", "sage", "rose", "sepia", "solarized-light"],
  dark: ["charcoal", "midnight", "forest", "obsidian", "ember", "nord", "solarized-dark", "dracula"],
};
const MIN = 4.5;

/** What is measured: a name and how to find it in the page. */
const TEXTS = [
  ["reminder title", '[data-testid="backup-nudge"] .font-semibold'],
  ["reminder line", '[data-testid="backup-nudge"] p'],
  ["reminder Export", '[data-testid="backup-nudge"] a'],
  ["reminder Dismiss", '[data-testid="backup-nudge"] button'],
  ["TAGS heading", '[data-testid="sidebar-tags"] > button'],
];

test("small text reaches 4.5:1 in every theme", async ({ newContext }) => {
  const ctx = await newContext({ viewport: { width: 1280, height: 900 } });
  const page = await ctx.newPage();
  await page.goto("/?devapi");
  await page.waitForFunction(() => window.__qm !== undefined);
  // A note and no backup: the reminder shows.
  await page.evaluate(() => window.__qm.createNote("Kept only here"));
  const rows = [];
  for (const [group, ids] of Object.entries(THEMES)) {
    for (const id of ids) {
      await page.evaluate(([mode, theme]) => localStorage.setItem("quillmoor_theme_prefs", JSON.stringify({ mode, lightTheme: theme, darkTheme: theme })), [group, id]);
      await page.reload();
      await page.waitForSelector('[data-testid="backup-nudge"]');
      await page.waitForSelector('[data-testid="sidebar-tags"]');
      const measured = await page.evaluate((texts) => {
        document.head.append(Object.assign(document.createElement("style"), { textContent: "*{transition:none!important;animation:none!important}" }));
        const rgba = (text) => {
          const m = /rgba?\(([^)]+)\)/.exec(text);
          const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
          return [r / 255, g / 255, b / 255, a];
        };
        const over = (top, bottom) => top.slice(0, 3).map((c, i) => c * top[3] + bottom[i] * (1 - top[3])).concat(1);
        const background = (el) => {
          const layers = [];
          for (let e = el; e; e = e.parentElement) layers.push(rgba(getComputedStyle(e).backgroundColor));
          return layers.reverse().reduce((below, layer) => over(layer, below), [1, 1, 1, 1]);
        };
        const lum = ([r, g, b]) => {
          const lin = (v) => (v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
          return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
        };
        return texts.map(([name, selector]) => {
          const el = document.querySelector(selector);
          if (!el) return [name, 0];
          const bg = background(el);
          const fg = over(rgba(getComputedStyle(el).color), bg);
          const [hi, lo] = [lum(fg), lum(bg)].sort((a, b) => b - a);
          return [name, (hi + 0.05) / (lo + 0.05)];
        });
      }, TEXTS);
      rows.push([id, measured]);
    }
  }
  console.log("    " + ["theme", ...TEXTS.map(([n]) => n)].join(" | "));
  for (const [id, measured] of rows) console.log("    " + [id, ...measured.map(([, r]) => r.toFixed(2))].join(" | "));
  const short = rows.flatMap(([id, measured]) => measured.filter(([, r]) => r < MIN).map(([name, r]) => `${id} ${name} ${r.toFixed(2)}`));
  assert(short.length === 0, `below ${MIN}:1: ${short.join(", ")}`);
});

test("in every theme the rules engine finds no unreadable text where colours carry meaning", async ({ newContext }) => {
  // Tag chips in their own colours, overdue and due-today rows, event chips and
  // blocks in their colours, a day's note count, the timer's controls.
  const views = [
    ["Today", "/", '[data-testid="today"] .cm-line'],
    ["Tasks", "/tasks", '[data-testid="task-row"]'],
    ["tag page", "/tags/work", '[data-testid="tag-counts"]'],
    ["month", "/calendar?view=month", '[data-testid="month-chip"]'],
    ["week", "/calendar?view=week", '[data-testid="week-view"]'],
  ];
  const ctx = await newContext({ viewport: { width: 1280, height: 900 }, locale: "en-US" });
  await withAxe(ctx);
  const page = await ctx.newPage();
  await page.goto("/notes?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await seedLibrary(page);
  const found = [];
  for (const [group, ids] of Object.entries(THEMES)) {
    for (const id of ids) {
      await page.evaluate(([mode, theme]) => localStorage.setItem("quillmoor_theme_prefs", JSON.stringify({ mode, lightTheme: theme, darkTheme: theme })), [group, id]);
      for (const [name, path, ready] of views) {
        await page.goto(path);
        await page.waitForSelector(ready);
        for (const line of await axeViolations(page, ["color-contrast"])) found.push(`${id} ${name}: ${line}`);
      }
    }
  }
  for (const line of found) console.log("    " + line);
  assert(found.length === 0, `${found.length} texts below their contrast`);
});
