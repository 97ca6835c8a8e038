// The date-time rule of the portable format (an RFC 3339 timestamp with a mandatory zone). The
// build-time validator imports this module too, so it must stay free of imports itself.

const DATE_TIME =
  /^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(?:\.\d+)?(?:[Zz]|([+-])(\d{2})(?::?(\d{2}))?)$/;

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

/** Whether the year has a 29 February. */
export function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

/** Whether the text is an RFC 3339 timestamp with a zone and a real calendar date. */
export function isDateTime(value: string): boolean {
  const match = DATE_TIME.exec(value);
  if (!match) return false;
  const year = Number(match[1]);
  const month = Number(match[2]);
  const day = Number(match[3]);
  const hour = Number(match[4]);
  const minute = Number(match[5]);
  const second = Number(match[6]);
  if (month < 1 || month > 12 || day < 1) return false;
  const monthDays = month === 2 && isLeapYear(year) ? 29 : DAYS_IN_MONTH[month - 1]!;
  if (day > monthDays) return false;
  if (hour > 23 || minute > 59 || second > 60) return false;
  let zoneMinutes = 0;
  if (match[7] !== undefined) {
    const zoneHour = Number(match[8]);
    const zoneMinute = match[9] === undefined ? 0 : Number(match[9]);
    if (zoneHour > 23 || zoneMinute > 59) return false;
    zoneMinutes = (match[7] === '+' ? 1 : -1) * (zoneHour * 60 + zoneMinute);
  }
  if (second === 60) {
    // A leap second is inserted only at the last minute of a UTC day.
    const utcMinute = (((hour * 60 + minute - zoneMinutes) % 1440) + 1440) % 1440;
    return utcMinute === 23 * 60 + 59;
  }
  return true;
}

/** ISO 8601 UTC with milliseconds, the form writers produce. */
export function formatTimestamp(time: Date | number): string {
  return (typeof time === 'number' ? new Date(time) : time).toISOString();
}
