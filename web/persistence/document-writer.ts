// The general writer: brings the CRDT from one portable document to another. Tree nodes are moved,
// not recreated, so that they keep their identity; records are written field by field.

import type { LoroDoc, LoroTree, LoroTreeNode, TreeID } from 'loro-crdt';
import type { Asset, Document, JsonValue, Node, Relation, Sheet } from '../model/index';
import { jsonEqual } from '../model/index';
import { ROOT, entityContainer } from './container-names';
import { reconcileList, writeRecord } from './field-writer';
import type { Projection, SheetIndex } from './projection';
import { documentFields, nodeData, nodesById, sheetFields } from './projection';

/** Writes that fill newly created records; run in a commit of their own. */
export type ContentWrite = () => void;

function setFlag(doc: LoroDoc, container: string, id: string): void {
  const map = doc.getMap(container);
  if (map.get(id) !== true) map.set(id, true);
}

function record<T extends object>(value: T): Record<string, JsonValue> {
  return value as unknown as Record<string, JsonValue>;
}

/**
 * Writes `next` over the state described by `previous` (absent for a document written from
 * nothing). Content of newly created tree nodes goes to `content` when given, so that the caller can
 * commit it separately; otherwise it is written at once.
 */
export function writeDocument(doc: LoroDoc, previous: Projection | undefined, next: Document, content?: ContentWrite[]): void {
  const before = previous?.document;
  writeRecord(doc.getMap(ROOT.document), documentFields(next), before ? documentFields(before) : undefined);

  const previousSheets = new Map<string, Sheet>((before?.sheets ?? []).map((sheet) => [sheet.id, sheet]));
  const nextIds = new Set(next.sheets.map((sheet) => sheet.id));
  for (const sheet of next.sheets) {
    const old = previousSheets.get(sheet.id);
    setFlag(doc, ROOT.sheets, sheet.id);
    if (!old || !jsonEqual(sheetFields(old), sheetFields(sheet))) {
      writeRecord(doc.getMap(entityContainer('sheet', sheet.id)), sheetFields(sheet), old ? sheetFields(old) : undefined);
    }
    writeTree(doc, sheet, old, old ? previous?.sheets.get(sheet.id) : undefined, content);
    writeRelations(doc, sheet.id, sheet.relations ?? [], old?.relations ?? undefined);
  }
  for (const id of previousSheets.keys()) if (!nextIds.has(id)) doc.getMap(ROOT.sheets).delete(id);
  const order = next.sheets.map((sheet) => sheet.id);
  if (!before || !jsonEqual(before.sheets.map((sheet) => sheet.id), order)) {
    reconcileList(doc.getMovableList(ROOT.sheetOrder), order);
  }
  writeAssets(doc, next.assets, before?.assets);
}

function writeRelations(doc: LoroDoc, sheetId: string, next: Relation[], previous: Relation[] | undefined): void {
  const old = new Map((previous ?? []).map((relation) => [relation.id, relation]));
  const flags = doc.getMap(entityContainer('relations', sheetId));
  const keep = new Set(next.map((relation) => relation.id));
  for (const relation of next) {
    const was = old.get(relation.id);
    if (was && jsonEqual(was, relation)) continue;
    if (flags.get(relation.id) !== true) flags.set(relation.id, true);
    writeRecord(doc.getMap(entityContainer('relation', relation.id)), record(relation), was ? record(was) : undefined);
  }
  for (const id of old.keys()) if (!keep.has(id)) flags.delete(id);
  const order = next.map((relation) => relation.id);
  if (!previous || !jsonEqual(previous.map((relation) => relation.id), order)) {
    reconcileList(doc.getMovableList(entityContainer('relation-order', sheetId)), order);
  }
}

function writeAssets(doc: LoroDoc, next: Asset[], previous: Asset[] | undefined): void {
  const old = new Map((previous ?? []).map((asset) => [asset.id, asset]));
  const keep = new Set(next.map((asset) => asset.id));
  for (const asset of next) {
    const was = old.get(asset.id);
    if (was && jsonEqual(was, asset)) continue;
    setFlag(doc, ROOT.assets, asset.id);
    writeRecord(doc.getMap(entityContainer('asset', asset.id)), record(asset), was ? record(was) : undefined);
  }
  for (const id of old.keys()) if (!keep.has(id)) doc.getMap(ROOT.assets).delete(id);
  const order = next.map((asset) => asset.id);
  if (!previous || !jsonEqual(previous.map((asset) => asset.id), order)) {
    reconcileList(doc.getMovableList(ROOT.assetOrder), order);
  }
}

/** The live index of a sheet's tree when no projection describes it (a new or re-created sheet). */
function liveIndex(tree: LoroTree): SheetIndex {
  const index: SheetIndex = { byBusiness: new Map(), byTree: new Map() };
  for (const node of tree.nodes()) {
    if (node.isDeleted()) continue;
    const id = node.data.get('id');
    if (typeof id === 'string' && !index.byBusiness.has(id)) {
      index.byBusiness.set(id, node.id);
      index.byTree.set(node.id, id);
    }
  }
  return index;
}

