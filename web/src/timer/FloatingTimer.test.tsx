import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { createRoot, type JSX } from "solid-js";
import { StoreProvider, useStore } from "../core/store-context";
import { useActivityLogger } from "../core/activity-logger";
import { onWindowEvent } from "../core/events";
import type { DataProvider } from "../core/provider";
import { FloatingTimer } from "./FloatingTimer";
import { TimerProvider, useTimerContext } from "./TimerProvider";
import type { FocusTimer } from "./focus-timer";
import { storageWith, storedState } from "./timer-test-kit";
import { DEFAULT_TIMER_SETTINGS, type TimerState } from "./timer-state";

const T0 = new Date("2025-03-10T09:00:00Z").getTime();

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
  // Without IndexedDB the store context serves the memory store.
  vi.stubGlobal("indexedDB", undefined);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

/** Lets the store's asynchronous start-up and any queued work run. */
async function settle(): Promise<void> {
  for (let i = 0; i < 10; i++) await vi.advanceTimersByTimeAsync(0);
}

/** Scores focus periods the way the frame does. */
function FrameListener(): JSX.Element {
  const { logFocus } = useActivityLogger();
  onWindowEvent("qm:focus-complete", (detail) => logFocus(detail?.durationSeconds ?? 0));
  return null;
}

/** Renders the widget over a timer stored as `patch`, giving access to the timer, the store and the recorded side effects. */
function mount(patch: Partial<TimerState> = {}, storage = storageWith(patch)) {
  const handles = { notifications: [] as string[], chimes: 0 } as {
    timer: FocusTimer;
    provider: () => DataProvider;
    notifications: string[];
    chimes: number;
  };
  function Capture(): JSX.Element {
    handles.timer = useTimerContext();
    handles.provider = useStore().provider;
    return null;
  }
  render(() => (
    <StoreProvider>
      <TimerProvider options={{ storage, chime: () => void handles.chimes++, notify: (mode) => void handles.notifications.push(mode) }}>
        <FrameListener />
        <Capture />
        <FloatingTimer />
      </TimerProvider>
    </StoreProvider>
  ));
  return { ...handles, storage, get timer() { return handles.timer; }, get chimes() { return handles.chimes; } };
}

const button = (name: string) => screen.getByRole("button", { name });
const byTitle = (title: string) => screen.getByTitle(title);

describe("useTimerContext", () => {
  it("fails outside its provider", () => {
    expect(() => createRoot(() => useTimerContext())).toThrow("useTimerContext must be used within TimerProvider");
  });
});

describe("the notification permission", () => {
  /** A platform whose permission is undecided until the first ask, which the user answers with `answer`. */
  function undecidedNotifications(answer: NotificationPermission) {
    const asks: string[] = [];
    const platform = {
      permission: "default" as NotificationPermission,
      requestPermission: vi.fn(() => {
        asks.push(platform.permission);
        platform.permission = answer;
        return Promise.resolve(answer);
      }),
    };
    vi.stubGlobal("Notification", platform);
    return asks;
  }

  it.each<NotificationPermission>(["granted", "denied"])(
    "is asked inside the Start click, never at load, and only while undecided; answered %s, the period still chimes",
    async (answer) => {
      const asks = undecidedNotifications(answer);
      const m = mount();
      await settle();
      expect(asks).toEqual([]);
      fireEvent.click(byTitle("Open timer"));
      fireEvent.click(button("Start"));
      // Asked before the click's handler returned: a browser accepts the ask only there.
      expect(asks).toEqual(["default"]);
      fireEvent.click(byTitle("Skip to next"));
      fireEvent.click(button("Continue"));
      expect(asks).toEqual(["default"]);
      expect(m.chimes).toBe(1);
    },
  );

  it("is asked when a period starts for a task, too", async () => {
    const asks = undecidedNotifications("denied");
    const m = mount();
    await settle();
    m.timer.startForTask("t1", "Write report");
    expect(asks).toEqual(["default"]);
    expect(m.timer.isRunning()).toBe(true);
  });
});

