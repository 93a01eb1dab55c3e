// The page shell in Chromium against the built page: routes and in-page
// navigation, deep links, theme following the system, the narrow layout, the
// two start-up paths, the offline worker, and what the first paint loads.
import { readFileSync, statSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { assert, assertEqual, test } from "./harness.mjs";

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
// Written by the build (vite.config.ts), outside dist.
const chunks = JSON.parse(readFileSync(path.join(web, ".build/chunk-graph.json"), "utf8"));
const byFile = new Map(chunks.map((c) => [c.file, c]));
const byModule = new Map(chunks.filter((c) => c.module).map((c) => [c.module, c]));

/** The route paths with the source module of the view each one loads. */
const ROUTE_VIEWS = [
  ["/", "src/views/journal/Today.tsx"],
  ["/today", "src/views/journal/Today.tsx"],
  ["/calendar", "src/views/calendar/Calendar.tsx"],
  ["/home", "src/views/home/Home.tsx"],
  ["/notes", "src/views/notes/Notes.tsx"],
  ["/notes/abc", "src/views/notes/NotePage.tsx"],
  ["/tasks", "src/views/tasks/Tasks.tsx"],
  ["/tags/work%2Fdeep", "src/views/tags/TagView.tsx"],
  ["/settings", "src/views/settings/Settings.tsx"],
  ["/import", "src/views/import/Import.tsx"],
  ["/export", "src/views/export/Export.tsx"],
  ["/trash", "src/views/trash/Trash.tsx"],
  ["/dev/templates", "src/views/journal/TemplateGallery.tsx"],
];
const chunkOf = (src) => "/" + byModule.get(src).file;

// The font service is out of reach here (as in the desktop window): refuse it at once.
async function openPage(ctx) {
  await ctx.route(/fonts\.(googleapis|gstatic)\.com/, (route) => route.abort());
  const page = await ctx.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  const scripts = [];
  page.on("request", (r) => r.resourceType() === "script" && scripts.push(new URL(r.url()).pathname));
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  return { page, errors, scripts, logs };
}

const frameReady = (page) => page.waitForSelector("main[data-frame-content]");
const contentFilled = (page) =>
  page.waitForFunction(() => document.querySelector("main[data-frame-content]")?.childElementCount > 0);

/** The page's local day, YYYY-MM-DD. */
const localToday = (page) =>
  page.evaluate(() => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  });

test("every route loads its own view chunk in place, without reloading the page", async ({ newContext }) => {
  const { page, errors, scripts } = await openPage(await newContext());
  await page.goto("/");
  await frameReady(page);
  await contentFilled(page);
  assertEqual(await page.title(), "quillmoor", "title");
  assert(scripts.includes(chunkOf("src/views/journal/Today.tsx")), "Today's chunk loads for /");
  await page.evaluate(() => (window.__samePage = true));
  for (const [route, src] of ROUTE_VIEWS.slice(1)) {
    // A plain link, clicked as a user would: the router must take it in place.
    await page.evaluate((href) => {
      const a = Object.assign(document.createElement("a"), { href, textContent: "go" });
      a.id = "e2e-link";
      document.body.append(a);
    }, route);
    await page.click("#e2e-link");
    if (route.startsWith("/notes/")) {
      // No note has that id: the page goes back to the list once it has looked, which may be
      // before a poll sees the address. Its view chunk arriving shows the route was taken.
      for (const deadline = Date.now() + 30_000; !scripts.includes(chunkOf(src)); ) {
        assert(Date.now() < deadline, `${route} never fetched ${chunkOf(src)}`);
        await page.waitForTimeout(50);
      }
      await page.waitForFunction(() => location.pathname.startsWith("/notes"));
    } else {
      await page.waitForFunction((r) => location.pathname === r, route);
    }
    await page.evaluate(() => document.getElementById("e2e-link").remove());
    if (!route.startsWith("/notes/")) await contentFilled(page);
    assert(scripts.includes(chunkOf(src)), `${route} fetched ${chunkOf(src)}; fetched: ${scripts.join(", ")}`);
    assertEqual(await page.evaluate(() => window.__samePage === true), true, `no reload on ${route}`);
  }
  // Mod+2 is a global shortcut (Control off the Mac).
  await page.keyboard.press("Control+2");
  await page.waitForFunction(() => location.pathname === "/tasks");
  assertEqual(await page.evaluate(() => window.__samePage === true), true, "no reload on Mod+2");
  assertEqual(errors, [], "page errors");
});

