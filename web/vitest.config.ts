import { defineConfig } from "vitest/config";
import solid from "vite-plugin-solid";
import { appVersionDefine } from "./app-version";

export default defineConfig({
  plugins: [solid()],
  define: appVersionDefine(),
  resolve: { conditions: ["development", "browser"] },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/test-setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    server: { deps: { inline: [/solid-js/, /@solidjs/] } },
  },
});
