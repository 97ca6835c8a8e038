// When each document was last opened on this device: a JSON object in key-value storage from
// document id to milliseconds. Opening a document stamps it; the application without a document in
// its address opens the one stamped last; the library sorts by it; removing a document drops it.

import type { KeyValueStorage } from './key-value-storage';
import { isJsonObject } from './library-catalog';

/** The key of the opening times in key-value storage. */
export const OPENING_TIMES_KEY = 'nodera.document-opened.v1';

/** The stored opening times by document id; unreadable storage or text reads as none. */
export function readOpeningTimes(storage: KeyValueStorage): Map<string, number> {
  const times = new Map<string, number>();
  try {
    const value: unknown = JSON.parse(storage.getItem(OPENING_TIMES_KEY) ?? '{}');
    if (!isJsonObject(value)) return times;
    for (const [documentId, time] of Object.entries(value)) if (typeof time === 'number' && Number.isFinite(time)) times.set(documentId, time);
  } catch {
    // Unreadable: no document counts as opened.
  }
  return times;
}

/**
 * Stamps the document as opened at `now`, later than every stamp so far even within one
 * millisecond, so that the last one opened is the last stamped; a storage failure only loses it.
 */
export function noteDocumentOpened(storage: KeyValueStorage, documentId: string, now = Date.now()): void {
  const times = readOpeningTimes(storage);
  let stamp = now;
  for (const time of times.values()) if (time >= stamp) stamp = time + 1;
  times.set(documentId, stamp);
  try {
    // `fromEntries` makes own keys, also of ids such as "__proto__".
    storage.setItem(OPENING_TIMES_KEY, JSON.stringify(Object.fromEntries(times)));
  } catch {
    // Full or unavailable storage: the document still opened.
  }
}

/** The document opened last on this device, or null when none was. */
export function lastOpenedDocument(storage: KeyValueStorage): string | null {
  let latest: string | null = null;
  let latestTime = -Infinity;
  for (const [documentId, time] of readOpeningTimes(storage)) {
    if (time > latestTime) [latest, latestTime] = [documentId, time];
  }
  return latest;
}
