// Reads the page's first contentful paint from a running Chromium through its debugging port.
import { createRequire } from 'node:module';
import path from 'node:path';

const [port, webDir] = process.argv.slice(2);
const require = createRequire(path.join(webDir, 'package.json'));
const { chromium } = require('playwright-core');

const deadline = Date.now() + 20000;
let browser;
while (!browser && Date.now() < deadline) {
  try {
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
  } catch {
    await new Promise((r) => setTimeout(r, 50));
  }
}
if (!browser) throw new Error('no Chromium on port ' + port);
let painted = null;
while (painted === null && Date.now() < deadline) {
  const page = browser.contexts().flatMap((c) => c.pages())[0];
  if (page) {
    painted = await page.evaluate(() => {
      const p = performance.getEntriesByName('first-contentful-paint')[0];
      return p ? performance.timeOrigin + p.startTime : null;
    }).catch(() => null);
  }
  if (painted === null) await new Promise((r) => setTimeout(r, 50));
}
console.log(JSON.stringify({ first_paint_epoch_ms: painted }));
// Leave the browser running: the bench samples its memory next.
process.exit(painted === null ? 1 : 0);
