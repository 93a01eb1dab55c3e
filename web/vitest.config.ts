import { defineConfig } from "vitest/config";
import solid from "vite-plugin-solid";
import { appVersionDefine } from "./app-version.ts";

export default defineConfig({
  plugins: [solid()],
  define: appVersionDefine(),
  resolve: { conditions: ["development", "browser"] },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/test-setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // Generous: the whole suite must pass on a machine busy with other work.
    testTimeout: 30_000,
    server: { deps: { inline: [/solid-js/, /@solidjs/] } },
  },
});
