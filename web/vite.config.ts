import { defineConfig } from "vite";
import solid from "vite-plugin-solid";
import tailwindcss from "@tailwindcss/vite";

export default defineConfig({
  plugins: [solid(), tailwindcss()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    // The desktop host serves every file from its compiled-in catalogue;
    // hashed names keep browser caches honest between versions.
    assetsInlineLimit: 0,
  },
  server: { port: 1420, strictPort: true },
  preview: { port: 4173, strictPort: true },
});
