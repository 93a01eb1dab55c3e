// Lint rules of the page: the TypeScript rules with type information, Solid's
// reactive rules, and no unused code or floating promises.
import js from "@eslint/js";
import solid from "eslint-plugin-solid/configs/typescript";
import globals from "globals";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**", "public/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
      globals: { ...globals.browser },
    },
    rules: {
      "@typescript-eslint/no-floating-promises": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_", caughtErrors: "none" }],
      // The store's methods are async even where nothing is awaited, so that a
      // throw reaches every caller as a rejected promise, the same in both stores.
      "@typescript-eslint/require-await": "off",
    },
  },
  { files: ["src/**/*.{ts,tsx}"], ...solid },
  {
    files: ["src/**/*.{ts,tsx}"],
    rules: {
      // These run their callback later, like an event handler or a timer, outside
      // any tracking scope: a signal read there reads its current value on purpose.
      "solid/reactivity": ["warn", { customReactiveFunctions: ["onWindowEvent", "onSettingsChanged", "guardUnsavedWork", "queueMicrotask"] }],
    },
  },
  {
    files: ["src/views/notes/note-page/FormatBar.tsx"],
    // The toolbar's icons are the editor's own constant SVG markup, never user text.
    rules: { "solid/no-innerhtml": "off" },
  },
  {
    files: ["src/**/*.test.{ts,tsx}", "src/test-kit/**", "src/**/*-test-kit.{ts,tsx}", "src/**/__fixtures__/**", "src/**/test-support.ts", "bench/**/*.ts"],
    rules: {
      // Tests reach into fakes, mocks and parsed JSON whose shape the test itself asserts.
      "@typescript-eslint/no-unsafe-assignment": "off",
      "@typescript-eslint/no-unsafe-member-access": "off",
      "@typescript-eslint/no-unsafe-call": "off",
      "@typescript-eslint/no-unsafe-return": "off",
      "@typescript-eslint/no-unsafe-argument": "off",
      // expect(spy.method) and vi.spyOn(object, "method") name methods without calling them.
      "@typescript-eslint/unbound-method": "off",
      // The desktop host's bridge and IndexedDB fakes reject with plain values, as the real ones can.
      "@typescript-eslint/prefer-promise-reject-errors": "off",
      // The offline worker's source is run in a fake worker scope through the Function constructor.
      "@typescript-eslint/no-implied-eval": "off",
    },
  },
  {
    // The browser tests, benchmark drivers, build tools in plain JavaScript and this file are plain
    // Node scripts outside the type-checked project.
    files: ["e2e/**/*.mjs", "bench/**/*.mjs", "tools/**/*.mjs", "eslint.config.js"],
    ...tseslint.configs.disableTypeChecked,
    languageOptions: {
      ...tseslint.configs.disableTypeChecked.languageOptions,
      globals: { ...globals.node, ...globals.browser },
    },
  },
);
