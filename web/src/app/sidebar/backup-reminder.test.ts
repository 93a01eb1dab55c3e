import { describe, expect, it } from "vitest";
import { shouldShowBackupReminder } from "./backup-reminder";

const NOW = Date.parse("2025-06-15T12:00:00.000Z");
const DAY = 86_400_000;
const ago = (ms: number) => new Date(NOW - ms).toISOString();

describe("shouldShowBackupReminder", () => {
  it.each<[string, { desktop?: boolean; dismissedAt?: string | null; lastBackup?: string | null; hasData?: boolean }, boolean]>([
    ["never on the desktop", { desktop: true, lastBackup: ago(30 * DAY) }, false],
    ["a backup exactly 7 days old is not due", { lastBackup: ago(7 * DAY) }, false],
    ["7 days and a millisecond is due", { lastBackup: ago(7 * DAY + 1) }, true],
    ["a recent backup is not due even with data", { lastBackup: ago(DAY), hasData: true }, false],
    ["a dismissal 6 days ago silences an old backup", { dismissedAt: ago(6 * DAY), lastBackup: ago(30 * DAY) }, false],
    ["a dismissal 7 days ago no longer silences", { dismissedAt: ago(7 * DAY), lastBackup: ago(30 * DAY) }, true],
    ["an unreadable dismissal does not silence", { dismissedAt: "soon", lastBackup: ago(30 * DAY) }, true],
    ["an unreadable backup time is not overdue", { lastBackup: "yesterday-ish", hasData: true }, false],
    ["a number for a dismissal (read by the engine as a year) does not silence", { dismissedAt: "2030", lastBackup: ago(30 * DAY) }, true],
    ["a number for a backup (read by the engine as 2001) is unreadable, not overdue", { lastBackup: "1", hasData: true }, false],
    ["no backup and an empty store", { hasData: false }, false],
    ["no backup and something to lose", { hasData: true }, true],
  ])("%s", async (_what, given, shown) => {
    const result = await shouldShowBackupReminder({
      desktop: given.desktop ?? false,
      dismissedAt: given.dismissedAt ?? null,
      lastBackup: given.lastBackup ?? null,
      now: NOW,
      hasData: async () => given.hasData ?? false,
    });
    expect(result).toBe(shown);
  });

  it("asks the store only when no backup is on record", async () => {
    let asked = 0;
    const hasData = async () => (asked++, true);
    await shouldShowBackupReminder({ desktop: false, dismissedAt: null, lastBackup: ago(DAY), now: NOW, hasData });
    await shouldShowBackupReminder({ desktop: true, dismissedAt: null, lastBackup: null, now: NOW, hasData });
    expect(asked).toBe(0);
  });
});
