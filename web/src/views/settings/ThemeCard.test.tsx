import { render } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { publishedColors } from "../../theme/readable-colors";
import { getThemeById } from "../../theme/themes";
import { ThemeCard } from "./ThemeCard";

describe("ThemeCard", () => {
  it.each(["paper", "charcoal"])("draws the chosen %s card's check in that theme's colour for text on its accent", (id) => {
    const theme = getThemeById(id)!;
    const { container } = render(() => <ThemeCard theme={theme} selected onSelect={() => {}} />);
    const check = container.querySelector("svg")!;
    expect(check.getAttribute("stroke")).toBe(publishedColors(theme).onAccent);
  });
});
