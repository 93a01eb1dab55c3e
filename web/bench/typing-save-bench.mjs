// On-demand benchmark of typing on the note page of the built app in Chromium, with its saves
// and its copy of unsaved text going on: a note of `kb` KB is opened and `chars` characters are
// typed at its end, 40 ms apart (typing that never pauses for the quiet time). Prints, per
// keystroke, the time from the key going down to the next frame (median, 95th percentile, worst),
// the long tasks (over 50 ms) seen while typing, and how many saves were written.
//   cd web && npx vite build && node bench/typing-save-bench.mjs [kb] [chars] [runs]   (default 5120 300 3)
import os from "node:os";
import { launchChromium, startPreview } from "../e2e/harness.mjs";

const kb = Number(process.argv[2]) || 5120;
const chars = Number(process.argv[3]) || 300;
const runs = Number(process.argv[4]) || 3;

const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * q))];

const preview = await startPreview();
const browser = await launchChromium();
const results = [];
try {
  for (let run = 0; run < runs; run++) {
    const ctx = await browser.newContext({ baseURL: preview.baseURL, viewport: { width: 1200, height: 800 } });
    await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
    const page = await ctx.newPage();
    await page.goto("/notes?devapi");
    await page.waitForFunction(() => window.__qm_store !== undefined);
    const id = await page.evaluate(async (size) => {
      // Short paragraphs: one paragraph of megabytes is a case of the Markdown parser's own.
      const line = "Some words of a long note, with **bold** and a [link](https://example.com) now and then.\n\n";
      const content = line.repeat(Math.ceil(size / line.length)).slice(0, size);
      return (await window.__qm_store.createNote({ title: "Big", content })).id;
    }, kb * 1024);
    await page.goto(`/notes/${id}?devapi`);
    await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.length > 0);
    await page.locator(".cm-content").click();
    await page.keyboard.press("Control+End");
    await page.waitForTimeout(1500);
    await page.evaluate(() => {
      const w = window;
      w.__bench = { keys: [], long: [], saves: 0 };
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) w.__bench.long.push(e.duration);
      }).observe({ type: "longtask" });
      document.addEventListener(
        "keydown",
        () => {
          const start = performance.now();
          requestAnimationFrame(() => setTimeout(() => w.__bench.keys.push(performance.now() - start), 0));
        },
        true,
      );
      const update = w.__qm_store.updateNote.bind(w.__qm_store);
      w.__qm_store.updateNote = (...args) => {
        w.__bench.saves++;
        return update(...args);
      };
    });
    const began = Date.now();
    await page.keyboard.type("x".repeat(chars), { delay: 40 });
    const typingMs = Date.now() - began;
    await page.waitForTimeout(1000);
    const b = await page.evaluate(() => window.__bench);
    results.push({
      median: quantile(b.keys, 0.5),
      p95: quantile(b.keys, 0.95),
      worst: Math.max(...b.keys),
      longTasks: b.long.length,
      longestTask: b.long.length ? Math.max(...b.long) : 0,
      saves: b.saves,
      typingMs,
    });
    await ctx.close();
  }
} finally {
  await browser.close();
  await preview.stop();
}
const f = (x) => x.toFixed(1);
console.log(`note ${kb} KB, ${chars} keystrokes 40 ms apart, ${runs} runs, load average ${os.loadavg().map((x) => x.toFixed(1)).join(" ")}`);
for (const r of results)
  console.log(
    `  key to frame: median ${f(r.median)} ms, p95 ${f(r.p95)} ms, worst ${f(r.worst)} ms; long tasks ${r.longTasks} (longest ${f(r.longestTask)} ms); saves ${r.saves} in ${r.typingMs} ms`,
  );
