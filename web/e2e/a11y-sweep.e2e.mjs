// The accessibility rules engine over every view of a filled library, at a
// phone's, a tablet's and a desktop's width, in the light and the dark default
// theme: texts readable, fields and controls named, nothing interactive inside
// another, lists and trees whole, progress bars named.
import { axeViolations, withAxe } from "./axe.mjs";
import { assert, assertEqual, test } from "./harness.mjs";
import { seedLibrary } from "./library.mjs";

/** The rules that must not fail anywhere. */
const RULES = ["color-contrast", "label", "aria-input-field-name", "nested-interactive", "aria-required-children", "aria-progressbar-name"];
const WIDTHS = [390, 800, 1280];
const THEMES = [
  ["light", "paper"],
  ["dark", "charcoal"],
];

// The states beyond a view's first screen, each reached as a user would.
async function openTodayTask(page) {
  await page.locator('[data-tab="today"]').click();
  await page.getByTestId("task-main").filter({ hasText: "Pay rent" }).click();
  await page.getByRole("textbox", { name: "Due date" }).waitFor();
}
async function openEventDialog(page) {
  const chip = page.getByTestId("month-chip").filter({ hasText: "Lunch with Ben" });
  if (await chip.count()) await chip.first().click();
  else {
    await page.getByTestId("compact-day").filter({ has: page.locator('[aria-current="date"]') }).or(page.locator('[data-testid="compact-day"][aria-current="date"]')).first().click();
    await page.getByTestId("agenda-event").filter({ hasText: "Lunch with Ben" }).click();
  }
  await page.getByRole("dialog", { name: "Edit Event" }).waitFor();
}
async function openPalette(page) {
  await page.keyboard.press("Control+k");
  await page.getByPlaceholder("Type a command or search notes...").fill("garden");
  await page.getByText("🔍 Search Results").waitFor();
}
async function openTemplates(page) {
  if (await page.getByTestId("mobile-nav").count()) {
    await page.getByTestId("mobile-nav").getByRole("button", { name: "More" }).click();
  }
  await page.locator('[data-testid="sidebar"] nav button', { hasText: "New" }).click();
  await page.getByRole("tab", { name: "Workflows" }).waitFor();
}
async function openTimer(page) {
  await page.getByTitle("Open timer").click();
  await page.getByRole("button", { name: "Start", exact: true }).click();
  await page.getByRole("progressbar").waitFor();
}

test("every view at 390, 800 and 1280 px in Paper and Charcoal passes the rules", async ({ newContext }) => {
  const found = [];
  for (const [mode, theme] of THEMES) {
    for (const width of WIDTHS) {
      const ctx = await newContext({ viewport: { width, height: 900 }, locale: "en-US", hasTouch: width < 768 });
      await withAxe(ctx);
      await ctx.addInitScript(([m, t]) => localStorage.setItem("quillmoor_theme_prefs", JSON.stringify({ mode: m, lightTheme: t, darkTheme: t })), [mode, theme]);
      const page = await ctx.newPage();
      page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
      await page.goto("/notes?devapi");
      await page.waitForFunction(() => window.__qm_store !== undefined);
      const ids = await seedLibrary(page);
      const views = [
        ["Today", "/", '[data-testid="today"] .cm-line'],
        ["Home", "/home", "main h1"],
        ["Notes", "/notes", '[data-testid="note-row"]'],
        ["note page", `/notes/${ids.notes["Seed order"]}`, ".cm-table-row"],
        ["Tasks", "/tasks", '[data-testid="task-row"]'],
        ["Tasks, Today with the editor open", "/tasks", '[data-testid="task-row"]', openTodayTask],
        ["Tasks, Upcoming", "/tasks", '[data-testid="task-row"]', (p) => p.locator('[data-tab="upcoming"]').click()],
        ["Calendar month", "/calendar?view=month", '[data-testid="month-view"], [data-testid="compact-calendar"]'],
        ["Calendar month, the event dialog", "/calendar?view=month", '[data-testid="month-chip"], [data-testid="compact-day"]', openEventDialog],
        ["Calendar week", "/calendar?view=week", '[data-testid="week-view"], [data-testid="compact-calendar"]'],
        ["Calendar day", "/calendar?view=day", '[data-testid="day-view"], [data-testid="compact-calendar"]'],
        ["tag page", "/tags/work", '[data-testid="tag-counts"]'],
        ["Trash", "/trash", '[data-testid="trash-count"]'],
        ["Settings", "/settings", "main h1"],
        ["Import", "/import", "main h1"],
        ["Export", "/export", "main h1"],
        ["the palette searching", "/tasks", '[data-testid="task-row"]', openPalette],
        ["the template dialog", "/tasks", '[data-testid="task-row"]', openTemplates],
        ["the timer", "/tasks", '[data-testid="task-row"]', openTimer],
      ];
      for (const [name, path, ready, act] of views) {
        await page.goto(path);
        await page.waitForSelector(ready);
        if (act) await act(page);
        for (const line of await axeViolations(page, RULES)) found.push(`${theme} ${width}px ${name}: ${line}`);
      }
      await ctx.close();
    }
  }
  for (const line of found) console.log("    " + line);
  assert(found.length === 0, `${found.length} violations`);
});