test("a deep link reloads into the same view and address", async ({ newContext }) => {
  const { page, scripts } = await openPage(await newContext());
  // A note that exists, so the note page keeps its address.
  await page.goto("/?devapi");
  await page.waitForFunction(() => window.__qm !== undefined);
  const id = await page.evaluate(async () => (await window.__qm.createNote("Deep link")).id);
  for (const [address, src] of [
    [`/notes/${id}`, "src/views/notes/NotePage.tsx"],
    ["/calendar?view=week", "src/views/calendar/Calendar.tsx"],
  ]) {
    await page.goto(address);
    await frameReady(page);
    const before = scripts.length;
    await page.reload();
    await frameReady(page);
    await contentFilled(page);
    // The calendar adds the day it shows to its address.
    const expected = address.startsWith("/calendar") ? `${address}&date=${await localToday(page)}` : address;
    assertEqual(await page.evaluate(() => location.pathname + location.search), expected, "address after reload");
    assert(scripts.slice(before).includes(chunkOf(src)), `${src} loaded again for ${address}`);
  }
});

test("system mode follows the emulated colour scheme live", async ({ newContext }) => {
  const { page } = await openPage(await newContext({ colorScheme: "dark" }));
  await page.goto("/");
  await frameReady(page);
  const look = () =>
    page.evaluate(() => [document.documentElement.classList.contains("dark"), getComputedStyle(document.body).backgroundColor]);
  // The first paint may still be fading in from the page's initial colour.
  await page.waitForFunction(() => getComputedStyle(document.body).backgroundColor === "rgb(28, 28, 30)");
  assertEqual(await look(), [true, "rgb(28, 28, 30)"], "dark system → charcoal");
  await page.emulateMedia({ colorScheme: "light" });
  await page.waitForFunction(() => !document.documentElement.classList.contains("dark"));
  // The body fades over the transition token; wait for it to settle.
  await page.waitForFunction(() => getComputedStyle(document.body).backgroundColor === "rgb(250, 250, 248)");
  assertEqual(await look(), [false, "rgb(250, 250, 248)"], "light system → paper");
});

test("the layout turns narrow below 768 px", async ({ newContext }) => {
  const { page } = await openPage(await newContext({ viewport: { width: 768, height: 800 } }));
  await page.goto("/");
  await frameReady(page);
  const layout = () => page.evaluate(() => document.querySelector("[data-layout]").dataset.layout);
  assertEqual(await layout(), "wide", "768 px");
  await page.setViewportSize({ width: 767, height: 800 });
  await page.waitForFunction(() => document.querySelector("[data-layout]").dataset.layout === "narrow");
  await page.setViewportSize({ width: 768, height: 800 });
  await page.waitForFunction(() => document.querySelector("[data-layout]").dataset.layout === "wide");
});

test("in the desktop host the update check runs and no worker registers", async ({ newContext }) => {
  const ctx = await newContext();
  await ctx.addInitScript(() => {
    window.__calls = [];
    window.__QUILLMOOR__ = {
      invoke(cmd, args) {
        window.__calls.push([cmd, args]);
        return cmd === "plugin:updater|check"
          ? Promise.resolve({ rid: 1, currentVersion: "1.1.0", version: "9.9.9", rawJson: {} })
          : Promise.reject(`Command ${cmd} not found`);
      },
    };
  });
  const { page, logs } = await openPage(ctx);
  await page.goto("/");
  await frameReady(page);
  await page.waitForFunction(() => document.readyState === "complete");
  await page.waitForFunction(() => window.__calls.length > 0);
  await page.waitForTimeout(300); // room for a registration that must not happen
  assertEqual(await page.evaluate(() => window.__calls), [["plugin:updater|check", {}]], "host calls");
  assertEqual(await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0, "workers");
  assert(logs.includes("[quillmoor] Running in desktop mode"), `desktop line in ${JSON.stringify(logs)}`);
  assert(logs.includes("[quillmoor] Update available: 9.9.9"), `update line in ${JSON.stringify(logs)}`);
});

