// The kernel's in-memory form of a document and the conversions to and from the portable record.
// Records held in the state (nodes, relations, assets, extensions) are never mutated in place: a
// change replaces the record, which keeps the transaction journal cheap and exact.

import { cloneJson, setOwn } from './json-data';
import type { Asset, Document, Extensions, Link, Node, Relation, Sheet, SheetLayout, Theme } from './types';
import { DOCUMENT_FORMAT, DOCUMENT_FORMAT_VERSION } from './types';

/** A topic as the kernel holds it: the portable record plus its parent. */
export interface NodeState extends Node {
  /** Null for the root; derived from the children lists. */
  parentId: string | null;
}

/** A sheet as the kernel holds it: topics by id instead of a list. */
export interface SheetState {
  id: string;
  title: string;
  rootNodeId: string;
  layout: SheetLayout;
  nodes: Map<string, NodeState>;
  relations: readonly Relation[];
  extensions?: Extensions;
}

/** The document as the kernel holds it, with the register of every id in use. */
export interface KernelState {
  documentId: string;
  title: string;
  createdAt: string;
  updatedAt: string;
  sheetOrder: readonly string[];
  sheets: Map<string, SheetState>;
  assets: readonly Asset[];
  theme?: Theme;
  extensions?: Extensions;
  /** Every business id in use: the document, its sheets, nodes and relations. */
  ids: Set<string>;
}

/** Copies of the links, holding only their known fields. */
export function copyLinks(links: readonly Link[]): Link[] {
  return links.map((link) => (link.label === undefined ? { href: link.href } : { href: link.href, label: link.label }));
}

/** A copy of the theme, holding only its known fields. */
export function copyTheme(theme: Theme): Theme {
  const tokens: Record<string, string> = {};
  for (const key of Object.keys(theme.tokens)) setOwn(tokens, key, theme.tokens[key]);
  const out: Theme = { id: theme.id, tokens };
  if (theme.extensions !== undefined) out.extensions = cloneJson(theme.extensions);
  return out;
}

/** A copy of the asset record, holding only its known fields. */
export function copyAsset(asset: Asset): Asset {
  const out: Asset = {
    id: asset.id,
    path: asset.path,
    sha256: asset.sha256,
    sizeBytes: asset.sizeBytes,
    mimeType: asset.mimeType,
  };
  if (asset.originalName !== undefined) out.originalName = asset.originalName;
  if (asset.extensions !== undefined) out.extensions = cloneJson(asset.extensions);
  return out;
}

/** A copy of the relation, holding only its known fields. */
export function copyRelation(relation: Relation): Relation {
  const out: Relation = { id: relation.id, from: relation.from, to: relation.to };
  if (relation.label !== undefined) out.label = relation.label;
  if (relation.extensions !== undefined) out.extensions = cloneJson(relation.extensions);
  return out;
}

function copyIds(ids: readonly string[]): string[] {
  // A sized array filled by index measures faster here than slice() for the many short lists.
  const out = new Array<string>(ids.length);
  for (let i = 0; i < ids.length; i += 1) out[i] = ids[i]!;
  return out;
}

/** A copy of a node record with its fields in the portable order. */
export function copyNode(node: Node): Node {
  const out: Node = { id: node.id, title: node.title, children: copyIds(node.children) };
  if (node.note !== undefined) out.note = { format: node.note.format, text: node.note.text };
  if (node.links !== undefined) out.links = copyLinks(node.links);
  if (node.assetIds !== undefined) out.assetIds = copyIds(node.assetIds);
  if (node.style !== undefined) out.style = { ...node.style };
  if (node.extensions !== undefined) out.extensions = cloneJson(node.extensions);
  return out;
}

/** The kernel's copy of a portable topic under the given parent. */
export function toNodeState(node: Node, parentId: string | null): NodeState {
  const state = copyNode(node) as NodeState;
  state.parentId = parentId;
  return state;
}

