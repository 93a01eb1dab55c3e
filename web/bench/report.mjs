// Turns the raw figures of `scripts/bench` into one HTML page that opens
// offline: per measure a table (ratio to the comparison first) and a chart of
// cost against size, drawn with chart.js inlined into the page, and the load
// average while the run went on.
//   node web/bench/report.mjs <raw folder> <index.html>
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const [rawDir, outFile] = process.argv.slice(2);
const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const chartJs = readFileSync(path.join(webDir, "node_modules/chart.js/dist/chart.umd.min.js"), "utf8");
const read = (name) => {
  const file = path.join(rawDir, name);
  return existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : null;
};
const esc = (text) => String(text).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
const num = (x, digits = 1) => (typeof x === "number" && Number.isFinite(x) ? x.toFixed(digits) : "–");
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** One section: a title, a note, a table and charts (each `{ title, x, unit, series: {name: [[x, y]]} }`). */
const sections = [];
function section(title, note, head, rows, charts = []) {
  sections.push({ title, note, head, rows, charts });
}

// Desktop host beside Chromium's app window.
const desktop = read("desktop.json");
if (desktop) {
  const { host, chromium } = desktop.median;
  const measures = [["spawn to a drawn window", "start_ms", "ms"], ["idle memory (PSS)", "pss_mb", "MB"], ["idle memory (RSS)", "rss_mb", "MB"]];
  section(
    "Desktop start-up and memory",
    `Median of ${desktop.runs} runs, each on a fresh profile with nothing attached to either side, timed from spawn until a screenshot of the window first has a grey-level standard deviation above 0.03 (a drawn page); the comparison is Chromium's app window at 1200 × 800 on the same built page.${desktop.load ? ` Load average ${num(desktop.load[0], 1)} before, ${num(desktop.load[1], 1)} after.` : ""}`,
    ["measure", "ratio host / Chromium", "quillmoor host", "Chromium"],
    [
      ...measures.map(([label, key, unit]) => [label, num(host[key] / chromium[key], 2), `${num(host[key], 0)} ${unit}`, `${num(chromium[key], 0)} ${unit}`]),
      // Each engine's own processes, so that a change shows where it took or gave memory.
      ...[["quillmoor host", host], ["Chromium", chromium]].flatMap(([engine, m]) =>
        Object.entries(m.processes ?? {}).filter(([, p]) => p.rss_mb >= 1).map(([name, p]) => {
          const cell = `${num(p.rss_mb, 0)} MB RSS, ${num(p.pss_mb, 0)} MB PSS`;
          return [`idle memory: ${engine}, ${name}`, "", engine === "Chromium" ? "" : cell, engine === "Chromium" ? cell : ""];
        })),
    ],
    [{ title: "each run", x: "run", unit: "ms to a drawn window", kind: "bar", series: {
      host: desktop.all.host.map((r, i) => [i + 1, r[0]]), chromium: desktop.all.chromium.map((r, i) => [i + 1, r[0]]) } }],
  );
}

// Data store: the IndexedDB provider beside the in-memory one, at each size.
const store = read("store.json");
if (store) {
  const sizes = [...new Set(store.map((r) => r.notes))].sort((a, b) => a - b);
  const ops = Object.keys(store[0]).filter((k) => !["provider", "notes", "tasks"].includes(k));
  const at = (provider, notes) => store.find((r) => r.provider === provider && r.notes === notes) ?? {};
  const rows = [];
  for (const op of ops) {
    for (const n of sizes) {
      const idb = at("indexeddb", n)[op];
      const mem = at("memory", n)[op];
      const ratio = typeof mem !== "number" ? "(IndexedDB only)" : mem > 0 ? num(idb / mem, 1) : "(memory under 0.01 ms)";
      rows.push([op, ratio, n.toLocaleString("en"), num(idb, 2), num(mem, 2)]);
    }
  }
  const shared = ops.filter((op) => typeof at("memory", sizes[0])[op] === "number");
  section(
    "Data store",
    "Median milliseconds per operation in Chromium; the comparison is the in-memory provider on the same records.",
    ["operation", "ratio IndexedDB / memory", "notes", "IndexedDB ms", "memory ms"],
    rows,
    [
      { title: "IndexedDB provider", x: "notes", unit: "ms", log: true, series: Object.fromEntries(ops.map((op) => [op, sizes.map((n) => [n, at("indexeddb", n)[op]])])) },
      { title: "in-memory provider", x: "notes", unit: "ms", log: true, series: Object.fromEntries(shared.map((op) => [op, sizes.map((n) => [n, at("memory", n)[op]])])) },
    ],
  );
}