describe("FloatingTimer faces", () => {
  it("starts as a pill, opens into the card and follows the controls", async () => {
    const m = mount();
    const pill = byTitle("Open timer");
    expect(pill.textContent).toBe("Timer");
    fireEvent.click(pill);

    expect(screen.queryByTitle("Reset")).toBeNull();
    expect(screen.queryByTitle("Skip to next")).toBeNull();
    expect(screen.queryByTestId("timer-count")).toBeNull();
    fireEvent.click(button("Start"));
    expect(screen.getByTestId("timer-count").textContent).toBe("0/4");
    expect(byTitle("Reset")).toBeTruthy();
    expect(byTitle("Skip to next")).toBeTruthy();

    await vi.advanceTimersByTimeAsync(65_000);
    expect(screen.getByTestId("timer-display").textContent).toBe("23:55");

    fireEvent.click(byTitle("Minimize"));
    const running = byTitle("Open timer");
    expect(running.textContent).toBe("23:55");
    expect(running.querySelector("[data-pulsing]")).not.toBeNull();

    fireEvent.click(running);
    fireEvent.click(button("Pause"));
    fireEvent.click(byTitle("Minimize"));
    expect(byTitle("Open timer").textContent).toBe("23:55Paused");
    expect(byTitle("Open timer").querySelector("[data-pulsing]")).toBeNull();

    fireEvent.click(byTitle("Open timer"));
    fireEvent.click(button("Resume"));
    expect(m.timer.isRunning()).toBe(true);
  });

  it.each([
    { status: "running" as const, startedAt: T0 - 60_000, label: "Pause" },
    { status: "paused" as const, startedAt: null, label: "Resume" },
    { status: "completed" as const, startedAt: null, label: "Continue" },
  ])("comes back expanded after a reload while $status", ({ status, startedAt, label }) => {
    mount({ status, startedAt, remaining: 1440 });
    expect(screen.queryByTitle("Open timer")).toBeNull();
    expect(button(label)).toBeTruthy();
  });

  it("opens by itself when a task starts a period, and unlinks the task", () => {
    const m = mount();
    m.timer.startForTask("t1", "Draft the quarterly letter");
    expect(screen.getByTestId("timer-task").textContent).toBe("Draft the quarterly letter");
    fireEvent.click(byTitle("Unlink task"));
    expect(screen.queryByTestId("timer-task")).toBeNull();
    expect(m.timer.state()).toMatchObject({ taskId: null, taskTitle: null, status: "running" });
  });

  it("fills one dot per completed period and keeps counting past the interval", () => {
    mount({ status: "completed", mode: "break", duration: 300, remaining: 300, completedSessions: 5 });
    expect(screen.getByTestId("timer-count").textContent).toBe("5/4");
    const dots = [...screen.getByTestId("timer-dots").children].map((d) => (d as HTMLElement).dataset.filled);
    expect(dots).toEqual(["true", "true", "true", "true"]);
  });

  it("measures the bar against the period's own length when the settings change during it", async () => {
    const m = mount();
    fireEvent.click(byTitle("Open timer"));
    const bar = () => Number(screen.getByRole("progressbar").getAttribute("aria-valuenow"));
    expect(bar()).toBe(0);
    fireEvent.click(button("Start"));
    await vi.advanceTimersByTimeAsync(300_000);
    expect(bar()).toBe(20);
    m.timer.updateSettings({ focusMinutes: 10 });
    expect(bar()).toBe(20);
    await vi.advanceTimersByTimeAsync(300_000);
    expect(bar()).toBe(40);
  });
});

