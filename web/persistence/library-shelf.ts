// The library's shelf: the groups ("分组") and pins the user keeps, with the time each document was
// last opened. A plain value, read from key-value storage through `normaliseShelf`, merged between
// windows (and devices) field by field with `mergeShelves`, and cut to its limits by `pruneShelf`.
// Document records live in a `Map`, so that an id such as "__proto__" stays data.

import { NEVER, compareStamps, isStamp, laterStamp } from './shelf-stamps';

/** A group of the shelf; a dissolved group stays as a tombstone with its `deletedAt`. */
export interface ShelfGroup {
  id: string;
  name: string;
  order: number;
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
}

/** What the shelf keeps about one document. */
export interface ShelfRecord {
  documentId: string;
  collectionId: string | null;
  collectionUpdatedAt: string;
  pinnedAt: string | null;
  pinUpdatedAt: string;
  lastOpenedAt?: string;
}

/** The shelf: groups (live ones first) and document records by id. */
export interface Shelf {
  version: 1;
  collections: ShelfGroup[];
  documents: Map<string, ShelfRecord>;
}

/** At most this many live groups. */
export const MAX_LIVE_GROUPS = 200;
/** At most this many documents keep a `lastOpenedAt`. */
export const MAX_OPENED_RECORDS = 200;
/** At most this many document records. */
export const MAX_DOCUMENT_RECORDS = 5000;