/** Builds the state from a document that has passed validation. */
export function buildState(document: Document): KernelState {
  const ids = new Set<string>([document.documentId]);
  const sheets = new Map<string, SheetState>();
  for (const sheet of document.sheets) {
    ids.add(sheet.id);
    const parentOf = new Map<string, string>();
    for (const node of sheet.nodes) {
      for (const child of node.children) parentOf.set(child, node.id);
    }
    const nodes = new Map<string, NodeState>();
    for (const node of sheet.nodes) {
      ids.add(node.id);
      nodes.set(node.id, toNodeState(node, parentOf.get(node.id) ?? null));
    }
    const relations = (sheet.relations ?? []).map(copyRelation);
    for (const relation of relations) ids.add(relation.id);
    const state: SheetState = {
      id: sheet.id,
      title: sheet.title,
      rootNodeId: sheet.rootNodeId,
      layout: { type: sheet.layout.type, direction: sheet.layout.direction },
      nodes,
      relations,
    };
    if (sheet.extensions !== undefined) state.extensions = cloneJson(sheet.extensions);
    sheets.set(sheet.id, state);
  }
  const state: KernelState = {
    documentId: document.documentId,
    title: document.title,
    createdAt: document.createdAt,
    updatedAt: document.updatedAt,
    sheetOrder: document.sheets.map((sheet) => sheet.id),
    sheets,
    assets: document.assets.map(copyAsset),
    ids,
  };
  if (document.theme !== undefined) state.theme = copyTheme(document.theme);
  if (document.extensions !== undefined) state.extensions = cloneJson(document.extensions);
  return state;
}

/**
 * Visits the nodes of a sheet in pre-order from the root (a node, then each child subtree in
 * order), collecting what `visit` returns.
 */
export function mapPreOrder<T>(sheet: SheetState, visit: (node: NodeState) => T): T[] {
  const out: T[] = [];
  const root = sheet.nodes.get(sheet.rootNodeId);
  if (!root) return out;
  const stack: NodeState[] = [root];
  while (stack.length > 0) {
    const node = stack.pop()!;
    out.push(visit(node));
    for (let i = node.children.length - 1; i >= 0; i -= 1) {
      const child = sheet.nodes.get(node.children[i]!);
      if (child) stack.push(child);
    }
  }
  return out;
}

/** The portable sheet, topics in pre-order, keys in the order the format writes them. */
export function projectSheet(sheet: SheetState): Sheet {
  // Key order matters: documents round-trip byte for byte.
  const { relations, extensions, ...head } = projectSheetHeader(sheet);
  const out: Sheet = { ...head, nodes: mapPreOrder(sheet, copyNode), relations };
  if (extensions !== undefined) out.extensions = extensions;
  return out;
}

/** A sheet's record and relations without its topics: cheap on any map size. */
export function projectSheetHeader(sheet: SheetState): Omit<Sheet, 'nodes'> {
  const out: Omit<Sheet, 'nodes'> = {
    id: sheet.id,
    title: sheet.title,
    rootNodeId: sheet.rootNodeId,
    layout: { type: sheet.layout.type, direction: sheet.layout.direction },
    relations: sheet.relations.map(copyRelation),
  };
  if (sheet.extensions !== undefined) out.extensions = cloneJson(sheet.extensions);
  return out;
}

/** The portable document: header, sheets in order with their nodes in pre-order, then assets. */
export function projectState(state: KernelState): Document {
  const document: Document = {
    format: DOCUMENT_FORMAT,
    formatVersion: DOCUMENT_FORMAT_VERSION,
    documentId: state.documentId,
    title: state.title,
    createdAt: state.createdAt,
    updatedAt: state.updatedAt,
    sheets: state.sheetOrder.map((id) => projectSheet(state.sheets.get(id)!)),
    assets: state.assets.map(copyAsset),
  };
  if (state.theme !== undefined) document.theme = copyTheme(state.theme);
  if (state.extensions !== undefined) document.extensions = cloneJson(state.extensions);
  return document;
}
