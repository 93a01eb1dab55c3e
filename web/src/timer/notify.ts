// System notifications for the end of a timer period.
import type { TimerMode } from "./timer-state";

/** Titles by the mode of the period that ended. */
export const NOTIFICATION_TITLES: Record<TimerMode, string> = {
  focus: "🎯 Focus session complete!",
  break: "☕ Break is over!",
  "long-break": "🌿 Long break is over!",
};

/** Tag shared by every timer notification, so a newer one replaces the older. */
export const NOTIFICATION_TAG = "qm-timer";

/** The product icon; the page ships no favicon. */
export const NOTIFICATION_ICON = "/images/icons/icon-192x192.png";

/** The body text for the period that ended. */
export function notificationBody(mode: TimerMode, taskTitle: string | null): string {
  if (mode !== "focus") return "Ready to focus again?";
  return taskTitle ? `Finished working on: ${taskTitle}` : "Time for a break!";
}

function platformNotification(): typeof Notification | undefined {
  return (globalThis as { Notification?: typeof Notification }).Notification;
}

/** Asks for notification permission while the user has not decided yet; refusals and failures are ignored. */
export function requestNotificationPermission(N: typeof Notification | undefined = platformNotification()): void {
  if (!N || N.permission !== "default") return;
  try {
    void Promise.resolve(N.requestPermission()).catch(() => {});
  } catch {
    /* older engines without the promise form */
  }
}

/** Shows the notification for a period that ended, only when permission was granted. */
export function showTimerNotification(
  mode: TimerMode,
  taskTitle: string | null,
  N: typeof Notification | undefined = platformNotification(),
): void {
  if (!N || N.permission !== "granted") return;
  try {
    new N(NOTIFICATION_TITLES[mode], { body: notificationBody(mode, taskTitle), icon: NOTIFICATION_ICON, tag: NOTIFICATION_TAG });
  } catch {
    /* some engines only allow notifications from a service worker */
  }
}
