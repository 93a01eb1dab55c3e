import { describe, expect, it, vi } from "vitest";
import { requestNotificationPermission, showTimerNotification, NOTIFICATION_ICON } from "./notify";
import type { TimerMode } from "./timer-state";

/** A stand-in for the platform's Notification with a settable permission. */
function fakeNotification(permission: NotificationPermission, { throws = false } = {}) {
  const shown: Array<{ title: string; options?: NotificationOptions }> = [];
  const requestPermission = vi.fn(async () => "granted");
  class Fake {
    static permission = permission;
    static requestPermission = requestPermission;
    constructor(title: string, options?: NotificationOptions) {
      if (throws) throw new TypeError("Illegal constructor");
      shown.push({ title, options });
    }
  }
  return { N: Fake as unknown as typeof Notification, shown, requestPermission };
}

describe("showTimerNotification", () => {
  it.each<[TimerMode, string | null, string, string]>([
    ["focus", "Write report", "🎯 Focus session complete!", "Finished working on: Write report"],
    ["focus", null, "🎯 Focus session complete!", "Time for a break!"],
    ["break", "Write report", "☕ Break is over!", "Ready to focus again?"],
    ["long-break", null, "🌿 Long break is over!", "Ready to focus again?"],
  ])("%s with task %s", (mode, task, title, body) => {
    const { N, shown } = fakeNotification("granted");
    showTimerNotification(mode, task, N);
    expect(shown).toEqual([{ title, options: { body, icon: NOTIFICATION_ICON, tag: "qm-timer" } }]);
  });

  it.each<NotificationPermission>(["default", "denied"])("shows nothing while permission is %s", (permission) => {
    const { N, shown } = fakeNotification(permission);
    showTimerNotification("focus", null, N);
    expect(shown).toEqual([]);
  });

  it("does nothing without notification support or when the platform refuses to construct one", () => {
    expect(() => showTimerNotification("focus", null, undefined)).not.toThrow();
    const { N } = fakeNotification("granted", { throws: true });
    expect(() => showTimerNotification("focus", null, N)).not.toThrow();
  });
});

describe("requestNotificationPermission", () => {
  it.each<[NotificationPermission, number]>([
    ["default", 1],
    ["granted", 0],
    ["denied", 0],
  ])("asks while permission is %s: %i time(s)", (permission, asks) => {
    const { N, requestPermission } = fakeNotification(permission);
    requestNotificationPermission(N);
    expect(requestPermission).toHaveBeenCalledTimes(asks);
  });
});
