// Visibility protection: when a local write or an undo hides content (a subtree, a sheet), the
// kernel records what the hidden content looked like, so that a late offline contribution landing
// inside it is noticed instead of silently vanishing.

import type { LoroDoc, LoroTree, TreeID } from 'loro-crdt';
import type { Node, Sheet } from '../model/index';
import { NoderaError, isPlainObject } from '../model/index';
import { canonicalHash } from './canonical-hash';
import { ROOT, entityContainer } from './container-names';
import { loro } from './loro-runtime';
import type { Projection, SheetIndex } from './projection';

interface HiddenNode {
  id: TreeID;
  hash: string;
  move: string | null;
}

/** What was recorded about content when it became hidden. */
export type VisibilityRecord =
  | { kind: 'container'; since: string; container: string; hash: string }
  | {
      kind: 'tree';
      since: string;
      sheetId: string;
      nodes: HiddenNode[];
      businessIds: string[];
      relations: { id: string; hash: string }[];
    };

const HASH = /^[0-9a-f]{64}$/;
const HEX = /^(?:[0-9a-f]{2})*$/;

function hexOf(bytes: Uint8Array): string {
  let out = '';
  for (const byte of bytes) out += byte.toString(16).padStart(2, '0');
  return out;
}

function dataHash(tree: LoroTree, id: TreeID): string {
  return canonicalHash(tree.getNodeByID(id)?.data.toJSON() ?? null);
}

/** A tree node's baseline as it stands: its data hash and last move, its handle looked up once. */
function hiddenNode(tree: LoroTree, id: TreeID): HiddenNode {
  const handle = tree.getNodeByID(id);
  const move = handle?.getLastMoveId();
  return { id, hash: canonicalHash(handle?.data.toJSON() ?? null), move: move ? `${move.counter}@${move.peer}` : null };
}

/** Checks a stored record's shape; a malformed one fails with the matching message. */
export function parseRecord(value: unknown): VisibilityRecord {
  if (!isPlainObject(value)) throw new NoderaError('FORMAT_INVALID', '无效持久撤销可见性保护记录');
  if (typeof value.since !== 'string' || !HEX.test(value.since)) throw new NoderaError('FORMAT_INVALID', '无效撤销可见性水位');
  if (value.kind === 'container') {
    if (typeof value.container !== 'string' || typeof value.hash !== 'string' || !HASH.test(value.hash)) {
      throw new NoderaError('FORMAT_INVALID', '无效撤销可见性基线');
    }
    return value as unknown as VisibilityRecord;
  }
  if (value.kind !== 'tree' || typeof value.sheetId !== 'string' || !Array.isArray(value.businessIds)) {
    throw new NoderaError('FORMAT_INVALID', '无效持久撤销可见性保护记录');
  }
  if (
    !Array.isArray(value.nodes) ||
    !value.nodes.every(
      (node) =>
        isPlainObject(node) &&
        typeof node.id === 'string' &&
        typeof node.hash === 'string' &&
        HASH.test(node.hash) &&
        (node.move === null || typeof node.move === 'string'),
    )
  ) {
    throw new NoderaError('FORMAT_INVALID', '无效撤销可见性基线');
  }
  if (
    !Array.isArray(value.relations) ||
    !value.relations.every((relation) => isPlainObject(relation) && typeof relation.id === 'string' && typeof relation.hash === 'string' && HASH.test(relation.hash))
  ) {
    throw new NoderaError('FORMAT_INVALID', '无效撤销关系基线');
  }
  return value as unknown as VisibilityRecord;
}