// Editor: the note page's path beside the editor opened directly, at each note size.
const editorFiles = readdirSync(rawDir).filter((f) => /^editor-\d+\.json$/.test(f));
if (editorFiles.length) {
  const split = (text) => String(text).split("/").map((x) => Number(x.trim()));
  const sizes = editorFiles.map((f) => {
    const runs = JSON.parse(readFileSync(path.join(rawDir, f), "utf8"));
    return {
      bytes: runs[0].bytes,
      viaPage: median(runs.map((r) => r["open (page path) ms"])),
      direct: median(runs.map((r) => r["open (direct) ms"])),
      middle: median(runs.map((r) => split(r["middle median/p95/max ms"])[0])),
      middleP95: median(runs.map((r) => split(r["middle median/p95/max ms"])[1])),
      end: median(runs.map((r) => split(r["end median/p95/max ms"])[0])),
      endP95: median(runs.map((r) => split(r["end median/p95/max ms"])[1])),
      caret: runs.every((r) => r["caret drawn"]),
    };
  }).sort((a, b) => a.bytes - b.bytes);
  const kb = (b) => Math.round(b / 1024);
  section(
    "Editor",
    "Median of 3 runs in Chromium. Opening: through the note page beside the editor opened directly on the same text. Keystrokes: median and 95th percentile of 100 typed characters, dispatch and the next layout pass.",
    ["note size", "ratio page / direct open", "open via page ms", "open direct ms", "keystroke middle ms (median / p95)", "keystroke end ms (median / p95)", "caret drawn"],
    sizes.map((s) => [`${kb(s.bytes)} KB`, num(s.viaPage / s.direct, 2), num(s.viaPage), num(s.direct), `${num(s.middle, 2)} / ${num(s.middleP95, 2)}`, `${num(s.end, 2)} / ${num(s.endP95, 2)}`, s.caret ? "yes" : "no"]),
    [
      { title: "opening", x: "KB", unit: "ms", series: { "via page": sizes.map((s) => [kb(s.bytes), s.viaPage]), direct: sizes.map((s) => [kb(s.bytes), s.direct]) } },
      { title: "a keystroke (median)", x: "KB", unit: "ms", series: { middle: sizes.map((s) => [kb(s.bytes), s.middle]), end: sizes.map((s) => [kb(s.bytes), s.end]) } },
    ],
  );
}

