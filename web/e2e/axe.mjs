// The accessibility rules engine (axe-core) in the browser tests: loaded into
// every page of a context, run over the page as it stands.
import { createRequire } from "node:module";

const axePath = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

/** Loads the engine into every page `ctx` opens. */
export const withAxe = (ctx) => ctx.addInitScript({ path: axePath });

/** Runs `rules` on the page as it stands; resolves with one line per failing element. */
export function axeViolations(page, rules) {
  return page.evaluate(async (values) => {
    // Transitions would have the engine read colours half way through a fade.
    document.head.append(Object.assign(document.createElement("style"), { textContent: "*,*::before,*::after{transition:none!important;animation:none!important}" }));
    const result = await window.axe.run(document, { runOnly: { type: "rule", values }, resultTypes: ["violations"] });
    return result.violations.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(" ")} — ${n.failureSummary.replace(/\s+/g, " ").slice(0, 220)}`));
  }, rules);
}