/** Writes the record of one removed branch: its topics' data, positions and relations. */
function protectBranch(doc: LoroDoc, since: string, sheet: Sheet, index: SheetIndex, tree: LoroTree, top: Node, removed: ReadonlyMap<string, Node>): void {
  // The branch under its top topic, walked with an explicit stack.
  const ids: string[] = [];
  const stack = [top];
  while (stack.length > 0) {
    const node = stack.pop()!;
    ids.push(node.id);
    for (let i = node.children.length - 1; i >= 0; i--) {
      const child = removed.get(node.children[i]!);
      if (child) stack.push(child);
    }
  }
  const inside = new Set(ids);
  const nodes: HiddenNode[] = [];
  for (const id of ids) {
    const treeId = index.byBusiness.get(id);
    if (treeId === undefined) continue;
    nodes.push(hiddenNode(tree, treeId));
  }
  const relations = (sheet.relations ?? [])
    .filter((relation) => inside.has(relation.from) || inside.has(relation.to))
    .map((relation) => ({ id: relation.id, hash: canonicalHash(doc.getMap(entityContainer('relation', relation.id)).toJSON()) }));
  const record: VisibilityRecord = { kind: 'tree', since, sheetId: sheet.id, nodes, businessIds: ids, relations };
  doc.getMap(ROOT.visibility).set(canonicalHash({ kind: 'tree', sheetId: sheet.id, nodes: nodes.map((node) => node.id) }), record);
}

/**
 * Records protection for branches a local delete removed from `sheet` (as it was before), their
 * tops known. Returns whether anything was written (the caller commits it).
 */
export function recordRemovedBranches(doc: LoroDoc, sheet: Sheet, index: SheetIndex, removed: ReadonlySet<string>, tops: readonly string[]): boolean {
  const since = hexOf(doc.oplogVersion().encode());
  const nodes = new Map(sheet.nodes.filter((node) => removed.has(node.id)).map((node) => [node.id, node]));
  const tree = doc.getTree(entityContainer('tree', sheet.id));
  for (const top of tops) protectBranch(doc, since, sheet, index, tree, nodes.get(top)!, nodes);
  return tops.length > 0;
}

/**
 * Records protection for what went from `before` to hidden in `after`: removed subtrees with the
 * relations touching them, and removed sheets. Also drops records whose content is visible again.
 * Returns whether anything was written (the caller commits it).
 */
export function recordHiddenSubtrees(doc: LoroDoc, before: Projection, after: Projection): boolean {
  const map = doc.getMap(ROOT.visibility);
  const since = hexOf(doc.oplogVersion().encode());
  let wrote = false;
  const afterSheets = new Map(after.document.sheets.map((sheet) => [sheet.id, sheet]));
  for (const sheet of before.document.sheets) {
    const index = before.sheets.get(sheet.id);
    if (!index) continue;
    const kept = afterSheets.get(sheet.id);
    if (!kept) {
      const container = entityContainer('sheet', sheet.id);
      const record: VisibilityRecord = { kind: 'container', since, container, hash: canonicalHash(doc.getMap(container).toJSON()) };
      map.set(canonicalHash({ kind: 'container', container }), record);
      wrote = true;
      continue;
    }
    const live = new Set(kept.nodes.map((node) => node.id));
    const removed = new Map<string, Node>();
    for (const node of sheet.nodes) if (!live.has(node.id)) removed.set(node.id, node);
    if (removed.size === 0) continue;
    const parentOf = new Map<string, string>();
    for (const node of sheet.nodes) for (const child of node.children) parentOf.set(child, node.id);
    const tree = doc.getTree(entityContainer('tree', sheet.id));
    for (const top of removed.values()) {
      const parent = parentOf.get(top.id);
      if (parent !== undefined && removed.has(parent)) continue;
      protectBranch(doc, since, sheet, index, tree, top, removed);
      wrote = true;
    }
  }
  return dropVisibleRecords(doc, after) || wrote;
}

/**
 * Drops the records of content that is visible again in `after` (a redo): it needs no protection
 * any more. Returns whether anything was written (the caller commits it).
 */
