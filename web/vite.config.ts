import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { defineConfig, type Plugin } from "vite";
import solid from "vite-plugin-solid";
import tailwindcss from "@tailwindcss/vite";
import { appVersionDefine } from "./app-version.ts";
import { fontFaces, listFirstScreenFaces } from "./tools/font-faces";
import { stampWorker } from "./tools/precache.mjs";

// Library chunks the host page fetches early (without running them): the views
// that need them then start at once. Grammars that the language list loads on
// demand stay in chunks of their own.
const EARLY_CHUNKS = [
  { name: "solid", test: /node_modules[\\/](solid-js|@solidjs)[\\/]/ },
  {
    // The editor's core and everything it imports, and nothing else: a group
    // that a module outside it imports back into would load out of order.
    name: "codemirror",
    test: /node_modules[\\/](@codemirror[\\/](state|view|language|commands|search|autocomplete|lint|streamparser)|@lezer[\\/](common|highlight|lr)|@marijn[\\/]find-cluster-break|style-mod|w3c-keyname|crelt)[\\/]/,
  },
  { name: "language-data", test: /node_modules[\\/]@codemirror[\\/]language-data[\\/]/ },
];

/** Adds module-preload links for the early library chunks to the host page. */
function preloadEarlyChunks(): Plugin {
  return {
    name: "quillmoor-preload-early-chunks",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(html, ctx) {
        const files = Object.values(ctx.bundle ?? {})
          .filter((c) => c.type === "chunk" && EARLY_CHUNKS.some((g) => c.name === g.name))
          .map((c) => c.fileName);
        const already = (f: string) => html.includes(`/${f}"`);
        return files
          .filter((f) => !already(f))
          .map((f) => ({ tag: "link", attrs: { rel: "modulepreload", crossorigin: true, href: `/${f}` }, injectTo: "head" as const }));
      },
    },
  };
}

/**
 * Where the build records its chunk graph for the start-size test: outside `dist`, which the host
 * embeds whole, and outside `node_modules`, which several checkouts may share (one's build would
 * answer for another's).
 */
export const CHUNK_GRAPH_FILE = path.resolve(import.meta.dirname, ".build/chunk-graph.json");

/** Writes each chunk's file, source module, size and imports, so a test can see what the start loads. */
function recordChunkGraph(): Plugin {
  return {
    name: "quillmoor-record-chunk-graph",
    apply: "build",
    generateBundle(_options, bundle) {
      const chunks = Object.values(bundle).flatMap((c) =>
        c.type === "chunk"
          ? [{
              file: c.fileName,
              module: c.facadeModuleId ? path.relative(import.meta.dirname, c.facadeModuleId) : null,
              isEntry: c.isEntry,
              isDynamicEntry: c.isDynamicEntry,
              bytes: Buffer.byteLength(c.code),
              imports: c.imports,
              css: [...(c.viteMetadata?.importedCss ?? [])],
            }]
          : [],
      );
      mkdirSync(path.dirname(CHUNK_GRAPH_FILE), { recursive: true });
      writeFileSync(CHUNK_GRAPH_FILE, JSON.stringify(chunks, null, 2));
    },
  };
}

/** Once every file is written, lists them with their hashes in the built service worker. */
function precacheEveryFile(): Plugin {
  let outDir = "";
  return {
    name: "quillmoor-precache-every-file",
    apply: "build",
    configResolved(config) {
      outDir = path.resolve(config.root, config.build.outDir);
    },
    closeBundle: {
      order: "post",
      handler() {
        stampWorker(outDir);
      },
    },
  };
}

export default defineConfig({
  plugins: [solid(), tailwindcss(), fontFaces(path.resolve(import.meta.dirname, "node_modules")), listFirstScreenFaces(), preloadEarlyChunks(), recordChunkGraph(), precacheEveryFile()],
  define: appVersionDefine(),
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    // The desktop host serves every file from its compiled-in catalogue;
    // hashed names keep browser caches honest between versions.
    assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        // Only the matched modules go into a group: pulling in their dependencies
        // would drag shared helpers (and with them the editor) into the start.
        codeSplitting: { groups: EARLY_CHUNKS, includeDependenciesRecursively: false },
      },
    },
  },
  server: { port: 1420, strictPort: true },
  preview: { port: 4173, strictPort: true },
});
