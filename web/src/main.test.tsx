import { afterEach, describe, expect, it, vi } from "vitest";

const startPlatformPath = vi.fn();
vi.mock("./app/bootstrap", () => ({ startPlatformPath }));
vi.mock("./app/App", () => ({ App: () => <p>app</p> }));

// Each case runs the entry afresh under its own address; resetting every
// module instead would load a second Solid beside the one already running.
let runs = 0;
const runEntry = () => import(/* @vite-ignore */ `./main.tsx?run=${++runs}`);

afterEach(() => {
  document.body.replaceChildren();
  startPlatformPath.mockClear();
});

describe("page entry", () => {
  it("without a root element renders nothing and takes no start-up path", async () => {
    document.body.innerHTML = "<div id='elsewhere'></div>";
    await expect(runEntry()).rejects.toThrow("Root element not found");
    expect(document.body.innerHTML).toBe("<div id=\"elsewhere\"></div>");
    expect(startPlatformPath).not.toHaveBeenCalled();
  });

  it("renders into root, then takes the browser path outside the desktop host", async () => {
    document.body.innerHTML = "<div id='root'></div>";
    await runEntry();
    expect(document.getElementById("root")!.textContent).toBe("app");
    expect(startPlatformPath).toHaveBeenCalledExactlyOnceWith(false);
  });
});