// The note editor beside a plain CodeMirror view with only the Markdown language, opened and typed in turns.
const compared = read("editor-compare.json");
if (compared) {
  const kb = (b) => Math.round(b / 1024);
  // Older runs wrote the rows alone, all of Markdown.
  const rows = [...(Array.isArray(compared) ? compared : compared.comparison)].map((r) => ({ kind: "markdown", ...r }))
    .sort((a, b) => a.kind.localeCompare(b.kind) || a.bytes - b.bytes);
  section(
    "Opening and typing: note editor beside a plain view",
    "Markdown and plain text at each size. Opening: ms to the first frame. Typing: median ms per keystroke at the end of the note, the two editors side by side taking turns, right after opening and once parsed. Goals: keystrokes within 1.1× of the plain view; opening 5 MB within 5× of 1 MB.",
    ["note", "ratio ours / plain, open", "ratio ours / plain, just opened", "ratio ours / plain, parsed", "plain open ms", "ours open ms", "plain, just opened", "ours, just opened", "plain, parsed", "ours, parsed"],
    rows.map((r) => [`${r.kind}, ${kb(r.bytes)} KB`, num(r["ours open ms"] / r["plain open ms"], 2), num(r["ours, just opened"] / r["plain, just opened"], 2), num(r["ours, parsed"] / r["plain, parsed"], 2),
      num(r["plain open ms"]), num(r["ours open ms"]), num(r["plain, just opened"]), num(r["ours, just opened"]), num(r["plain, parsed"]), num(r["ours, parsed"])]),
    ["markdown", "text"].flatMap((kind) => {
      const of = rows.filter((r) => r.kind === kind && r["ours open ms"] !== undefined);
      if (!of.length) return [];
      return [
        { title: `opening, ${kind}`, x: "KB", unit: "ms", series: { plain: of.map((r) => [kb(r.bytes), r["plain open ms"]]), ours: of.map((r) => [kb(r.bytes), r["ours open ms"]]) } },
        { title: `a keystroke (median), ${kind}`, x: "KB", unit: "ms", series: Object.fromEntries(["plain, just opened", "ours, just opened", "plain, parsed", "ours, parsed"].map((k) => [k, of.map((r) => [kb(r.bytes), r[k]])])) },
      ];
    }),
  );
  if (!Array.isArray(compared) && compared.tables?.length) {
    section(
      "Typing in a note of small tables",
      "Median ms per keystroke typed into a table cell of a short note of small tables, beside the same note with its tables as plain text (pipes turned into slashes), both in the note editor, taking turns. Goal: within 1.2×.",
      ["note", "ratio tables / text", "tables ms", "as text ms"],
      compared.tables.map((r) => [`${r.tables} tables, ${kb(r.bytes)} KB`, num(r["ratio tables / text"], 2), num(r["tables ms"]), num(r["as text ms"])]),
    );
  }
}

// Vitest benchmarks (repeating rules beside rrule): each group's first bench is ours, the others its comparison.
const recurrence = read("recurrence.json");
if (recurrence) {
  for (const file of recurrence.files) {
    for (const group of file.groups) {
      const [ours, ...others] = group.benchmarks;
      const byName = Object.fromEntries(group.benchmarks.map((b) => [b.name, b]));
      section(
        group.fullName.replace(/^.*\.bench\.ts > /, ""),
        `Vitest bench, mean milliseconds per run (${ours.sampleCount} samples of ${ours.name}).`,
        ["implementation", `ratio to ${ours.name}`, "mean ms", "p99 ms", "runs per second"],
        [ours, ...others].map((b) => [b.name, num(b.mean / byName[ours.name].mean, 2), num(b.mean, 3), num(b.p99, 3), num(b.hz, 0)]),
        [{ title: "mean per run", x: "implementation", unit: "ms", kind: "bar", series: { "mean ms": group.benchmarks.map((b) => [b.name, b.mean]) } }],
      );
    }
  }
}

// Import of a generated vault: no second implementation to run beside it, so the ratio is the
// cost per note against the smallest vault's (1.0 is a straight line).
const imported = read("import-bench.json");
if (imported) {
  const rows = [...imported].sort((a, b) => a.notes - b.notes);
  const perNote = (r) => r.totalMs / r.notes;
  section(
    "Import of a generated vault",
    "Milliseconds in Chromium from picking the vault folder in the Import view until its result panel shows: reading, parsing and storing. Goal: 10,000 notes under 10 s.",
    ["notes", `ratio ms per note to ${rows[0].notes.toLocaleString("en")} notes`, "total ms", "notes imported"],
    rows.map((r) => [r.notes.toLocaleString("en"), num(perNote(r) / perNote(rows[0]), 2), num(r.totalMs, 0), r.imported]),
    [{ title: "import time", x: "notes", unit: "ms", series: { totalMs: rows.map((r) => [r.notes, r.totalMs]) } }],
  );
}