const GROUP_ID = /^[A-Za-z0-9_-]{1,80}$/;
const DOCUMENT_ID = /^[^\s/?#%\\]{1,200}$/;
const CONTROL = /[\u0000-\u001f\u007f]/g;

/** An empty shelf. */
export function emptyShelf(): Shelf {
  return { version: 1, collections: [], documents: new Map() };
}

/** Whether the text is a valid group id. */
export function isGroupId(value: unknown): value is string {
  return typeof value === 'string' && GROUP_ID.test(value);
}

/** Whether the text is a document id the shelf keeps records for. */
export function isShelfDocumentId(value: unknown): value is string {
  return typeof value === 'string' && value.length <= 200 && DOCUMENT_ID.test(value);
}

/** A group name with control characters as spaces, white-space runs collapsed and ends trimmed. */
export function normaliseGroupName(name: string): string {
  return name.replace(CONTROL, ' ').replace(/\s+/g, ' ').trim();
}

/** Whether a normalised name is 1–60 characters and at most 180 UTF-8 bytes. */
export function isGroupName(name: string): boolean {
  const points = Array.from(name).length;
  return points >= 1 && points <= 60 && new TextEncoder().encode(name).length <= 180;
}

/** Whether a group is live (not dissolved). */
export function isLiveGroup(group: ShelfGroup): boolean {
  return group.deletedAt === null;
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** Of two versions of the group with one id, the one the merge keeps. */
export function pickGroup(a: ShelfGroup, b: ShelfGroup): ShelfGroup {
  const byUpdate = compareStamps(a.updatedAt, b.updatedAt);
  if (byUpdate !== 0) return byUpdate > 0 ? a : b;
  if ((a.deletedAt === null) !== (b.deletedAt === null)) return a.deletedAt !== null ? a : b;
  const byDeleted = compareText(a.deletedAt ?? '', b.deletedAt ?? '');
  if (byDeleted !== 0) return byDeleted > 0 ? a : b;
  const byName = compareText(a.name, b.name);
  if (byName !== 0) return byName > 0 ? a : b;
  if (a.order !== b.order) return a.order < b.order ? a : b;
  return compareStamps(a.createdAt, b.createdAt) >= 0 ? a : b;
}

function groupOf(value: unknown): ShelfGroup | undefined {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return undefined;
  const raw = value as Record<string, unknown>;
  if (!isGroupId(raw.id) || typeof raw.name !== 'string') return undefined;
  const name = normaliseGroupName(raw.name);
  if (!isGroupName(name) || !isStamp(raw.createdAt) || !isStamp(raw.updatedAt)) return undefined;
  const deletedAt = raw.deletedAt ?? null;
  if (deletedAt !== null && !isStamp(deletedAt)) return undefined;
  const order = typeof raw.order === 'number' && Number.isFinite(raw.order) ? Math.trunc(raw.order) : 0;
  return { id: raw.id, name, order, createdAt: raw.createdAt, updatedAt: raw.updatedAt, deletedAt };
}

function recordOf(key: string, value: unknown): ShelfRecord | undefined {
  if (!isShelfDocumentId(key) || typeof value !== 'object' || value === null || Array.isArray(value)) return undefined;
  const raw = value as Record<string, unknown>;
  if (raw.documentId !== key) return undefined;
  if (raw.collectionId !== null && !isGroupId(raw.collectionId)) return undefined;
  if (raw.pinnedAt !== null && !isStamp(raw.pinnedAt)) return undefined;
  if (!isStamp(raw.collectionUpdatedAt) || !isStamp(raw.pinUpdatedAt)) return undefined;
  const record: ShelfRecord = {
    documentId: key,
    collectionId: raw.collectionId,
    collectionUpdatedAt: raw.collectionUpdatedAt,
    pinnedAt: raw.pinnedAt,
    pinUpdatedAt: raw.pinUpdatedAt,
  };
  if (isStamp(raw.lastOpenedAt)) record.lastOpenedAt = raw.lastOpenedAt;
  return record;
}

/** Reads a stored shelf value: invalid groups and records are dropped, the rest pruned. Anything but version 1 is empty. */
export function normaliseShelf(value: unknown): Shelf {
  const shelf = emptyShelf();
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return shelf;
  const raw = value as Record<string, unknown>;
  if (raw.version !== 1) return shelf;
  const groups = new Map<string, ShelfGroup>();
  for (const item of Array.isArray(raw.collections) ? raw.collections : []) {
    const group = groupOf(item);
    if (!group) continue;
    const known = groups.get(group.id);
    groups.set(group.id, known ? pickGroup(known, group) : group);
  }
  shelf.collections = [...groups.values()];
  const documents = raw.documents;
  if (typeof documents === 'object' && documents !== null && !Array.isArray(documents)) {
    for (const [key, item] of Object.entries(documents)) {
      const record = recordOf(key, item);
      if (record) shelf.documents.set(key, record);
    }
  }
  return pruneShelf(shelf);
}

/** Whether the record says nothing: no group, no pin, never stamped, never opened. */
function isBare(record: ShelfRecord): boolean {
  return (
    record.collectionId === null &&
    record.pinnedAt === null &&
    record.collectionUpdatedAt === NEVER &&
    record.pinUpdatedAt === NEVER &&
    record.lastOpenedAt === undefined
  );
}

function latestStamp(record: ShelfRecord): string {
  const stamped = laterStamp(record.collectionUpdatedAt, record.pinUpdatedAt);
  return record.lastOpenedAt === undefined ? stamped : laterStamp(stamped, record.lastOpenedAt);
}

function byId(a: { id: string } | { documentId: string }, b: { id: string } | { documentId: string }): number {
  const ka = 'id' in a ? a.id : a.documentId;
  const kb = 'id' in b ? b.id : b.documentId;
  return compareText(ka, kb);
}

/**
 * Orders and cuts the shelf: live groups by order, creation and id, at most 200, dissolved ones
 * after them newest first; the 200 most recently opened records keep `lastOpenedAt`, records left
 * with nothing go, and the rest are ordered (grouped or pinned first, newest first) and cut to 5000.
 */
export function pruneShelf(shelf: Shelf): Shelf {
  const live = shelf.collections
    .filter(isLiveGroup)
    .sort((a, b) => a.order - b.order || compareStamps(a.createdAt, b.createdAt) || byId(a, b))
    .slice(0, MAX_LIVE_GROUPS);
  const dissolved = shelf.collections
    .filter((group) => !isLiveGroup(group))
    .sort((a, b) => compareStamps(b.deletedAt!, a.deletedAt!) || compareStamps(b.updatedAt, a.updatedAt) || byId(a, b));

  const opened = [...shelf.documents.values()]
    .filter((record) => record.lastOpenedAt !== undefined)
    .sort((a, b) => compareStamps(b.lastOpenedAt!, a.lastOpenedAt!) || byId(a, b));
  const keepsOpened = new Set(opened.slice(0, MAX_OPENED_RECORDS).map((record) => record.documentId));
  const records: ShelfRecord[] = [];
  for (const record of shelf.documents.values()) {
    let kept = record;
    if (record.lastOpenedAt !== undefined && !keepsOpened.has(record.documentId)) {
      kept = { ...record };
      delete kept.lastOpenedAt;
    }
    if (!isBare(kept)) records.push(kept);
  }
  const organised = (record: ShelfRecord) => record.collectionId !== null || record.pinnedAt !== null;
  records.sort((a, b) => Number(organised(b)) - Number(organised(a)) || compareStamps(latestStamp(b), latestStamp(a)) || byId(a, b));
  return {
    version: 1,
    collections: [...live, ...dissolved],
    documents: new Map(records.slice(0, MAX_DOCUMENT_RECORDS).map((record) => [record.documentId, record])),
  };
}

function mergeRecords(a: ShelfRecord, b: ShelfRecord): ShelfRecord {
  const byGroup = compareStamps(a.collectionUpdatedAt, b.collectionUpdatedAt) || compareText(a.collectionId ?? '', b.collectionId ?? '');
  const byPin = compareStamps(a.pinUpdatedAt, b.pinUpdatedAt) || compareText(a.pinnedAt ?? '', b.pinnedAt ?? '');
  const group = byGroup >= 0 ? a : b;
  const pin = byPin >= 0 ? a : b;
  const merged: ShelfRecord = {
    documentId: a.documentId,
    collectionId: group.collectionId,
    collectionUpdatedAt: group.collectionUpdatedAt,
    pinnedAt: pin.pinnedAt,
    pinUpdatedAt: pin.pinUpdatedAt,
  };
  const opened = a.lastOpenedAt === undefined ? b.lastOpenedAt : b.lastOpenedAt === undefined ? a.lastOpenedAt : laterStamp(a.lastOpenedAt, b.lastOpenedAt);
  if (opened !== undefined) merged.lastOpenedAt = opened;
  return merged;
}

/** Merges two shelves: groups by the group rule, records field by field, each field's later change kept. */
export function mergeShelves(local: Shelf, remote: Shelf): Shelf {
  const groups = new Map<string, ShelfGroup>();
  for (const group of [...local.collections, ...remote.collections]) {
    const known = groups.get(group.id);
    groups.set(group.id, known ? pickGroup(known, group) : group);
  }
  const documents = new Map(local.documents);
  for (const [id, record] of remote.documents) {
    const known = documents.get(id);
    documents.set(id, known ? mergeRecords(known, record) : record);
  }
  return pruneShelf({ version: 1, collections: [...groups.values()], documents });
}

/** The shelf as stored: plain JSON with the records as own properties of `documents`. */
export function shelfJson(shelf: Shelf): string {
  return JSON.stringify({ version: 1, collections: shelf.collections, documents: Object.fromEntries(shelf.documents) });
}
