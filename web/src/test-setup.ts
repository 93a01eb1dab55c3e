import "fake-indexeddb/auto";
import { configure } from "@solidjs/testing-library";

// How long `waitFor` and `findBy…` keep retrying: long enough for a loaded
// machine; a passing condition returns at once.
configure({ asyncUtilTimeout: 20_000 });

// A second Solid would give components a reactivity the tests do not see:
// fail where it is loaded instead of warning among the output.
const warn = console.warn.bind(console);
console.warn = (...args: unknown[]) => {
  if (typeof args[0] === "string" && args[0].includes("multiple instances of Solid")) {
    throw new Error("Two Solid builds were loaded into one test file");
  }
  warn(...args);
};