// Opening a big imported note from the Notes list beside opening it by its address.
const opened = read("open-path-bench.json");
if (opened) {
  const rows = [...opened].sort((a, b) => a.MB - b.MB);
  const first = rows[0];
  section(
    "Opening a big imported note: from the Notes list and by its address",
    `Median of 3 runs each, the two ways taking turns, in Chromium: from the click on the note's row (or from the address's load event, and from the start of its navigation) until a key typed at the note's end, pressed as soon as its text shows, is drawn. The note (plain lines, each with a tag and a wiki link) and the notes it links to were imported through the Import view. Goals at 5 MB: the two ways within 1.2× of each other, under 1.5 s, at most 5× the time at ${first.MB} MB.`,
    ["note", "ratio list / address (from its load)", "ratio list / address (from its navigation)", `ratio list to ${first.MB} MB`, "list ms", "address ms from its load", "address ms from its navigation", "list: text drawn ms", "address: text drawn ms", "load average before / after"],
    rows.map((r) => [`${r.MB} MB`, num(r["ratio list / address from its load"], 2), num(r["ratio list / address from its navigation"], 2), num(r["list: key accepted ms"] / first["list: key accepted ms"], 2),
      num(r["list: key accepted ms"], 0), num(r["address: key accepted ms from its load"], 0), num(r["address: key accepted ms from its navigation"], 0), num(r["list: text drawn ms"], 0), num(r["address: text drawn ms"], 0), r["load before / after"]]),
    [{ title: "a key accepted at the end", x: "MB", unit: "ms", series: {
      "from the list": rows.map((r) => [r.MB, r["list: key accepted ms"]]),
      "by address, from its load": rows.map((r) => [r.MB, r["address: key accepted ms from its load"]]),
      "by address, from its navigation": rows.map((r) => [r.MB, r["address: key accepted ms from its navigation"]]) } }],
  );
}

// Calendar: each number of repeating series beside the same views with the single events alone.
const calendar = read("calendar-bench.json");
if (calendar) {
  const rows = [...calendar].sort((a, b) => a.series - b.series);
  const base = rows.find((r) => r.series === 0) ?? rows[0];
  const first = (r) => r["first month (ms)"];
  const views = ["month", "week", "day"];
  const paging = (view) => (r) => r[`page ${view} (ms)`];
  section(
    "Calendar",
    `Median of 7 runs in Chromium (Europe/Berlin): navigation to the drawn month, and one step forward in the month, week and day views (the click's update and the layout it forces), with repeating series begun one to five years ago beside ${base.singles.toLocaleString("en")} single events; the comparison is the same view with the single events alone (0 series). Goals at 500 series: first month under 200 ms; each paging under 50 ms and within 1.5× of the single events alone.`,
    ["repeating series", "ratio first month to single events alone", "first month ms", ...views.flatMap((v) => [`ratio page ${v} to single events alone`, `page ${v} ms`])],
    rows.map((r) => [r.series.toLocaleString("en"), num(first(r) / first(base), 2), num(first(r), 0), ...views.flatMap((v) => [num(paging(v)(r) / paging(v)(base), 2), num(paging(v)(r), 1)])]),
    [{ title: "cost against repeating series", x: "repeating series", unit: "ms", series: { "first month": rows.map((r) => [r.series, first(r)]), ...Object.fromEntries(views.map((v) => [`page ${v}`, rows.map((r) => [r.series, paging(v)(r)])])) } }],
  );
}

