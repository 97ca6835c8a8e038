// The timestamps of the library shelf: which texts count as times, how two of them compare, and
// how a field is stamped with "now" without ever going backwards. A timestamp is checked with the
// model's date-time rule, never with `Date.parse` alone, whose reading of loose texts differs
// between engines (one reads "1" as the year 2001, another as the year 1).

import { isDateTime } from '../model/index';

/** The stamp that stands for "never". */
export const NEVER = '1970-01-01T00:00:00.000Z';

/** Whether the value is a shelf timestamp: a date-time text of 1–64 characters. */
export function isStamp(value: unknown): value is string {
  return typeof value === 'string' && value.length >= 1 && value.length <= 64 && isDateTime(value);
}

/** The time of a valid stamp in milliseconds, or NaN (a leap second, for example). */
function timeOf(stamp: string): number {
  return isStamp(stamp) ? Date.parse(stamp) : Number.NaN;
}

/** Negative when `a` is earlier: as dates when both read as different times, else as texts. */
export function compareStamps(a: string, b: string): number {
  const ta = timeOf(a);
  const tb = timeOf(b);
  if (!Number.isNaN(ta) && !Number.isNaN(tb) && ta !== tb) return ta - tb;
  return a < b ? -1 : a > b ? 1 : 0;
}

/** The later of two stamps (the first on a tie). */
export function laterStamp(a: string, b: string): string {
  return compareStamps(b, a) > 0 ? b : a;
}

/** `now` as a stamp, or one millisecond after `previous` when now is not later than it. */
export function stampAfter(previous: string | null | undefined, now: number): string {
  const before = typeof previous === 'string' ? timeOf(previous) : Number.NaN;
  return new Date(!Number.isNaN(before) && before >= now ? before + 1 : now).toISOString();
}
