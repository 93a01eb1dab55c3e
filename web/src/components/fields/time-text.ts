// Times of day as the time field reads and writes them.

/** A time of day. */
export interface TimeOfDay {
  hour: number;
  minute: number;
}

/** The 48 half hours of the day, 0:00 to 23:30, offered by the time field's list. */
export const TIME_SLOTS: readonly TimeOfDay[] = Object.freeze(
  Array.from({ length: 48 }, (_, i) => Object.freeze({ hour: Math.floor(i / 2), minute: (i % 2) * 30 })),
);

const pad2 = (n: number) => String(n).padStart(2, "0");

/** A time as text: "09:05" for "24h", "9:05 AM" for every other format. */
export function formatTimeText(hour: number, minute: number, format?: string): string {
  if (format === "24h") return `${pad2(hour)}:${pad2(minute)}`;
  const dial = hour % 12 === 0 ? 12 : hour % 12;
  return `${dial}:${pad2(minute)} ${hour < 12 ? "AM" : "PM"}`;
}

const WITH_MINUTES_MERIDIEM = /^(\d{1,2}):(\d{2})\s*(AM|PM|A|P)$/;
const WITH_MINUTES = /^(\d{1,2}):(\d{2})$/;
const HOUR_ONLY = /^(\d{1,2})\s*(AM|PM|A|P)?$/;
const DIGITS_ONLY = /^(\d{3,4})$/;

function fromMeridiem(hour: number, meridiem: string): number | null {
  if (hour < 1 || hour > 12) return null;
  if (meridiem.startsWith("P")) return hour === 12 ? 12 : hour + 12;
  return hour === 12 ? 0 : hour;
}

function inDay(hour: number | null, minute: number): TimeOfDay | null {
  if (hour === null || hour < 0 || hour > 23 || minute < 0 || minute > 59) return null;
  return { hour, minute };
}

/**
 * Reads a typed time: "2:30 pm", "14:30", "7", "12a", "930", "1745". The first
 * form that matches decides; numbers out of range give null ("13:00 PM", "24").
 */
export function parseTimeText(text: string): TimeOfDay | null {
  const t = text.trim().toUpperCase();
  let m = WITH_MINUTES_MERIDIEM.exec(t);
  if (m) return inDay(fromMeridiem(Number(m[1]), m[3]), Number(m[2]));
  m = WITH_MINUTES.exec(t);
  if (m) return inDay(Number(m[1]), Number(m[2]));
  m = HOUR_ONLY.exec(t);
  if (m) return inDay(m[2] ? fromMeridiem(Number(m[1]), m[2]) : Number(m[1]), 0);
  m = DIGITS_ONLY.exec(t);
  if (m) {
    const split = m[1].length - 2;
    return inDay(Number(m[1].slice(0, split)), Number(m[1].slice(split)));
  }
  return null;
}