// Cold start in both engines: the same milestones on the same library, Chromium beside the desktop window.
const coldFiles = { Chromium: "cold-start-bench.json", "desktop window": "desktop-cold-start-bench.json" };
const cold = Object.fromEntries(Object.entries(coldFiles).map(([engine, file]) => [engine, read(file)]).filter(([, rows]) => Array.isArray(rows) && rows.length));
if (Object.keys(cold).length) {
  const engines = Object.keys(cold);
  const sizeKey = "notes and tasks";
  // Every engine's measures; one only the desktop has (from the process start) shows "–" for Chromium.
  const milestones = [...new Set(Object.values(cold).flatMap((rows) => Object.keys(rows[0])))].filter((k) => k !== sizeKey);
  const sizes = [...new Set(Object.values(cold).flatMap((rows) => rows.map((r) => r[sizeKey])))].sort((a, b) => a - b);
  const at = (engine, n) => cold[engine]?.find((r) => r[sizeKey] === n) ?? {};
  const growth = (engine, m, n) => num(at(engine, n)[m] / at(engine, sizes[0])[m], 2);
  const rows = milestones.flatMap((m) => sizes.map((n) => [m, num(at("desktop window", n)[m] / at("Chromium", n)[m], 2), n.toLocaleString("en"),
    ...engines.map((e) => num(at(e, n)[m], 0)), ...engines.map((e) => growth(e, m, n))]));
  section(
    "Cold start: first screens",
    `Median ms of 3 runs from the start of the navigation (or the click) to the first frame that shows the screen; every desktop run is a fresh host process. Growth is the time against the time at ${sizes[0].toLocaleString("en")} notes. Goal: within 1.5× of it at 10,000, under 300 ms from the click.`,
    ["milestone", "ratio desktop / Chromium", sizeKey, ...engines.map((e) => `${e} ms`), ...engines.map((e) => `${e} growth`)],
    rows,
    engines.map((e) => ({ title: e, x: sizeKey, unit: "ms", log: true, series: Object.fromEntries(milestones.filter((m) => m in cold[e][0]).map((m) => [m, sizes.map((n) => [n, at(e, n)[m]])])) })),
  );
}

// Benchmarks added later write a list of rows: shown as they are, numbers charted against the first numeric column.
for (const f of readdirSync(rawDir).filter((f) => f.endsWith("-bench.json") && !["import-bench.json", "calendar-bench.json", "open-path-bench.json", ...Object.values(coldFiles)].includes(f))) {
  const rows = JSON.parse(readFileSync(path.join(rawDir, f), "utf8"));
  if (!Array.isArray(rows) || rows.length === 0) continue;
  const head = Object.keys(rows[0]);
  const numeric = head.filter((k) => rows.every((r) => typeof r[k] === "number"));
  const [x, ...rest] = numeric;
  const timed = rest.filter((k) => /ms$/i.test(k));
  const ys = timed.length ? timed : rest;
  section(f.replace(/\.json$/, ""), "Rows as the benchmark wrote them.", head, rows.map((r) => head.map((k) => (typeof r[k] === "number" ? num(r[k], 2) : String(r[k])))),
    x && ys.length ? [{ title: f.replace(/\.json$/, ""), x, unit: "", series: Object.fromEntries(ys.map((y) => [y, rows.map((r) => [r[x], r[y]])])) }] : []);
}

// The machine's load while it ran.
const loadText = existsSync(path.join(rawDir, "load.txt")) ? readFileSync(path.join(rawDir, "load.txt"), "utf8") : "";
const load = loadText.trim().split("\n").filter(Boolean).map((l) => l.split(" ").map(Number));
const t0 = load[0]?.[0] ?? 0;