function writeTree(
  doc: LoroDoc,
  sheet: Sheet,
  old: Sheet | undefined,
  oldIndex: SheetIndex | undefined,
  content: ContentWrite[] | undefined,
): void {
  const tree = doc.getTree(entityContainer('tree', sheet.id));
  tree.enableFractionalIndex(0);
  // A copy: the caller's projection must stay intact in case the write is rolled back.
  const index = oldIndex ? { byBusiness: new Map(oldIndex.byBusiness), byTree: new Map(oldIndex.byTree) } : liveIndex(tree);
  const oldNodes = nodesById(old?.nodes ?? []);
  const nextNodes = nodesById(sheet.nodes);
  const targetParent = new Map<string, string>();
  for (const node of sheet.nodes) for (const child of node.children) targetParent.set(child, node.id);

  // Handles are kept: looking a node up after the tree changed costs a walk of the whole tree.
  const handles = new Map<TreeID, LoroTreeNode>();
  const handle = (id: TreeID): LoroTreeNode => {
    let found = handles.get(id);
    if (!found) {
      found = tree.getNodeByID(id)!;
      handles.set(id, found);
    }
    return found;
  };
  const place = (businessId: string, treeId: TreeID): void => {
    index.byBusiness.set(businessId, treeId);
    index.byTree.set(treeId, businessId);
  };
  const writeData = (node: Node, created: boolean): void => {
    const treeId = index.byBusiness.get(node.id)!;
    const was = created ? undefined : oldNodes.get(node.id);
    // Most topics are untouched: compare whole records first, without copying them.
    if (was && (jsonEqual(was, node) || jsonEqual(nodeData(was), nodeData(node)))) return;
    const write = (): void => writeRecord(handle(treeId).data, nodeData(node), was ? nodeData(was) : created ? {} : undefined);
    if (created && content) content.push(write);
    else write();
  };

  const created = new Set<string>();
  // The root: the one live root whose business id is the sheet's root id.
  let rootCreated = false;
  if (!index.byBusiness.has(sheet.rootNodeId)) {
    const root = tree.createNode(undefined, 0);
    handles.set(root.id, root);
    place(sheet.rootNodeId, root.id);
    rootCreated = true;
    created.add(sheet.rootNodeId);
  }
  writeData(nextNodes.get(sheet.rootNodeId)!, rootCreated);

  // Pre-order from the root: place each parent's children in order, among the retained siblings.
  const stack: string[] = [sheet.rootNodeId];
  while (stack.length > 0) {
    const parentId = stack.pop()!;
    const parentNode = nextNodes.get(parentId)!;
    const wanted = parentNode.children;
    const oldParent = oldNodes.get(parentId);
    if (oldParent && !created.has(parentId) && jsonEqual(oldParent.children, wanted)) {
      // Same children in the same order: nothing under this parent moves.
      for (let k = wanted.length - 1; k >= 0; k--) stack.push(wanted[k]!);
      continue;
    }
    const parentTree = index.byBusiness.get(parentId)!;
    const parentHandle = handle(parentTree);
    const retained: string[] = [];
    if (!created.has(parentId)) {
      for (const child of parentHandle.children() ?? []) {
        handles.set(child.id, child);
        const businessId = index.byTree.get(child.id);
        if (businessId !== undefined && targetParent.get(businessId) === parentId) retained.push(businessId);
      }
    }
    for (let k = 0; k < wanted.length; k++) {
      const childId = wanted[k]!;
      if (retained[k] === childId) continue;
      const existing = index.byBusiness.get(childId);
      const anchorBefore = k > 0 ? index.byBusiness.get(wanted[k - 1]!) : undefined;
      const from = retained.indexOf(childId);
      if (from >= 0) retained.splice(from, 1);
      if (existing === undefined) {
        let at: number;
        if (created.has(parentId)) at = k;
        else if (anchorBefore !== undefined) at = (handle(anchorBefore).index() ?? 0) + 1;
        else if (retained.length > 0) at = handle(index.byBusiness.get(retained[0]!)!).index() ?? 0;
        else at = 0;
        const made = parentHandle.createNode(at);
        handles.set(made.id, made);
        place(childId, made.id);
        created.add(childId);
        writeData(nextNodes.get(childId)!, true);
      } else {
        const node = handle(existing);
        if (anchorBefore !== undefined) node.moveAfter(handle(anchorBefore));
        else if (retained.length > 0) node.moveBefore(handle(index.byBusiness.get(retained[0]!)!));
        else node.move(parentHandle, 0);
      }
      retained.splice(k, 0, childId);
    }
    for (let k = wanted.length - 1; k >= 0; k--) stack.push(wanted[k]!);
  }

  // Data of retained nodes, then deletion of the tops of removed subtrees (their descendants go
  // with them).
  for (const node of sheet.nodes) {
    if (node.id !== sheet.rootNodeId && !created.has(node.id)) writeData(node, false);
  }
  const removed = [...index.byBusiness].filter(([businessId]) => !nextNodes.has(businessId));
  const removedIds = new Set(removed.map(([businessId]) => businessId));
  for (const [, treeId] of removed) {
    const parent = handle(treeId).parent();
    const parentBusiness = parent ? index.byTree.get(parent.id) : undefined;
    if (parentBusiness === undefined || !removedIds.has(parentBusiness)) tree.delete(treeId);
  }
  for (const [businessId, treeId] of removed) {
    index.byBusiness.delete(businessId);
    index.byTree.delete(treeId);
  }
}
