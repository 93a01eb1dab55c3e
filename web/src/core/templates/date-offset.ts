// Due dates of workflow tasks, given as offsets from the moment of activation.

const OFFSET_FORM = /^([+-]?)(\d+)([dwm])$/;

/**
 * Moves a copy of `date` by an offset such as "-14d", "3w" or "+1m", in local calendar terms and
 * keeping the time of day; a month without the day rolls over (31 January + 1m is 3 March, or
 * 2 March in a leap year). Text of any other form gives the date itself.
 */
export function applyDateOffset(date: Date, offset: string): Date {
  const result = new Date(date.getTime());
  const match = OFFSET_FORM.exec(offset);
  if (!match) return result;
  const amount = (match[1] === "-" ? -1 : 1) * Number(match[2]);
  if (match[3] === "m") result.setMonth(result.getMonth() + amount);
  else result.setDate(result.getDate() + (match[3] === "w" ? 7 * amount : amount));
  // An offset beyond the representable dates leaves the date where it was.
  return Number.isNaN(result.getTime()) ? new Date(date.getTime()) : result;
}
