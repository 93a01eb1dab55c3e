import { defineConfig } from "vitest/config";
import path from "node:path";
import solid from "vite-plugin-solid";
import { appVersionDefine } from "./app-version.ts";
import { fontFaces } from "./tools/font-faces";

// Component tests render real views in jsdom; on a machine busy with other
// builds one can take many seconds, which is slowness, not a fault.
const TEST_TIMEOUT_MS = 60_000;

export default defineConfig({
  plugins: [solid(), fontFaces(path.resolve(import.meta.dirname, "node_modules"))],
  define: appVersionDefine(),
  // The browser build in its development form, once: views, the testing
  // library and icon modules must share one Solid for reactivity to be real.
  resolve: { conditions: ["development", "browser"], dedupe: ["solid-js", "@solidjs/router"] },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/test-setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    testTimeout: TEST_TIMEOUT_MS,
    hookTimeout: TEST_TIMEOUT_MS,
    server: { deps: { inline: [/solid-js/, /@solidjs/] } },
  },
});