test("the style sheet's defaults, editor, focus-mode and utility rules apply", async ({ newContext }) => {
  const { page } = await openPage(await newContext({ viewport: { width: 1400, height: 800 } }));
  await page.goto("/");
  await frameReady(page);
  const result = await page.evaluate(() => {
    const root = document.documentElement;
    root.removeAttribute("style"); // back to the sheet's own defaults
    // Colours fade over the transition token; read end states at once.
    const still = Object.assign(document.createElement("style"), { textContent: "*{transition:none!important}" });
    document.head.append(still);
    root.classList.remove("dark");
    const probe = document.createElement("div");
    document.body.append(probe);
    const cs = (el) => getComputedStyle(el);
    const swatch = (cls) => {
      const el = document.createElement("div");
      el.className = cls;
      probe.append(el);
      return el;
    };
    const bg = swatch("bg-qm-accent shadow-md rounded-lg border border-qm-border");
    const light = [cs(document.body).backgroundColor, cs(bg).backgroundColor, cs(bg).borderTopColor, cs(bg).borderTopLeftRadius];
    root.classList.add("dark");
    const dark = [cs(document.body).backgroundColor, cs(bg).backgroundColor, cs(bg).boxShadow.includes("0.3")];
    root.classList.remove("dark");

    probe.innerHTML =
      '<div class="editor-container" style="width:2000px;height:300px"><div class="cm-editor"><div class="cm-scroller"><div class="cm-content">x</div></div></div></div>' +
      '<div data-focus-mode="true"><div class="sidebar-container" style="width:220px;min-width:220px">s</div><div class="format-bar-container">f</div></div>' +
      '<div style="width:900px"><div class="cm-table-row"><span class="cm-table-cell">a</span></div></div>';
    const editor = probe.querySelector(".cm-editor");
    const content = probe.querySelector(".cm-content");
    const sidebar = probe.querySelector(".sidebar-container");
    const row = probe.querySelector(".cm-table-row");
    const out = {
      light,
      dark,
      editor: [cs(editor).fontFamily.startsWith('"Source Serif 4"'), cs(editor).fontSize, cs(editor).lineHeight, cs(content).maxWidth],
      focus: [sidebar.getBoundingClientRect().width, cs(sidebar).pointerEvents, cs(probe.querySelector(".format-bar-container")).opacity],
      tableFits: row.getBoundingClientRect().width < 900,
    };
    probe.remove();
    still.remove();
    return out;
  });
  assertEqual(result.light, ["rgb(250, 250, 248)", "rgb(53, 61, 109)", "rgb(214, 214, 209)", "14px"], "paper defaults and utilities");
  // Charcoal as published: its accent lightened to read on raised surfaces and the accent's faint fill.
  assertEqual(result.dark, ["rgb(28, 28, 30)", "rgb(161, 168, 218)", true], "charcoal under the dark class, dark shadows");
  // 75% of 2000 px is 1500 px, so the 960 px ceiling applies.
  assertEqual(result.editor, [true, "17px", "30.6px", "min(75%, 960px)"], "editor fallbacks");
  assertEqual(result.focus, [0, "none", "0.5"], "focus mode");
  assert(result.tableFits, "a table row is as wide as its content");
});

test("screenshots of a light and a dark theme", async ({ newContext, outputDir }) => {
  for (const [mode, file] of [["light", "shell-light.png"], ["dark", "shell-dark.png"]]) {
    const ctx = await newContext({ viewport: { width: 1280, height: 800 } });
    await ctx.addInitScript((m) => {
      localStorage.setItem("quillmoor_theme_prefs", JSON.stringify({ mode: m, lightTheme: "paper", darkTheme: "charcoal" }));
    }, mode);
    const { page } = await openPage(ctx);
    await page.goto("/");
    await frameReady(page);
    await contentFilled(page);
    await page.waitForTimeout(500);
    await page.screenshot({ path: path.join(outputDir, file) });
  }
});

test("the first paint loads only the shell, and every view is a chunk of its own", async () => {
  const entry = byModule.get("index.html");
  const start = new Set();
  const walk = (file) => {
    if (start.has(file)) return;
    start.add(file);
    for (const dep of byFile.get(file).imports) walk(dep);
  };
  walk(entry.file);
  const startChunks = [...start].map((f) => byFile.get(f));
  assertEqual(startChunks.filter((c) => c.module?.startsWith("src/views/")).map((c) => c.module), [], "views in the start");
  const bytes = startChunks.reduce((n, c) => n + c.bytes, 0);
  const css = entry.css.reduce((n, f) => n + statSync(path.join(web, "dist", f)).size, 0);
  console.log(`    start: ${startChunks.length} scripts, ${(bytes / 1024).toFixed(1)} KiB (+ ${(css / 1024).toFixed(1)} KiB style sheet)`);
  const views = new Map(ROUTE_VIEWS.map(([, src]) => [src, byModule.get(src)]));
  for (const [src, chunk] of views) assert(chunk?.isDynamicEntry, `${src} is loaded on demand, in its own chunk`);
  assertEqual(new Set([...views.values()].map((c) => c.file)).size, views.size, "one chunk per view module");
});

test("the first Tab stop is a skip link, seen while focused, that takes the keyboard past the sidebar into the view", async ({ newContext }) => {
  for (const width of [390, 1280]) {
    const { page } = await openPage(await newContext({ viewport: { width, height: 800 } }));
    await page.goto("/tasks");
    await page.getByRole("tablist", { name: "Task lists" }).waitFor();
    await page.keyboard.press("Tab");
    const link = page.getByRole("link", { name: "Skip to main content" });
    assert(await link.evaluate((e) => e === document.activeElement), `${width}px: the first stop is the skip link`);
    const box = await link.boundingBox();
    assert(box && box.width > 40 && box.x >= 0 && box.y >= 0, `${width}px: the link shows while focused: ${JSON.stringify(box)}`);
    await page.keyboard.press("Enter");
    assert(await page.evaluate(() => document.activeElement?.matches("main[data-frame-content]")), `${width}px: Enter moves the focus to the content`);
    assertEqual(new URL(page.url()).pathname, "/tasks", `${width}px: the address stays`);
    await page.keyboard.press("Tab");
    assert(await page.evaluate(() => document.activeElement?.closest('[data-testid="tasks-view"]') !== null), `${width}px: the next stop is in the view`);
    assertEqual((await link.boundingBox())?.width ?? 0, 1, `${width}px: hidden again once left`);
  }
});
