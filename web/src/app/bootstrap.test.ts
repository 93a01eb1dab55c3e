import { afterEach, describe, expect, it, vi } from "vitest";
import { DesktopBootstrap, registerServiceWorker, startPlatformPath, type UpdaterClient } from "./bootstrap";
import { BRIDGE_GLOBAL } from "../host/host";

function fakeLog() {
  const lines: unknown[][] = [];
  return {
    lines,
    log: {
      info: (...a: unknown[]) => void lines.push(["info", ...a]),
      debug: (...a: unknown[]) => void lines.push(["debug", ...a]),
    },
  };
}

const client = (check: UpdaterClient["check"]) => () => Promise.resolve({ check });
const DESKTOP_LINE = ["info", "[quillmoor] Running in desktop mode"];

describe("DesktopBootstrap", () => {
  it.each<[string, () => Promise<UpdaterClient>, unknown[][]]>([
    [
      "notes a newer version",
      client(() => Promise.resolve({ available: true, version: "1.2.0", currentVersion: "1.1.0", rid: 1, rawJson: {} })),
      [DESKTOP_LINE, ["info", "[quillmoor] Update available: 1.2.0"]],
    ],
    ["says nothing more when there is none", client(() => Promise.resolve(null)), [DESKTOP_LINE]],
    [
      "logs a failed check at debug level with the error",
      client(() => Promise.reject("Could not fetch a valid release JSON from the remote")),
      [DESKTOP_LINE, ["debug", "[quillmoor] Updater check skipped:", "Could not fetch a valid release JSON from the remote"]],
    ],
    ["is silent when the client cannot be loaded", () => Promise.reject(new Error("chunk failed")), [DESKTOP_LINE]],
  ])("%s", async (_name, load, expected) => {
    const { lines, log } = fakeLog();
    await DesktopBootstrap(load, log);
    expect(lines).toEqual(expected);
  });

  it("asks with an empty options record", async () => {
    const check = vi.fn(() => Promise.resolve(null));
    await DesktopBootstrap(client(check), fakeLog().log);
    expect(check).toHaveBeenCalledWith({});
  });

  it("goes through the host's updater command when the real client is used", async () => {
    const invoke = vi.fn(() => Promise.reject("Command plugin:updater|check not found"));
    vi.stubGlobal(BRIDGE_GLOBAL, { invoke });
    const { lines, log } = fakeLog();
    await DesktopBootstrap(undefined, log);
    expect(invoke).toHaveBeenCalledWith("plugin:updater|check", {});
    expect(lines.at(-1)).toEqual(["debug", "[quillmoor] Updater check skipped:", "Command plugin:updater|check not found"]);
  });
});

function fakeWindow(readyState: DocumentReadyState, register?: (url: string) => Promise<unknown>) {
  const target = new EventTarget();
  return Object.assign(target, {
    navigator: register ? { serviceWorker: { register: vi.fn(register) } } : {},
    document: { readyState },
  }) as unknown as Window & { navigator: { serviceWorker?: { register: ReturnType<typeof vi.fn> } } };
}

describe("registerServiceWorker", () => {
  it("registers /sw.js only after the window has loaded", () => {
    const win = fakeWindow("interactive", () => Promise.resolve({}));
    registerServiceWorker(win);
    expect(win.navigator.serviceWorker.register).not.toHaveBeenCalled();
    win.dispatchEvent(new Event("load"));
    expect(win.navigator.serviceWorker.register).toHaveBeenCalledWith("/sw.js");
  });

  it("registers at once when the window has already loaded", () => {
    const win = fakeWindow("complete", () => Promise.resolve({}));
    registerServiceWorker(win);
    expect(win.navigator.serviceWorker.register).toHaveBeenCalledTimes(1);
  });

  it("ignores a failed registration", async () => {
    const failure = vi.fn();
    window.addEventListener("unhandledrejection", failure);
    const win = fakeWindow("complete", () => Promise.reject(new Error("insecure")));
    expect(() => registerServiceWorker(win)).not.toThrow();
    await new Promise((r) => setTimeout(r, 0));
    window.removeEventListener("unhandledrejection", failure);
    expect(failure).not.toHaveBeenCalled();
  });

  it("does nothing where service workers are missing", () => {
    expect(() => registerServiceWorker(fakeWindow("complete"))).not.toThrow();
  });
});

describe("startPlatformPath", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it.each([
    [true, "desktop"],
    [false, "browser"],
  ])("desktop=%s takes only the %s path", async (desktop, path) => {
    const register = vi.fn(() => Promise.resolve({} as ServiceWorkerRegistration));
    vi.stubGlobal("navigator", { ...navigator, serviceWorker: { register } });
    const invoke = vi.fn(() => Promise.resolve(null));
    vi.stubGlobal(BRIDGE_GLOBAL, { invoke });
    vi.spyOn(console, "info").mockImplementation(() => {});
    startPlatformPath(desktop);
    window.dispatchEvent(new Event("load"));
    await vi.waitFor(() => expect(register.mock.calls.length + invoke.mock.calls.length).toBeGreaterThan(0));
    await new Promise((r) => setTimeout(r, 20));
    expect({ sw: register.mock.calls.length, update: invoke.mock.calls.length }).toEqual(
      path === "desktop" ? { sw: 0, update: 1 } : { sw: 1, update: 0 },
    );
  });

  it("registers no worker in a browser that refuses this site its storage", () => {
    const register = vi.fn(() => Promise.resolve({} as ServiceWorkerRegistration));
    vi.stubGlobal("navigator", { ...navigator, serviceWorker: { register } });
    const real = Object.getOwnPropertyDescriptor(window, "localStorage")!;
    Object.defineProperty(window, "localStorage", {
      configurable: true,
      get() {
        throw new DOMException("The operation is insecure.", "SecurityError");
      },
    });
    try {
      startPlatformPath(false);
      window.dispatchEvent(new Event("load"));
    } finally {
      Object.defineProperty(window, "localStorage", real);
    }
    expect(register).not.toHaveBeenCalled();
  });
});
