// Reading the CRDT back into a portable document (the projection), with the consistency checks
// that keep a damaged or hostile history from reaching the editor as a plausible document.

import type { LoroDoc, TreeID } from 'loro-crdt';
import type { Asset, Document, JsonValue, KernelNode, Node, Relation, Sheet } from '../model/index';
import { NoderaError, isPlainObject, validateDocument } from '../model/index';
import { LINEAGE_SCHEMA, ROOT, entityContainer } from './container-names';

/** A document's common history: its id and the id of the bootstrap every copy shares. */
export interface Lineage {
  documentId: string;
  bootstrapId: string;
}

/** Business id ↔ tree node id of one sheet's live topics. */
export interface SheetIndex {
  byBusiness: Map<string, TreeID>;
  byTree: Map<TreeID, string>;
}

/** The document read from the CRDT, with each sheet's id index. */
export interface Projection {
  document: Document;
  sheets: Map<string, SheetIndex>;
}

interface TreeJson {
  id: TreeID;
  parent: TreeID | null | undefined;
  meta: Record<string, unknown>;
  children: TreeJson[];
}

function broken(message: string): never {
  throw new NoderaError('FORMAT_INVALID', message);
}

/** The lineage map, or undefined when it is absent or malformed. */
export function readLineage(doc: LoroDoc): Lineage | undefined {
  const value = doc.getMap(ROOT.lineage).toJSON() as Record<string, unknown>;
  if (value.schema !== LINEAGE_SCHEMA) return undefined;
  const { documentId, bootstrapId } = value;
  if (typeof documentId !== 'string' || documentId === '') return undefined;
  if (typeof bootstrapId !== 'string' || !/^[0-9a-f]{64}$/.test(bootstrapId)) return undefined;
  return { documentId, bootstrapId };
}

/** Whether `candidate` names the same common history as `lineage`. */
export function matchesLineage(lineage: Lineage, candidate: unknown): boolean {
  return isPlainObject(candidate) && candidate.documentId === lineage.documentId && candidate.bootstrapId === lineage.bootstrapId;
}

/** Active ids in list order: the order list filtered by the live flags, checked both ways. */
export function activeOrder(order: unknown, flags: Record<string, unknown>): string[] {
  if (!Array.isArray(order) || order.some((id) => typeof id !== 'string')) broken('Loro 顺序表损坏');
  const active: string[] = [];
  const seen = new Set<string>();
  for (const id of order as string[]) {
    if (flags[id] !== true) continue;
    if (seen.has(id)) broken('Loro 顺序表含重复业务 ID');
    seen.add(id);
    active.push(id);
  }
  for (const [id, flag] of Object.entries(flags)) {
    if (flag === true && !seen.has(id)) broken('Loro 顺序表缺少活动记录');
  }
  return active;
}

const nodeTables = new WeakMap<readonly Node[], ReadonlyMap<string, Node>>();

/**
 * A sheet's topics by id. Projections are never modified, so the table is kept with the node list:
 * the document a write produces is the one the next write starts from.
 */
export function nodesById(nodes: readonly Node[]): ReadonlyMap<string, Node> {
  let table = nodeTables.get(nodes);
  if (!table) {
    table = new Map(nodes.map((node) => [node.id, node]));
    nodeTables.set(nodes, table);
  }
  return table;
}

/** A portable node from a tree node's data map and its children's business ids. */
export function nodeFromData(data: Record<string, unknown>, children: string[]): Node {
  const node: Record<string, unknown> = { id: data.id, title: data.title, children };
  for (const key of Object.keys(data).sort()) {
    if (key === 'id' || key === 'title' || key === 'children') continue;
    node[key] = data[key];
  }
  if (Array.isArray(node.assetIds)) node.assetIds = [...new Set(node.assetIds as unknown[])];
  return node as unknown as Node;
}

/** A plain kernel's topic as a portable node: the record without its parent id. */
export function portableNode(node: KernelNode): Node {
  const { parentId: _parent, ...rest } = node as KernelNode & { parentId?: unknown };
  return rest as Node;
}

/** The node's data map content as written: every field but `children`. */
export function nodeData(node: Node): Record<string, JsonValue> {
  const { children: _children, ...rest } = node;
  return rest as unknown as Record<string, JsonValue>;
}

