import { fireEvent, render, screen, waitFor } from "@solidjs/testing-library";
import { describe, expect, it, vi } from "vitest";
import { heading, useFreshShellPage } from "../../test-kit/shell-page";
import { App } from "../App";

useFreshShellPage({ welcomeDone: false });

const overlay = () => screen.queryByTestId("onboarding");
const button = (name: string) => screen.queryByRole("button", { name });
const nameField = () => screen.getByPlaceholderText<HTMLInputElement>("Your name (optional)");
const cardIds = () => [...document.querySelectorAll("[data-theme-card]")].map((c) => c.getAttribute("data-theme-card"));

async function openApp() {
  render(() => <App />);
  await heading("Today");
  await waitFor(() => expect(document.activeElement).toBe(nameField()));
}

describe("Onboarding: steps", () => {
  it("walks the four steps: Enter in the name field, Next, dots and Back", async () => {
    await openApp();
    expect(button("Back")).toBeNull();
    fireEvent.keyDown(nameField(), { key: "Enter" });
    screen.getByText("Pick your vibe");
    expect(button("Step 2")?.getAttribute("aria-current")).toBe("step");
    fireEvent.click(button("Next")!);
    screen.getByText("Everything you need");
    fireEvent.click(button("Step 4")!);
    screen.getByText("Quick start");
    screen.getByText("Ctrl+K");
    expect(button("Next")).toBeNull();
    expect(button("Let's go")).not.toBeNull();
    fireEvent.click(button("Back")!);
    screen.getByText("Everything you need");
  });

  it("under a dark system scheme shows the dark cards in catalogue order; Light switches them at once", async () => {
    vi.stubGlobal("matchMedia", (q: string) => ({ matches: q.includes("dark"), addEventListener() {}, removeEventListener() {} }));
    await openApp();
    fireEvent.click(button("Step 2")!);
    expect(cardIds()).toEqual(["charcoal", "midnight", "obsidian", "nord", "dracula"]);
    expect(button("Auto")?.getAttribute("aria-pressed")).toBe("true");
    screen.getByText("15 themes available — explore them all in Settings.");
    fireEvent.click(button("Light")!);
    expect(cardIds()).toEqual(["paper", "snow", "sage", "sepia", "solarized-light"]);
    fireEvent.click(document.querySelector("[data-theme-card=sepia]")!);
    expect(JSON.parse(localStorage.getItem("quillmoor_theme_prefs")!)).toMatchObject({ mode: "light", lightTheme: "sepia" });
  });
});

describe("Onboarding: finishing", () => {
  it.each<[string, string, string | null, string]>([
    ["Skip keeps a typed name without its blanks", "  Ada  ", "Ada", "Skip"],
    ["a name of blanks stores none", "   ", null, "Skip"],
    ["Let's go on the last step stores the name", "Grace", "Grace", "Let's go"],
  ])("%s", async (_name, typed, stored, finishWith) => {
    await openApp();
    fireEvent.input(nameField(), { target: { value: typed } });
    if (finishWith === "Let's go") fireEvent.click(button("Step 4")!);
    fireEvent.click(button(finishWith)!);
    expect(localStorage.getItem("qm_user_name")).toBe(stored);
    expect(localStorage.getItem("qm_has_onboarded")).toBe("true");
    // It fades out first, then goes.
    expect(overlay()?.classList.contains("opacity-0")).toBe(true);
    await waitFor(() => expect(overlay()).toBeNull(), { timeout: 5000 });
  });

  it("holds the app's shortcuts back while it shows, and lets them act once it is gone", async () => {
    await openApp();
    const ctrl = (key: string) => fireEvent.keyDown(document.body, { key, ctrlKey: true });
    ctrl("2");
    ctrl("k");
    await new Promise((r) => setTimeout(r, 30));
    expect(window.location.pathname).toBe("/");
    expect(screen.queryByTestId("command-palette")).toBeNull();
    fireEvent.click(button("Skip")!);
    await waitFor(() => expect(overlay()).toBeNull(), { timeout: 5000 });
    ctrl("2");
    await heading("Tasks");
  });
});
