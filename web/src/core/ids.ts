// Record ids and local day keys: the two kinds of key the records carry.

/** A local calendar day, YYYY-MM-DD. */
export type DateKey = string;

const RECORD_ID_LENGTH = 21;
const RECORD_ID = /^[0-9a-f]{21}$/;

/** Whether `value` has the shape of a record id (`createId`'s). */
export function isRecordId(value: unknown): boolean {
  return typeof value === "string" && RECORD_ID.test(value);
}

/** A new record id: 21 lower-case hex characters from a random UUID (or random bytes). */
export function createId(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === "function") {
    return c.randomUUID().replace(/-/g, "").slice(0, RECORD_ID_LENGTH);
  }
  const bytes = new Uint8Array(16);
  c.getRandomValues(bytes);
  let hex = "";
  for (const b of bytes) hex += b.toString(16).padStart(2, "0");
  return hex.slice(0, RECORD_ID_LENGTH);
}

/** The local calendar day of a date as YYYY-MM-DD; "" for no date. */
export function toDateKey(date: Date | null | undefined): DateKey {
  if (!date) return "";
  const m = String(date.getMonth() + 1).padStart(2, "0");
  const d = String(date.getDate()).padStart(2, "0");
  return `${date.getFullYear()}-${m}-${d}`;
}

const DATE_KEY_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * Local midnight of a YYYY-MM-DD text, or null when the text has another shape.
 * Out-of-range months and days roll over (2025-02-30 is 2 March).
 */
export function parseDateKey(text: string | null | undefined): Date | null {
  if (typeof text !== "string") return null;
  const m = DATE_KEY_PATTERN.exec(text);
  if (!m) return null;
  // setFullYear, unlike the Date constructor, keeps years 0..99 as written.
  const date = new Date(2000, 0, 1, 0, 0, 0, 0);
  date.setFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return date;
}