// Ratio columns stand out: a table's comparison is read first.
const isRatio = (head) => String(head).startsWith("ratio");
let chartId = 0;
const charts = [];
const chartHtml = (c) => {
  const id = `chart${chartId++}`;
  charts.push({ id, ...c });
  return `<figure><figcaption>${esc(c.title)}</figcaption><canvas id="${id}" width="440" height="240"></canvas></figure>`;
};
const body = sections.map((s) => `<section><h2>${esc(s.title)}</h2><p class="note">${esc(s.note)}</p>
<table><thead><tr>${s.head.map((h) => `<th class="${isRatio(h) ? "ratio" : ""}">${esc(h)}</th>`).join("")}</tr></thead>
<tbody>${s.rows.map((r) => `<tr>${r.map((c, i) => `<td class="${isRatio(s.head[i]) ? "ratio" : ""}">${esc(c)}</td>`).join("")}</tr>`).join("\n")}</tbody></table>
<div class="charts">${s.charts.map(chartHtml).join("")}</div></section>`).join("\n");
const loadChart = load.length
  ? chartHtml({ title: "load average (1, 5, 15 min) against seconds into the run", x: "s", unit: "load", series: {
      "1 min": load.map((l) => [l[0] - t0, l[1]]), "5 min": load.map((l) => [l[0] - t0, l[2]]), "15 min": load.map((l) => [l[0] - t0, l[3]]) } })
  : "<p>No load samples.</p>";
const loads = load.map((l) => l[1]);
const duration = load.length ? load.at(-1)[0] - t0 : 0;

const html = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>quillmoor benchmarks</title>
<style>
body{font:14px/1.45 system-ui,sans-serif;margin:24px auto;max-width:1100px;color:#1f2328;padding:0 16px}
h1{font-size:22px}h2{font-size:17px;margin-top:32px;border-bottom:1px solid #d0d7de;padding-bottom:4px}
.note{color:#57606a;margin:4px 0 8px}table{border-collapse:collapse;margin:8px 0}
th,td{border:1px solid #d0d7de;padding:3px 8px;text-align:right}th:first-child,td:first-child{text-align:left}
th{background:#f6f8fa}.ratio{font-weight:600;background:#fff8c5}
.charts{display:flex;flex-wrap:wrap;gap:16px}figure{margin:0;width:440px}figcaption{font-size:12px;color:#57606a}
</style></head><body>
<h1>quillmoor benchmarks</h1>
<p>${esc(new Date().toISOString())} on ${esc(os.hostname())}: ${os.cpus().length} × ${esc(os.cpus()[0]?.model ?? "CPU")}, ${Math.round(os.totalmem() / 2 ** 30)} GB.
Run took ${Math.round(duration / 60)} min; load average (1 min) while it ran: min ${num(Math.min(...loads), 2)}, median ${num(loads.length ? median(loads) : NaN, 2)}, max ${num(Math.max(...loads), 2)}.</p>
<section><h2>Machine load</h2>${loadChart}</section>
${body}
<script>${chartJs.replace(/<\/script/gi, "<\\/script")}</script>
<script>
const charts = ${JSON.stringify(charts)};
const colors = ["#0969da", "#cf222e", "#1a7f37", "#8250df", "#bc4c00", "#0550ae", "#6e7781", "#bf3989", "#116329"];
for (const c of charts) {
  const bar = c.kind === "bar";
  const names = Object.keys(c.series);
  new Chart(document.getElementById(c.id), {
    type: bar ? "bar" : "line",
    data: bar
      ? { labels: [...new Set(names.flatMap((n) => c.series[n].map((p) => p[0])))], datasets: names.map((n, i) => ({ label: n, data: c.series[n].map((p) => p[1]), backgroundColor: colors[i % colors.length] })) }
      : { datasets: names.map((n, i) => ({ label: n, data: c.series[n].filter((p) => typeof p[1] === "number").map(([x, y]) => ({ x, y })), borderColor: colors[i % colors.length], backgroundColor: colors[i % colors.length], pointRadius: 3, tension: 0 })) },
    options: { animation: false, responsive: false, plugins: { legend: { labels: { boxWidth: 10, font: { size: 10 } } } },
      scales: bar ? { y: { title: { display: true, text: c.unit } } }
        : { x: { type: c.log ? "logarithmic" : "linear", title: { display: true, text: c.x } }, y: { type: c.log ? "logarithmic" : "linear", title: { display: true, text: c.unit } } } },
  });
}
</script></body></html>`;
writeFileSync(outFile, html);
console.log(`wrote ${outFile}: ${sections.length} measures, ${charts.length} charts`);
