// What kind of failure a failed save was: the storage quota ran out, the store looks damaged, or
// something else. The storage line under the save status explains each kind differently.

/** The kinds of failed saves the user is told apart. */
export type WriteFailureKind = 'quota' | 'corruption' | 'other';

const CODED_CORRUPTION = /corrupt|损坏|Integrity|InvalidState/i;
const PLAIN_CORRUPTION = /corrupt|损坏|Checksum|InvalidState|VersionError/i;

function field(value: unknown, key: string): unknown {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>)[key] : undefined;
}

/** Whether a value is itself a quota error of the storage engine. */
function isQuotaError(value: unknown): boolean {
  if (typeof value !== 'object' || value === null) return false;
  const name = field(value, 'name');
  if (name === 'QuotaExceededError' || name === 'NS_ERROR_DOM_QUOTA_REACHED') return true;
  if (field(value, 'code') === 22) return true;
  const message = field(value, 'message');
  return typeof message === 'string' && /quota/i.test(message);
}

/** The kind of a failed save's error: quota (its code, details, cause or itself), corruption, or other. */
export function classifyWriteFailure(error: unknown): WriteFailureKind {
  const code = field(error, 'code');
  if (code === 'QUOTA_EXCEEDED' || [error, field(error, 'details'), field(error, 'cause')].some(isQuotaError)) return 'quota';
  const message = field(error, 'message');
  const text = typeof message === 'string' ? message : typeof error === 'string' ? error : '';
  const coded = typeof code === 'string';
  return (coded ? CODED_CORRUPTION : PLAIN_CORRUPTION).test(text) ? 'corruption' : 'other';
}
