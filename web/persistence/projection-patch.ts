// Patching the cached projection from the CRDT's diff events: edits inside topics' data maps and the
// document's own fields are re-read one record at a time instead of re-reading the whole document.

import type { ContainerID, LoroDoc, TreeDiffItem, TreeID } from 'loro-crdt';
import type { Document, Node, Sheet } from '../model/index';
import { NoderaError, jsonEqual, validateDocument } from '../model/index';
import { ROOT, entityContainer } from './container-names';
import type { Projection, SheetIndex } from './projection';
import { documentFields, nodeFromData, nodesById, sheetFields } from './projection';

/** What the kernel keeps of one diff event. */
export interface CapturedEvent {
  target: ContainerID;
  path: readonly (string | number)[];
  kind: string;
  /** The items of a tree event. */
  tree?: readonly TreeDiffItem[];
  /** For a map event: the keys written, the containers put under them, the keys set to true. */
  keys?: readonly string[];
  added?: readonly ContainerID[];
  flagged?: readonly string[];
}

/**
 * The projection after `events`, or undefined when an event touched something that only a full
 * read can place (tree structure, sheets, relations, assets, lineage).
 */
export function patchProjection(doc: LoroDoc, before: Projection, events: readonly CapturedEvent[]): Projection | undefined {
  const treeSheets = new Map<string, string>();
  for (const sheetId of before.sheets.keys()) treeSheets.set(entityContainer('tree', sheetId), sheetId);
  let documentTouched = false;
  const touchedNodes = new Map<string, Set<TreeID>>();
  for (const event of events) {
    const root = event.path[0];
    if (root === ROOT.visibility) continue;
    if (root === ROOT.document) {
      documentTouched = true;
      continue;
    }
    const sheetId = typeof root === 'string' ? treeSheets.get(root) : undefined;
    if (sheetId === undefined || event.kind === 'tree' || event.path.length < 2) return undefined;
    const treeId = event.path[1] as TreeID;
    if (!before.sheets.get(sheetId)!.byTree.has(treeId)) return undefined;
    let set = touchedNodes.get(sheetId);
    if (!set) touchedNodes.set(sheetId, (set = new Set()));
    set.add(treeId);
  }
  let document: Document = before.document;
  if (documentTouched) {
    const fields = doc.getMap(ROOT.document).toJSON() as Record<string, unknown>;
    const next: Record<string, unknown> = {};
    for (const key of Object.keys(fields).sort()) if (key !== 'sheets' && key !== 'assets') next[key] = fields[key];
    next.sheets = document.sheets;
    next.assets = document.assets;
    document = next as unknown as Document;
  }
  if (touchedNodes.size > 0) {
    const sheets = document.sheets.slice();
    for (const [sheetId, treeIds] of touchedNodes) {
      const at = sheets.findIndex((sheet) => sheet.id === sheetId);
      const sheet: Sheet = sheets[at]!;
      const index = before.sheets.get(sheetId)!;
      const tree = doc.getTree(entityContainer('tree', sheetId));
      const wanted = new Set([...treeIds].map((treeId) => index.byTree.get(treeId)!));
      const nodes: Node[] = sheet.nodes.slice();
      for (let i = 0; i < nodes.length && wanted.size > 0; i++) {
        const node = nodes[i]!;
        if (!wanted.has(node.id)) continue;
        wanted.delete(node.id);
        const data = tree.getNodeByID(index.byBusiness.get(node.id)!)?.data.toJSON() as Record<string, unknown> | undefined;
        if (!data || data.id !== node.id) return undefined;
        nodes[i] = nodeFromData(data, node.children);
      }
      sheets[at] = { ...sheet, nodes };
    }
    document = { ...document, sheets };
  }
  const checked = validateDocument(document);
  if (!checked.ok) throw new NoderaError('FORMAT_INVALID', `公开文档校验失败：${checked.issues.length} 个问题`, checked.issues);
  return { document, sheets: before.sheets };
}

/** A local write's check: the new projection, or whether the CRDT disagrees (`mismatch`). */
export type LocalCheck = { ok: true; projection: Projection } | { ok: false; mismatch: boolean };

/**
 * Checks a local write against the plain kernel's `expected` document by re-reading only what the
 * write's events touched: the document's fields, sheet records, the child lists of tree parents
 * that gained, lost or reordered children, and the data of touched topics. On success the expected
 * document becomes the projection. `mismatch` false means the events reach beyond what this check
 * reads (relations, assets, sheet lists), so the caller must read everything.
 */