/** Reads one sheet's tree: nodes in pre-order and the id index. */
export function readTree(doc: LoroDoc, sheetId: string, rootNodeId: unknown): { nodes: Node[]; index: SheetIndex } {
  const roots = doc.getTree(entityContainer('tree', sheetId)).toJSON() as TreeJson[];
  if (roots.length !== 1 || roots[0]!.meta.id !== rootNodeId) broken('原生树必须有且仅有一个业务根');
  const index: SheetIndex = { byBusiness: new Map(), byTree: new Map() };
  const nodes: Node[] = [];
  const visited = new Set<TreeID>();
  const stack: TreeJson[] = [roots[0]!];
  while (stack.length > 0) {
    const entry = stack.pop()!;
    if (visited.has(entry.id)) broken('原生树包含重复遍历节点');
    visited.add(entry.id);
    const businessId = entry.meta.id;
    if (typeof businessId !== 'string' || businessId === '' || index.byBusiness.has(businessId)) {
      broken('原生树含无效或重复业务节点 ID');
    }
    if (!Array.isArray(entry.children)) broken('原生树包含无效或重复子关系');
    const children: string[] = [];
    for (const child of entry.children) {
      if (child.parent !== entry.id) broken('原生树包含无效或重复子关系');
      const childId = child.meta.id;
      children.push(typeof childId === 'string' ? childId : '');
    }
    index.byBusiness.set(businessId, entry.id);
    index.byTree.set(entry.id, businessId);
    nodes.push(nodeFromData(entry.meta, children));
    for (let i = entry.children.length - 1; i >= 0; i--) stack.push(entry.children[i]!);
  }
  return { nodes, index };
}

function readRelations(doc: LoroDoc, sheetId: string, live: SheetIndex): Relation[] {
  const flags = doc.getMap(entityContainer('relations', sheetId)).toJSON() as Record<string, unknown>;
  const order = doc.getMovableList(entityContainer('relation-order', sheetId)).toJSON() as unknown;
  const relations: Relation[] = [];
  for (const id of activeOrder(order, flags)) {
    const relation = doc.getMap(entityContainer('relation', id)).toJSON() as Relation;
    if (!live.byBusiness.has(relation.from) || !live.byBusiness.has(relation.to)) continue;
    relations.push(relation);
  }
  return relations;
}

function readAssets(doc: LoroDoc, sheets: Sheet[]): Asset[] {
  const flags = doc.getMap(ROOT.assets).toJSON() as Record<string, unknown>;
  const order = doc.getMovableList(ROOT.assetOrder).toJSON() as unknown;
  const listed = activeOrder(order, flags);
  const seen = new Set(listed);
  const extra = new Set<string>();
  for (const sheet of sheets) {
    for (const node of sheet.nodes) {
      for (const id of node.assetIds ?? []) if (!seen.has(id)) extra.add(id);
    }
  }
  const assets: Asset[] = listed.map((id) => doc.getMap(entityContainer('asset', id)).toJSON() as Asset);
  for (const id of [...extra].sort()) {
    const asset = doc.getMap(entityContainer('asset', id)).toJSON() as Asset;
    if (asset.id === id) assets.push(asset);
  }
  return assets;
}

/** The whole projection, validated. */
export function readProjection(doc: LoroDoc): Projection {
  const lineage = readLineage(doc);
  if (!lineage) broken('Loro 缺少共同历史标识');
  const fields = doc.getMap(ROOT.document).toJSON() as Record<string, unknown>;
  const sheetFlags = doc.getMap(ROOT.sheets).toJSON() as Record<string, unknown>;
  const sheetOrder = activeOrder(doc.getMovableList(ROOT.sheetOrder).toJSON(), sheetFlags);
  const sheets: Sheet[] = [];
  const indexes = new Map<string, SheetIndex>();
  for (const sheetId of sheetOrder) {
    const sheetFields = doc.getMap(entityContainer('sheet', sheetId)).toJSON() as Record<string, unknown>;
    const { nodes, index } = readTree(doc, sheetId, sheetFields.rootNodeId);
    indexes.set(sheetId, index);
    sheets.push(sheetFrom(sheetFields, nodes, readRelations(doc, sheetId, index)));
  }
  const document = documentFrom(fields, sheets, readAssets(doc, sheets));
  if (document.documentId !== lineage.documentId) broken('投影文档 ID 与共同历史不一致');
  const checked = validateDocument(document);
  if (!checked.ok) throw new NoderaError('FORMAT_INVALID', `公开文档校验失败：${checked.issues.length} 个问题`, checked.issues);
  return { document, sheets: indexes };
}

function sheetFrom(fields: Record<string, unknown>, nodes: Node[], relations: Relation[]): Sheet {
  const sheet: Record<string, unknown> = {};
  for (const key of Object.keys(fields).sort()) if (key !== 'nodes' && key !== 'relations') sheet[key] = fields[key];
  sheet.nodes = nodes;
  sheet.relations = relations;
  return sheet as unknown as Sheet;
}

function documentFrom(fields: Record<string, unknown>, sheets: Sheet[], assets: Asset[]): Document {
  const document: Record<string, unknown> = {};
  for (const key of Object.keys(fields).sort()) if (key !== 'sheets' && key !== 'assets') document[key] = fields[key];
  document.sheets = sheets;
  document.assets = assets;
  return document as unknown as Document;
}

/** The document's own fields: everything but sheets and assets. */
export function documentFields(document: Document): Record<string, JsonValue> {
  const { sheets: _sheets, assets: _assets, ...rest } = document;
  return rest as unknown as Record<string, JsonValue>;
}

/** The sheet's own fields: everything but nodes and relations. */
export function sheetFields(sheet: Sheet): Record<string, JsonValue> {
  const { nodes: _nodes, relations: _relations, ...rest } = sheet;
  return rest as unknown as Record<string, JsonValue>;
}
