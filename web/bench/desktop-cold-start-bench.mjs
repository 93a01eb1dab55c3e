// On-demand benchmark of the first screens on a cold start in the desktop window, the twin of
// cold-start-bench.mjs (Chromium): the same library of N notes and as many tasks, the same clicks
// and opens, timed by the same page-side code (the first frame after the element shows, from the
// start of the navigation or the click). Every run is a fresh host process on the seeded profile.
//   cmake --build build/desktop --target qm_bench && cd web && node bench/desktop-cold-start-bench.mjs [counts...]   (default 100 10000)
// With --trace, each click is done once per size, and what the page asked of IndexedDB around it
// (and when it was busy) is printed instead of the figures: what a click waits behind.
// Needs DISPLAY; starts an Xvfb of its own when it is unset.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { CLICKS, MILESTONES, OPENS, emptyFigures, idbTracer, median, recorder, row, seed, timeClick, traceLines } from "./cold-start-library.mjs";

const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
const tracing = process.argv.includes("--trace");
const sizes = counts.length ? counts : [100, 10_000];
const RUNS = 3;
const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const qmBench = path.join(top, "build/desktop/qm_bench");
if (!existsSync(qmBench)) throw new Error(`${qmBench} is missing: cmake --build build/desktop --target qm_bench`);

// In the page, polled: once the page has started, times `click` (once) and answers with its
// milliseconds beside the marks of the start (and, `settleMs` after the view showed, the trace).
function clickOnce(click, timeClick, settleMs = 0) {
  const marks = window.__qmColdStart;
  if (!marks) return null;
  const state = (window.__qmClick ??= {});
  if (!state.started) {
    state.started = true;
    timeClick(click).then(
      (ms) => ((state.ms = ms), (state.at = performance.now())),
      (error) => (state.thrown = String(error)),
    );
  }
  if (state.thrown) return { thrown: state.thrown };
  if (state.ms === undefined || marks.header === undefined || performance.now() - state.at < settleMs) return null;
  return { ...marks, click: state.ms, trace: window.__qmTrace };
}

// In the page, polled: seeds the library once Today has made the database; answers true when stored.
function seedOnce(n, ready, seedLibrary) {
  const state = (window.__qmSeeding ??= { done: null });
  if (!state.started && document.querySelector(ready)) {
    state.started = true;
    seedLibrary(n).then(
      () => (state.done = true),
      (error) => (state.done = { thrown: String(error) }),
    );
  }
  return state.done;
}

// In the page, polled: answers when the view opened is painted, with how many notes the profile holds.
async function viewPainted() {
  const marks = window.__qmColdStart;
  if (!marks || marks.view === undefined) return null;
  const db = await new Promise((resolve, reject) => {
    const open = indexedDB.open("quillmoor");
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const stored = await new Promise((resolve, reject) => {
    const count = db.transaction("notes").objectStore("notes").count();
    count.onsuccess = () => resolve(count.result);
    count.onerror = () => reject(count.error);
  });
  db.close();
  return { ...marks, stored };
}

const call = (fn, ...args) => `return await (${fn})(${args.map((a) => (typeof a === "function" ? String(a) : JSON.stringify(a))).join(", ")});`;

/** A display to draw on: the caller's, or an Xvfb of our own. */
async function display() {
  if (process.env.DISPLAY) return { name: process.env.DISPLAY, stop() {} };
  const n = [...Array(30).keys()].map((i) => 140 + i).find((i) => !existsSync(`/tmp/.X11-unix/X${i}`) && !existsSync(`/tmp/.X${i}-lock`));
  const xvfb = spawn("Xvfb", [`:${n}`, "-screen", "0", "1400x1000x24", "-nolisten", "tcp"], { stdio: "ignore" });
  for (let i = 0; i < 100 && !existsSync(`/tmp/.X11-unix/X${n}`); i++) await new Promise((r) => setTimeout(r, 50));
  return { name: `:${n}`, stop: () => xvfb.kill() };
}

/** Runs qm_bench with its page scripts in files of a scratch folder; its one line of JSON. */
function runHost(env, scratch, args, scripts) {
  const files = Object.entries(scripts).map(([name, text]) => {
    const file = path.join(scratch, `${name}.js`);
    writeFileSync(file, text);
    return file;
  });
  const startedAt = Date.now();
  const out = spawnSync(qmBench, [...args, ...files], { env, encoding: "utf8", timeout: 240_000 });
  const answer = JSON.parse(out.stdout.trim().split("\n").at(-1) || "null");
  if (out.status !== 0 || !answer || answer.thrown) throw new Error(`qm_bench ${args.join(" ")} failed: ${answer?.thrown ?? out.stderr}`);
  return { answer, startedAt };
}

const screen = await display();
try {
  const rows = [];
  for (const n of sizes) {
    const root = mkdtempSync(path.join(os.tmpdir(), "qm-bench-cold-"));
    const env = { ...process.env, DISPLAY: screen.name, HOME: root, XDG_DATA_HOME: `${root}/data`, XDG_CACHE_HOME: `${root}/cache`, XDG_CONFIG_HOME: `${root}/config` };
    try {
      runHost(env, root, ["prepare"], { seed: call(seedOnce, n, MILESTONES.todayReady, seed) });
      if (tracing) {
        for (const click of CLICKS) {
          const start = `(${recorder})(${JSON.stringify({ header: MILESTONES.header, journal: MILESTONES.journal })});(${idbTracer})();`;
          const { answer } = runHost(env, root, ["cold", "today"], { start, until: call(clickOnce, click, timeClick, 1500) });
          console.log(traceLines(`${n} notes and tasks, ${click.label}`, answer.trace, answer.click).join("\n"));
        }
        continue;
      }
      const figures = emptyFigures();
      const execToHeader = [];
      const starting = (watched) => `(${recorder})(${JSON.stringify(watched)});`;
      for (let run = 0; run < RUNS; run++) {
        for (const click of CLICKS) {
          const today = runHost(env, root, ["cold", "today"], {
            start: starting({ header: MILESTONES.header, journal: MILESTONES.journal }),
            until: call(clickOnce, click, timeClick),
          });
          figures["Today's header"].push(today.answer.header);
          figures["journal painted"].push(today.answer.journal);
          figures[click.label].push(today.answer.click);
          execToHeader.push(today.answer.origin + today.answer.header - today.startedAt);
        }
        for (const open of OPENS) {
          const view = runHost(env, root, ["cold", open.path.slice(1)], { start: starting({ view: open.selector }), until: call(viewPainted) });
          if (view.answer.stored < n) throw new Error(`the profile holds ${view.answer.stored} notes, not ${n}`);
          figures[open.label].push(view.answer.view);
        }
      }
      rows.push({ ...row(n, figures), "process start → Today's header": Math.round(median(execToHeader)) });
      console.error(`done: ${n}`);
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  }
  if (!tracing) console.table(rows);
  if (process.env.QM_BENCH_JSON) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify(rows)); // for scripts/bench
} finally {
  screen.stop();
}