export function checkLocalWrite(doc: LoroDoc, before: Projection, expected: Document, events: readonly CapturedEvent[]): LocalCheck {
  const unknown: LocalCheck = { ok: false, mismatch: false };
  const mismatch: LocalCheck = { ok: false, mismatch: true };
  if (!jsonEqual(before.document.sheets.map((sheet) => sheet.id), expected.sheets.map((sheet) => sheet.id))) return unknown;
  const treeSheets = new Map<string, string>();
  const sheetMaps = new Map<string, string>();
  for (const sheetId of before.sheets.keys()) {
    treeSheets.set(entityContainer('tree', sheetId), sheetId);
    sheetMaps.set(entityContainer('sheet', sheetId), sheetId);
  }
  let documentTouched = false;
  const sheetsTouched = new Set<string>();
  const nodesTouched = new Map<string, Set<TreeID>>();
  const treeItems = new Map<string, TreeDiffItem[]>();
  for (const event of events) {
    const root = event.path[0];
    if (typeof root !== 'string' || root === ROOT.visibility) continue;
    if (root === ROOT.document) documentTouched = true;
    else if (sheetMaps.has(root)) sheetsTouched.add(sheetMaps.get(root)!);
    else if (treeSheets.has(root)) {
      const sheetId = treeSheets.get(root)!;
      if (event.kind === 'tree') {
        if (event.path.length !== 1 || !event.tree) return unknown;
        const items = treeItems.get(sheetId) ?? [];
        items.push(...event.tree);
        treeItems.set(sheetId, items);
      } else {
        if (event.path.length < 2) return unknown;
        const set = nodesTouched.get(sheetId) ?? new Set<TreeID>();
        set.add(event.path[1] as TreeID);
        nodesTouched.set(sheetId, set);
      }
    } else return unknown;
  }
  if (documentTouched && !jsonEqual(doc.getMap(ROOT.document).toJSON(), documentFields(expected))) return mismatch;
  if (!documentTouched && !jsonEqual(documentFields(before.document), documentFields(expected))) return mismatch;
  const sheets = new Map(before.sheets);
  for (let s = 0; s < expected.sheets.length; s++) {
    const sheet = expected.sheets[s]!;
    const old = before.document.sheets[s]!;
    if (sheetsTouched.has(sheet.id)) {
      if (!jsonEqual(doc.getMap(entityContainer('sheet', sheet.id)).toJSON(), sheetFields(sheet))) return mismatch;
    } else if (!jsonEqual(sheetFields(old), sheetFields(sheet))) return mismatch;
    if (!jsonEqual(old.relations ?? [], sheet.relations ?? [])) return unknown;
    const items = treeItems.get(sheet.id) ?? [];
    const touched = nodesTouched.get(sheet.id) ?? new Set<TreeID>();
    if (items.length === 0 && touched.size === 0) {
      if (old.nodes !== sheet.nodes && !jsonEqual(old.nodes, sheet.nodes)) return mismatch;
      continue;
    }
    const checked = checkTree(doc, sheet, old, before.sheets.get(sheet.id)!, items, touched);
    if (!checked) return mismatch;
    sheets.set(sheet.id, checked);
  }
  if (!jsonEqual(before.document.assets, expected.assets)) return unknown;
  return { ok: true, projection: { document: expected, sheets } };
}

function checkTree(
  doc: LoroDoc,
  sheet: Sheet,
  old: Sheet,
  oldIndex: SheetIndex,
  items: readonly TreeDiffItem[],
  touched: Set<TreeID>,
): SheetIndex | undefined {
  const tree = doc.getTree(entityContainer('tree', sheet.id));
  const index: SheetIndex = { byBusiness: new Map(oldIndex.byBusiness), byTree: new Map(oldIndex.byTree) };
  const oldNodes = nodesById(old.nodes);
  const parents = new Set<TreeID>();
  for (const item of items) {
    if (item.action === 'create') {
      if (item.parent === undefined) return undefined;
      parents.add(item.parent);
      const id = tree.getNodeByID(item.target)?.data.get('id');
      if (typeof id !== 'string' || index.byBusiness.has(id)) return undefined;
      index.byBusiness.set(id, item.target);
      index.byTree.set(item.target, id);
      touched.add(item.target);
    } else if (item.action === 'move') {
      if (item.parent === undefined || item.oldParent === undefined) return undefined;
      parents.add(item.parent);
      parents.add(item.oldParent);
    } else {
      if (item.oldParent === undefined) return undefined;
      parents.add(item.oldParent);
      const top = index.byTree.get(item.target);
      if (top === undefined) return undefined;
      // The whole subtree leaves with its top.
      const stack = [top];
      while (stack.length > 0) {
        const id = stack.pop()!;
        const treeId = index.byBusiness.get(id);
        if (treeId !== undefined) index.byTree.delete(treeId);
        index.byBusiness.delete(id);
        for (const child of oldNodes.get(id)?.children ?? []) stack.push(child);
      }
    }
  }
  const expected = nodesById(sheet.nodes);
  if (index.byBusiness.size !== expected.size) return undefined;
  for (const id of expected.keys()) if (!index.byBusiness.has(id)) return undefined;
  for (const parent of parents) {
    const businessId = index.byTree.get(parent);
    if (businessId === undefined) continue;
    const children = (tree.getNodeByID(parent)?.children() ?? []).map((child) => index.byTree.get(child.id));
    if (!jsonEqual(children, expected.get(businessId)!.children)) return undefined;
  }
  for (const treeId of touched) {
    const businessId = index.byTree.get(treeId);
    if (businessId === undefined) continue;
    const node = expected.get(businessId)!;
    const data = tree.getNodeByID(treeId)?.data.toJSON() as Record<string, unknown> | undefined;
    if (!data || !jsonEqual(nodeFromData(data, node.children), node)) return undefined;
  }
  return index;
}
