import { render } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { useTheme } from "../theme/ThemeProvider";
import { usePageState } from "./page-state";

describe("context accessors outside their providers", () => {
  it.each<[string, () => unknown, string]>([
    ["useTheme", useTheme, "useTheme must be used within a ThemeProvider"],
    ["usePageState", usePageState, "usePageState must be used within PageStateProvider"],
  ])("%s fails with its message", (_name, accessor, message) => {
    const Probe = () => {
      accessor();
      return null;
    };
    expect(() => render(() => <Probe />)).toThrow(message);
  });
});
