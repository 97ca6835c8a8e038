// The library's per-document status records ("nodera.library-status.v3.<id>": when the document
// last synced, whether pictures wait to upload) and their conversion from the two older forms (all
// documents' facts in one record, then one facts record per document). Only the two status fields
// survive a read; ids are kept in `Map`s so that an id such as "__proto__" stays data.

import type { KeyValueStorage } from '../persistence/index';
import type { StatusConversion } from './search-protocol';

/** What the library shows of a document's sync state. */
export interface LibraryStatus {
  lastSyncedAt?: string | null;
  imagesPending?: boolean;
}

/** A status as the library lists it. */
export interface LibraryStatusRow {
  nodeTitles: string[];
  lastSyncedAt: string | null | undefined;
  imagesPending: boolean | undefined;
}

/** The oldest form: every document's facts in one record. */
export const LIBRARY_FACTS_KEY = 'nodera.library-facts.v1';
/** The older per-document facts record, followed by the encoded id. */
export const LIBRARY_DOCUMENT_PREFIX = 'nodera.library-document.v2.';
/** The current status record, followed by the encoded id. */
export const LIBRARY_STATUS_PREFIX = 'nodera.library-status.v3.';
/** The window event announcing changed statuses. */
export const LIBRARY_STATUS_EVENT = 'nodera:library-status';

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function parse(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** The two status fields of a value, each only when it has its type. */
export function statusFields(value: unknown): LibraryStatus {
  const status: LibraryStatus = {};
  if (!isPlainObject(value)) return status;
  if (value.lastSyncedAt === null || typeof value.lastSyncedAt === 'string') status.lastSyncedAt = value.lastSyncedAt;
  if (typeof value.imagesPending === 'boolean') status.imagesPending = value.imagesPending;
  return status;
}

function decodedId(key: string): string | undefined {
  try {
    return decodeURIComponent(key.slice(LIBRARY_DOCUMENT_PREFIX.length));
  } catch {
    return undefined;
  }
}

/** Converts older records (key → stored text) of `documentIds` to statuses, with the reduced texts that replace them. */
export function convertStatusRecords(records: ReadonlyMap<string, string>, documentIds: readonly string[]): StatusConversion {
  const wanted = new Set(documentIds);
  const statuses = new Map<string, LibraryStatus>();
  const replacements = new Map<string, string>();
  const merge = (id: string, fields: LibraryStatus) => statuses.set(id, { ...statuses.get(id), ...fields });
  for (const [key, text] of records) {
    const value = parse(text);
    if (!isPlainObject(value)) continue;
    if (key === LIBRARY_FACTS_KEY) {
      const copy = new Map(Object.entries(value));
      for (const [id, facts] of copy) {
        if (!wanted.has(id)) continue;
        const fields = statusFields(facts);
        merge(id, fields);
        copy.set(id, fields);
      }
      replacements.set(key, JSON.stringify(Object.fromEntries(copy)));
    } else if (key.startsWith(LIBRARY_DOCUMENT_PREFIX)) {
      const id = decodedId(key);
      if (id === undefined || !wanted.has(id)) continue;
      const fields = statusFields(value);
      merge(id, fields);
      replacements.set(key, JSON.stringify(fields));
    }
  }
  return { statuses, replacements };
}

function statusKey(documentId: string): string {
  return LIBRARY_STATUS_PREFIX + encodeURIComponent(documentId);
}

/** The stored status of the document; null when absent, unreadable or without either field. */
export function readLibraryStatus(storage: KeyValueStorage, documentId: string): LibraryStatus | null {
  let text: string | null;
  try {
    text = storage.getItem(statusKey(documentId));
  } catch {
    return null;
  }
  const fields = statusFields(parse(text));
  return 'lastSyncedAt' in fields || 'imagesPending' in fields ? fields : null;
}

const touched = new WeakMap<KeyValueStorage, Set<string>>();

/** The ids whose statuses this page wrote into `storage`. */
export function touchedStatusIds(storage: KeyValueStorage): ReadonlySet<string> {
  return touched.get(storage) ?? new Set();
}

/** Tells the page's listeners that statuses changed. */
export function announceStatusChange(): void {
  const target = globalThis as { dispatchEvent?: (event: Event) => boolean };
  target.dispatchEvent?.(new Event(LIBRARY_STATUS_EVENT));
}

/** Stores the patch over the stored status (the patch's fields win); false when storage is missing or the write fails. */
export function writeLibraryStatus(storage: KeyValueStorage | null | undefined, documentId: string, patch: LibraryStatus, notify = true): boolean {
  if (!storage) return false;
  try {
    storage.setItem(statusKey(documentId), JSON.stringify({ ...readLibraryStatus(storage, documentId), ...statusFields(patch) }));
  } catch {
    return false;
  }
  let ids = touched.get(storage);
  if (!ids) touched.set(storage, (ids = new Set()));
  ids.add(documentId);
  if (notify) announceStatusChange();
  return true;
}

/** The statuses of the ids that have one, as the library lists them. */
export function readLibraryStatuses(storage: KeyValueStorage, documentIds: readonly string[]): Map<string, LibraryStatusRow> {
  const rows = new Map<string, LibraryStatusRow>();
  for (const id of documentIds) {
    const status = readLibraryStatus(storage, id);
    if (status) rows.set(id, { nodeTitles: [], lastSyncedAt: status.lastSyncedAt, imagesPending: status.imagesPending });
  }
  return rows;
}
