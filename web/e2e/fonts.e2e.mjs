// The page's own fonts: the three families load from the page's origin, and
// the page asks no other origin for anything.
import { test, assert, assertEqual } from "./harness.mjs";

test("Inter, Source Serif 4 and JetBrains Mono load from the page itself, and no other origin is asked", async ({ newContext, baseURL }) => {
  const ctx = await newContext({ viewport: { width: 1280, height: 800 } });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  const page = await ctx.newPage();
  const foreign = [];
  const fonts = [];
  page.on("request", (r) => {
    const url = new URL(r.url());
    if (url.origin !== new URL(baseURL).origin && !url.protocol.startsWith("data")) foreign.push(r.url());
    if (r.resourceType() === "font") fonts.push(url.pathname);
  });
  await page.goto("/today?devapi");
  await page.waitForSelector('[data-testid="today"] .cm-line');
  const loaded = await page.evaluate(async () => {
    // Ask for each face the page uses, as a view would, then see which loaded.
    await Promise.all(['16px "Inter"', '600 16px "Inter"', '17px "Source Serif 4"', 'italic 17px "Source Serif 4"', '14px "JetBrains Mono"'].map((f) => document.fonts.load(f, "Ab")));
    await document.fonts.ready;
    return [...document.fonts].filter((f) => f.status === "loaded").map((f) => `${f.family.replace(/"/g, "")} ${f.weight} ${f.style}`).sort();
  });
  for (const face of ["Inter 400 normal", "Inter 600 normal", "Source Serif 4 400 normal", "Source Serif 4 400 italic", "JetBrains Mono 400 normal"]) {
    assert(loaded.includes(face), `${face} not loaded; loaded: ${loaded.join(", ")}`);
  }
  assert(fonts.length > 0 && fonts.every((p) => p.startsWith("/assets/") && p.endsWith(".woff2")), `font requests: ${fonts.join(", ")}`);
  assertEqual(foreign, [], "requests to other origins");
});