test("the accessibility tree names the editors, the fields, each row's controls and each day by what it holds", async ({ newContext }) => {
  const ctx = await newContext({ viewport: { width: 1280, height: 900 }, locale: "en-US" });
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto("/notes?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  const ids = await seedLibrary(page);
  /** The accessible names of `role` inside `scope`, read from the tree. */
  const names = async (scope, role) => {
    const tree = await scope.ariaSnapshot();
    return [...tree.matchAll(new RegExp(`- ${role} "([^"]+)"`, "g"))].map((m) => m[1]);
  };

  await page.goto("/");
  await page.getByRole("textbox", { name: "Journal entry" }).waitFor();
  const due = page.getByTestId("due-task").filter({ hasText: "Pay rent" });
  assertEqual(await names(due, "button"), ["Mark Pay rent as done", "Start timer for Pay rent"], "Today's row");

  await page.goto(`/notes/${ids.notes["Seed order"]}`);
  await page.getByRole("textbox", { name: "Note text" }).waitFor();
  assertEqual(await page.getByRole("img").count(), 0, "no unnamed images among the table's cells");

  await page.goto("/tasks");
  const row = page.getByTestId("task-row").filter({ hasText: "Call Mum" });
  await row.waitFor();
  assertEqual(await names(row, "checkbox"), ["Mark Call Mum as done"], "completion");
  assertEqual((await names(row, "button")).filter((n) => n !== "Call Mum"), ["Start timer for Call Mum", "Delete Call Mum"], "row buttons");
  await row.getByTestId("task-main").click();
  await page.getByRole("textbox", { name: "Due date" }).waitFor();

  await page.goto("/calendar?view=month");
  await page.getByTestId("month-chip").first().waitFor();
  // Each day's name is its date and the counts the cell draws.
  const days = await page.$$eval('[data-testid="month-day"]', (cells) =>
    cells.map((cell) => {
      const button = cell.querySelector('[data-testid="month-day-button"]');
      const more = /\+(\d+) more/.exec(cell.textContent)?.[1] ?? "0";
      return {
        name: button.getAttribute("aria-label"),
        today: button.getAttribute("aria-current") === "date",
        events: cell.querySelectorAll('[data-testid="month-chip"]').length + Number(more),
        notes: Number(cell.querySelector('[data-testid="note-count"]')?.textContent ?? 0),
        tasks: Number(cell.querySelector('[data-testid="task-count"]')?.textContent ?? 0),
        date: cell.getAttribute("data-date"),
      };
    }),
  );
  const plural = (n, noun) => (n === 0 ? [] : [`${n} ${noun}${n === 1 ? "" : "s"}`]);
  const wrong = [];
  for (const d of days) {
    const [y, m, day] = d.date.split("-").map(Number);
    const date = new Date(y, m - 1, day).toLocaleDateString("en-US", { weekday: "long", day: "numeric", month: "long" });
    const expected = [date, ...plural(d.events, "event"), ...plural(d.notes, "note"), ...plural(d.tasks, "task")].join(", ");
    if (d.name !== expected) wrong.push(`${d.date}: ${d.name} ≠ ${expected}`);
  }
  assertEqual(wrong, [], "day names");
  const today = days.filter((d) => d.today);
  assert(today.length === 1 && today[0].events >= 1 && today[0].notes >= 18 && today[0].tasks === 2, `today is marked and counts its entries: ${JSON.stringify(today)}`);
  await page.getByTestId("month-chip").filter({ hasText: "Lunch with Ben" }).click();
  const dialog = page.getByRole("dialog", { name: "Edit Event" });
  assertEqual(await names(dialog, "textbox"), ["Event title", "Date", "Start time", "End time", "Location", "Description"], "the event's fields");
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });

  // The compact month says which day is today and which is chosen.
  await page.setViewportSize({ width: 390, height: 800 });
  const todayCell = page.locator('[data-testid="compact-day"][aria-current="date"]');
  await todayCell.waitFor();
  assert(/^\w+day, \w+ \d+, \d+ events?, \d+ notes, 2 tasks$/.test(await todayCell.getAttribute("aria-label")), `compact today: ${await todayCell.getAttribute("aria-label")}`);
  await todayCell.click();
  assertEqual(await todayCell.getAttribute("aria-pressed"), "true", "the chosen day");
});