describe("TimerSettingsPanel", () => {
  it.each([
    { label: "Focus", field: "focusMinutes", from: 1, press: "Decrease", to: 1 },
    { label: "Focus", field: "focusMinutes", from: 120, press: "Increase", to: 120 },
    { label: "Focus", field: "focusMinutes", from: 25, press: "Increase", to: 26 },
    { label: "Break", field: "breakMinutes", from: 30, press: "Increase", to: 30 },
    { label: "Break", field: "breakMinutes", from: 5, press: "Decrease", to: 4 },
    { label: "Long break", field: "longBreakMinutes", from: 60, press: "Increase", to: 60 },
    { label: "Long break", field: "longBreakMinutes", from: 1, press: "Decrease", to: 1 },
    { label: "Sessions until long break", field: "longBreakInterval", from: 2, press: "Decrease", to: 2 },
    { label: "Sessions until long break", field: "longBreakInterval", from: 10, press: "Increase", to: 10 },
  ] as const)("$press $label from $from gives $to", ({ label, field, from, press, to }) => {
    const m = mount({ settings: { ...DEFAULT_TIMER_SETTINGS, [field]: from } });
    fireEvent.click(byTitle("Open timer"));
    fireEvent.click(byTitle("Timer settings"));
    expect(screen.getByRole("heading", { name: "Settings" })).toBeTruthy();
    fireEvent.click(button(`${press} ${label}`));
    expect(m.timer.state().settings[field]).toBe(to);
    expect(storedState(m.storage).settings[field]).toBe(to);
    expect(document.querySelector(`[data-setting="${field}"]`)!.textContent).toBe(field === "longBreakInterval" ? `${to}` : `${to} min`);
  });

  it("changes the idle time at once, flips the auto-start switches and closes when the timer returns to idle", () => {
    const m = mount();
    fireEvent.click(byTitle("Open timer"));
    fireEvent.click(byTitle("Timer settings"));
    fireEvent.click(button("Decrease Focus"));
    expect(screen.getByTestId("timer-display").textContent).toBe("24:00");

    for (const [name, field] of [["Auto-start breaks", "autoStartBreaks"], ["Auto-start focus", "autoStartFocus"]] as const) {
      const toggle = screen.getByRole("switch", { name });
      expect(toggle.getAttribute("aria-checked")).toBe("false");
      fireEvent.click(toggle);
      expect(toggle.getAttribute("aria-checked")).toBe("true");
      expect(m.timer.state().settings[field]).toBe(true);
    }

    fireEvent.click(button("Start"));
    expect(screen.getByRole("heading", { name: "Settings" })).toBeTruthy();
    fireEvent.click(byTitle("Reset"));
    expect(screen.queryByRole("heading", { name: "Settings" })).toBeNull();
  });
});

describe("scoring through the frame", () => {
  async function focusPoints(m: { provider: () => DataProvider }) {
    const events = await m.provider().getActivityEvents({ type: "focus_complete" });
    return events.map((e) => ({ points: e.points, metadata: e.metadata }));
  }

  it("scores a period that ran out while the page was closed, once the store is ready", async () => {
    const m = mount({ status: "running", startedAt: T0 - 2 * 3_600_000, taskId: "t", taskTitle: "T" });
    expect(m.notifications).toEqual(["focus"]);
    expect(m.chimes).toBe(1);
    await settle();
    expect(await focusPoints(m)).toEqual([{ points: 8, metadata: { durationSeconds: 1500 } }]);
  });

  it("scores a completed focus period once and a skipped one not at all", async () => {
    const m = mount({ settings: { ...DEFAULT_TIMER_SETTINGS, focusMinutes: 1 }, duration: 60, remaining: 60 });
    await settle();
    fireEvent.click(byTitle("Open timer"));
    fireEvent.click(button("Start"));
    await vi.advanceTimersByTimeAsync(60_000);
    await settle();
    expect(await focusPoints(m)).toEqual([{ points: 8, metadata: { durationSeconds: 60 } }]);

    fireEvent.click(button("Continue")); // the break
    fireEvent.click(byTitle("Skip to next"));
    fireEvent.click(button("Continue")); // the next focus period
    fireEvent.click(byTitle("Skip to next"));
    await settle();
    expect(await focusPoints(m)).toHaveLength(1);
    expect(m.timer.state()).toMatchObject({ mode: "break", completedSessions: 1 });
  });

});
