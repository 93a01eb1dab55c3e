import { beforeEach, describe, expect, it } from "vitest";
import { markOnboarded, needsOnboarding, setUseCase, setUserName } from "./onboarding-answers";

beforeEach(() => localStorage.clear());

describe("needsOnboarding", () => {
  it.each<[string, string | null, boolean]>([
    ["never answered", null, true],
    ["an empty flag", "", true],
    ["finished", "true", false],
    ["any other text", "yes", false],
  ])("%s", (_name, stored, due) => {
    if (stored !== null) localStorage.setItem("qm_has_onboarded", stored);
    expect(needsOnboarding()).toBe(due);
  });

  it("is over once marked", () => {
    markOnboarded();
    expect(localStorage.getItem("qm_has_onboarded")).toBe("true");
    expect(needsOnboarding()).toBe(false);
  });
});

describe("setUserName and setUseCase", () => {
  it.each<[string, string, string | null]>([
    ["trims the blanks around a name", "  Ada  ", "Ada"],
    ["keeps blanks inside", " Ada Lovelace ", "Ada Lovelace"],
    ["a name of blanks removes the stored one", "   ", null],
    ["an empty name removes the stored one", "", null],
  ])("%s", (_name, typed, stored) => {
    localStorage.setItem("qm_user_name", "Earlier");
    setUserName(typed);
    expect(localStorage.getItem("qm_user_name")).toBe(stored);
  });

  it("stores the use unchanged", () => {
    setUseCase("journal");
    expect(localStorage.getItem("qm_use_case")).toBe("journal");
  });
});
