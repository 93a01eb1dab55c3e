import { render } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { heading, shell, useFreshShellPage } from "../test-kit/shell-page";
import { App } from "./App";

useFreshShellPage();

describe("AppShell", () => {
  it("marks focus mode from qm:focus-mode, clearing it for an event without detail", async () => {
    render(() => <App />);
    await heading("Today");
    const states: (string | null)[] = [];
    for (const detail of [{ active: true }, undefined, { active: true }, { active: false }]) {
      window.dispatchEvent(new CustomEvent("qm:focus-mode", { detail }));
      states.push(shell().getAttribute("data-focus-mode"));
    }
    expect(states).toEqual(["true", null, "true", null]);
  });

  it("switches to the narrow layout below 768 px, on resize", async () => {
    render(() => <App />);
    await heading("Today");
    const layouts: string[] = [];
    for (const width of [767, 768, 500, 1400]) {
      Object.defineProperty(window, "innerWidth", { configurable: true, value: width });
      window.dispatchEvent(new Event("resize"));
      layouts.push(`${width}:${shell().dataset.layout}`);
    }
    expect(layouts).toEqual(["767:narrow", "768:wide", "500:narrow", "1400:wide"]);
  });

  it("hides the bottom bar of a narrow window while focus mode is on", async () => {
    Object.defineProperty(window, "innerWidth", { configurable: true, value: 600 });
    render(() => <App />);
    await heading("Today");
    const bar = () => shell().querySelector(".safe-area-bottom") !== null;
    const seen = [bar()];
    window.dispatchEvent(new CustomEvent("qm:focus-mode", { detail: { active: true } }));
    seen.push(bar());
    window.dispatchEvent(new CustomEvent("qm:focus-mode", { detail: { active: false } }));
    seen.push(bar());
    expect(seen).toEqual([true, false, true]);
  });
});