export function dropVisibleRecords(doc: LoroDoc, after: Projection): boolean {
  const map = doc.getMap(ROOT.visibility);
  let wrote = false;
  const liveBySheet = new Map<string, Set<string>>();
  const liveIn = (sheetId: string): Set<string> => {
    let live = liveBySheet.get(sheetId);
    if (!live) {
      const sheet = after.document.sheets.find((candidate) => candidate.id === sheetId);
      live = new Set(sheet?.nodes.map((node) => node.id) ?? []);
      liveBySheet.set(sheetId, live);
    }
    return live;
  };
  for (const [key, value] of Object.entries(map.toJSON() as Record<string, unknown>)) {
    const record = parseRecord(value);
    if (record.kind === 'tree') {
      const live = liveIn(record.sheetId);
      if (record.businessIds.every((id) => live.has(id))) {
        map.delete(key);
        wrote = true;
      }
    } else if (after.document.sheets.some((sheet) => entityContainer('sheet', sheet.id) === record.container)) {
      map.delete(key);
      wrote = true;
    }
  }
  return wrote;
}

/** Whether a contribution landed inside hidden content since it was hidden. */
export function hasLateContribution(doc: LoroDoc, projection: Projection): boolean {
  const records = doc.getMap(ROOT.visibility).toJSON() as Record<string, unknown>;
  for (const value of Object.values(records)) {
    const record = parseRecord(value);
    if (record.kind === 'container') {
      const still = !projection.document.sheets.some((sheet) => entityContainer('sheet', sheet.id) === record.container);
      if (still && canonicalHash(doc.getMap(record.container).toJSON()) !== record.hash) return true;
      continue;
    }
    const tree = doc.getTree(entityContainer('tree', record.sheetId));
    const sheet = projection.document.sheets.find((candidate) => candidate.id === record.sheetId);
    const live = new Set(sheet?.nodes.map((node) => node.id) ?? []);
    if (record.businessIds.some((id) => live.has(id))) return true;
    for (const node of record.nodes) {
      if (dataHash(tree, node.id) !== node.hash) return true;
    }
    for (const relation of record.relations) {
      if (canonicalHash(doc.getMap(entityContainer('relation', relation.id)).toJSON()) !== relation.hash) return true;
    }
  }
  return false;
}

/** The record as the hidden content stands now. */
function refreshed(doc: LoroDoc, record: VisibilityRecord, since: string): VisibilityRecord {
  if (record.kind === 'container') return { ...record, since, hash: canonicalHash(doc.getMap(record.container).toJSON()) };
  const tree = doc.getTree(entityContainer('tree', record.sheetId));
  return {
    ...record,
    since,
    nodes: record.nodes.map((node) => hiddenNode(tree, node.id)),
    relations: record.relations.map((relation) => ({
      id: relation.id,
      hash: canonicalHash(doc.getMap(entityContainer('relation', relation.id)).toJSON()),
    })),
  };
}

/**
 * Moves each record's baseline to the present when every change since it was this peer's own (an
 * undo reaching into hidden content is no late contribution). Returns whether anything was
 * written (the caller commits it).
 */
export function rebaselineRecords(doc: LoroDoc): boolean {
  const map = doc.getMap(ROOT.visibility);
  const own = doc.peerIdStr;
  const now = doc.oplogVersion();
  const since = hexOf(now.encode());
  let wrote = false;
  try {
    for (const [key, value] of Object.entries(map.toJSON() as Record<string, unknown>)) {
      const record = parseRecord(value);
      if (record.since === since) continue;
      const from = loro().VersionVector.decode(bytesOf(record.since));
      let onlyOwn: boolean;
      try {
        const spans = doc.findIdSpansBetween(doc.vvToFrontiers(from), doc.oplogFrontiers());
        onlyOwn = spans.forward.every((span) => span.peer === own) && spans.retreat.length === 0;
      } finally {
        from.free();
      }
      if (!onlyOwn) continue;
      const next = refreshed(doc, record, since);
      const { since: _a, ...before } = record;
      const { since: _b, ...after } = next;
      if (canonicalHash(before) === canonicalHash(after)) continue;
      map.set(key, next);
      wrote = true;
    }
  } finally {
    now.free();
  }
  return wrote;
}

function bytesOf(hex: string): Uint8Array {
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; i++) bytes[i] = Number.parseInt(hex.slice(i * 2, i * 2 + 2), 16);
  return bytes;
}

