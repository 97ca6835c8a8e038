// What the user does to the shelf: create, rename and dissolve groups, move documents into a group
// or out of it, pin and unpin, note an opening, forget documents; and the questions the library
// asks of it (live groups, a document's group, whether it is pinned, the group filter, pinned
// rows first). Each operation is pure: it takes a shelf and answers a new one or a refusal.

import type { Shelf, ShelfGroup, ShelfRecord } from './library-shelf';
import { MAX_LIVE_GROUPS, isGroupId, isGroupName, isLiveGroup, isShelfDocumentId, normaliseGroupName, pruneShelf } from './library-shelf';
import { NEVER, compareStamps, stampAfter } from './shelf-stamps';

/** A refusal of a shelf operation, with the message the user reads. */
export interface ShelfRefusal {
  ok: false;
  message: string;
}

/** A shelf operation that changed the shelf. */
export type ShelfOutcome = { ok: true; shelf: Shelf } | ShelfRefusal;
/** Creating a group: the new group and the shelf holding it. */
export type GroupOutcome = { ok: true; collection: ShelfGroup; shelf: Shelf } | ShelfRefusal;

/** The group filter of the library: every row, pinned rows, rows in no group, or one group's id. */
export type GroupFilter = 'all' | 'pinned' | 'ungrouped' | (string & {});

/** The messages of the group rules. */
export const GROUP_MESSAGES = {
  badName: '分组名称不能为空（最多 60 个字符）',
  tooMany: `分组数量已达上限（${MAX_LIVE_GROUPS} 个）`,
  sameName: '已存在同名分组',
  idTaken: '分组标识已存在，请重试',
  notLive: '分组不存在或已解散',
} as const;

/** A random group id: "col_" and a UUID without hyphens, or the time and random base-36 digits without a UUID source. */
export function newGroupId(now: number): string {
  const uuid = (globalThis as { crypto?: { randomUUID?: () => string } }).crypto?.randomUUID?.();
  if (uuid) return `col_${uuid.replace(/-/g, '')}`;
  let random = '';
  for (let i = 0; i < 8; i += 1) random += Math.floor(Math.random() * 36).toString(36);
  return `col_${now.toString(36)}${random}`;
}

/** The live groups in shelf order. */
export function liveGroups(shelf: Shelf): ShelfGroup[] {
  return shelf.collections.filter(isLiveGroup);
}

function liveGroup(shelf: Shelf, id: string | null): ShelfGroup | undefined {
  return id === null ? undefined : shelf.collections.find((group) => group.id === id && isLiveGroup(group));
}

/** The live group the document is in, or undefined. */
export function documentGroup(shelf: Shelf, documentId: string): ShelfGroup | undefined {
  return liveGroup(shelf, shelf.documents.get(documentId)?.collectionId ?? null);
}

/** Whether the document is pinned. */
export function isPinned(shelf: Shelf, documentId: string): boolean {
  return (shelf.documents.get(documentId)?.pinnedAt ?? null) !== null;
}

/** A filter naming a group that is not live reads as `all`. */
export function effectiveGroupFilter(shelf: Shelf, filter: GroupFilter): GroupFilter {
  if (filter === 'all' || filter === 'pinned' || filter === 'ungrouped') return filter;
  return liveGroup(shelf, filter) ? filter : 'all';
}

/** Whether the document passes the group filter. */
export function passesGroupFilter(shelf: Shelf, documentId: string, filter: GroupFilter): boolean {
  const effective = effectiveGroupFilter(shelf, filter);
  if (effective === 'all') return true;
  if (effective === 'pinned') return isPinned(shelf, documentId);
  const group = documentGroup(shelf, documentId);
  return effective === 'ungrouped' ? group === undefined : group?.id === effective;
}

/** The items with pinned documents moved to the front, newest pin first; the others keep their order. */
export function pinnedFirst<T>(shelf: Shelf, items: readonly T[], idOf: (item: T) => string): T[] {
  const pinned: Array<{ item: T; at: string }> = [];
  const rest: T[] = [];
  for (const item of items) {
    const at = shelf.documents.get(idOf(item))?.pinnedAt ?? null;
    if (at === null) rest.push(item);
    else pinned.push({ item, at });
  }
  // A stable sort keeps equal pins in their sorted order.
  pinned.sort((a, b) => compareStamps(b.at, a.at));
  return [...pinned.map((entry) => entry.item), ...rest];
}

function nameClash(shelf: Shelf, name: string, except?: string): boolean {
  const lower = name.toLocaleLowerCase();
  return liveGroups(shelf).some((group) => group.id !== except && group.name.toLocaleLowerCase() === lower);
}

function withGroups(shelf: Shelf, collections: ShelfGroup[], documents = shelf.documents): Shelf {
  return pruneShelf({ version: 1, collections, documents });
}

/** Creates a live group after the others; `id` is used when valid. */
export function createGroup(shelf: Shelf, rawName: string, now: number, id?: string): GroupOutcome {
  const name = normaliseGroupName(rawName);
  if (!isGroupName(name)) return { ok: false, message: GROUP_MESSAGES.badName };
  const live = liveGroups(shelf);
  if (live.length >= MAX_LIVE_GROUPS) return { ok: false, message: GROUP_MESSAGES.tooMany };
  if (nameClash(shelf, name)) return { ok: false, message: GROUP_MESSAGES.sameName };
  const groupId = isGroupId(id) ? id : newGroupId(now);
  if (shelf.collections.some((group) => group.id === groupId)) return { ok: false, message: GROUP_MESSAGES.idTaken };
  const stamp = stampAfter(null, now);
  const order = live.length === 0 ? 0 : Math.max(...live.map((group) => group.order)) + 1;
  const collection: ShelfGroup = { id: groupId, name, order, createdAt: stamp, updatedAt: stamp, deletedAt: null };
  return { ok: true, collection, shelf: withGroups(shelf, [...shelf.collections, collection]) };
}

/** Renames a live group under the same name rules. */
export function renameGroup(shelf: Shelf, id: string, rawName: string, now: number): ShelfOutcome {
  const group = liveGroup(shelf, id);
  if (!group) return { ok: false, message: GROUP_MESSAGES.notLive };
  const name = normaliseGroupName(rawName);
  if (!isGroupName(name)) return { ok: false, message: GROUP_MESSAGES.badName };
  if (nameClash(shelf, name, id)) return { ok: false, message: GROUP_MESSAGES.sameName };
  const renamed = { ...group, name, updatedAt: stampAfter(group.updatedAt, now) };
  return { ok: true, shelf: withGroups(shelf, shelf.collections.map((g) => (g === group ? renamed : g))) };
}

/** Dissolves a live group: it stays as a tombstone and its documents move to no group. */
export function dissolveGroup(shelf: Shelf, id: string, now: number): ShelfOutcome {
  const group = liveGroup(shelf, id);
  if (!group) return { ok: false, message: GROUP_MESSAGES.notLive };
  const stamp = stampAfter(group.updatedAt, now);
  const dissolved = { ...group, updatedAt: stamp, deletedAt: stamp };
  const documents = new Map(shelf.documents);
  for (const [documentId, record] of documents) {
    if (record.collectionId !== id) continue;
    documents.set(documentId, { ...record, collectionId: null, collectionUpdatedAt: stampAfter(record.collectionUpdatedAt, Date.parse(stamp)) });
  }
  return { ok: true, shelf: withGroups(shelf, shelf.collections.map((g) => (g === group ? dissolved : g)), documents) };
}

function recordFor(shelf: Shelf, documentId: string): ShelfRecord {
  return shelf.documents.get(documentId) ?? { documentId, collectionId: null, collectionUpdatedAt: NEVER, pinnedAt: null, pinUpdatedAt: NEVER };
}

function withRecord(shelf: Shelf, record: ShelfRecord): Shelf {
  const documents = new Map(shelf.documents);
  documents.set(record.documentId, record);
  return pruneShelf({ version: 1, collections: shelf.collections, documents });
}

/** Moves the document into a live group, or out of any with null; ignored for an invalid id or a group that is not live. */
export function assignDocument(shelf: Shelf, documentId: string, collectionId: string | null, now: number): Shelf {
  if (!isShelfDocumentId(documentId) || (collectionId !== null && !liveGroup(shelf, collectionId))) return shelf;
  const record = recordFor(shelf, documentId);
  return withRecord(shelf, { ...record, collectionId, collectionUpdatedAt: stampAfter(record.collectionUpdatedAt, now) });
}

/** Pins or unpins the document. */
export function setPinned(shelf: Shelf, documentId: string, pinned: boolean, now: number): Shelf {
  if (!isShelfDocumentId(documentId)) return shelf;
  const record = recordFor(shelf, documentId);
  const stamp = stampAfter(record.pinUpdatedAt, now);
  return withRecord(shelf, { ...record, pinnedAt: pinned ? stamp : null, pinUpdatedAt: stamp });
}

/** Notes that the document was opened now. */
export function stampOpened(shelf: Shelf, documentId: string, now: number): Shelf {
  if (!isShelfDocumentId(documentId)) return shelf;
  const record = recordFor(shelf, documentId);
  return withRecord(shelf, { ...record, lastOpenedAt: stampAfter(record.lastOpenedAt, now) });
}

/** Drops the records of the documents `matches` picks. */
export function removeDocuments(shelf: Shelf, matches: (record: ShelfRecord) => boolean): Shelf {
  const documents = new Map([...shelf.documents].filter(([, record]) => !matches(record)));
  return documents.size === shelf.documents.size ? shelf : { ...shelf, documents };
}
