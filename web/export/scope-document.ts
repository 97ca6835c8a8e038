// What an export covers: the whole document, one sheet, or one branch, reduced to the topics
// reachable from where it starts. The source document is only read, never changed.

import { GROUPS_EXTENSION, readGroups } from '../model';
import type { Document, Extensions, JsonValue, Node, Sheet } from '../model';

/** What an export covers. */
export type ExportScope = { kind: 'document' } | { kind: 'sheet'; sheetId: string } | { kind: 'branch'; sheetId: string; nodeId: string };

/** An export failure: a code and the message shown. */
export interface ExportFailure {
  ok: false;
  code: string;
  message: string;
}

/** The scoped document, or why the scope cannot be taken. */
export type ScopeResult = { ok: true; document: Document } | ExportFailure;

function failure(code: string, message: string): ExportFailure {
  return { ok: false, code, message };
}

/** The topics reachable from `startId` over `children`, in the sheet's order; null when a child id is missing. */
function reachable(sheet: Sheet, startId: string): Node[] | null {
  const byId = new Map<string, Node>();
  for (const node of sheet.nodes) byId.set(node.id, node);
  const seen = new Set<string>([startId]);
  const stack = [byId.get(startId)!];
  while (stack.length > 0) {
    for (const id of stack.pop()!.children) {
      if (seen.has(id)) continue;
      const child = byId.get(id);
      if (!child) return null;
      seen.add(id);
      stack.push(child);
    }
  }
  return sheet.nodes.filter((node) => seen.has(node.id));
}

/**
 * The sheet cut down to the kept topics. Relations keep both ends; boundaries and summaries keep
 * their parent and both ends, so no frame or summary title from outside the scope travels along.
 */
function keepSheet(sheet: Sheet, rootNodeId: string, nodes: Node[]): Sheet {
  const kept = new Set(nodes.map((node) => node.id));
  const result: Sheet = { ...sheet, rootNodeId, nodes };
  if (sheet.relations) result.relations = sheet.relations.filter((relation) => kept.has(relation.from) && kept.has(relation.to));
  if (sheet.extensions && GROUPS_EXTENSION in sheet.extensions) {
    const groups = readGroups(sheet.extensions);
    const inside = (group: { parentId: string | null; startNodeId: string; endNodeId: string }) =>
      (group.parentId === null || kept.has(group.parentId)) && kept.has(group.startNodeId) && kept.has(group.endNodeId);
    const boundaries = groups.boundaries.filter(inside);
    const summaries = groups.summaries.filter(inside);
    const extensions: Extensions = { ...sheet.extensions };
    delete extensions[GROUPS_EXTENSION];
    if (boundaries.length > 0 || summaries.length > 0) {
      extensions[GROUPS_EXTENSION] = { boundaries, summaries } as unknown as JsonValue;
    }
    if (Object.keys(extensions).length > 0) result.extensions = extensions;
    else delete result.extensions;
  }
  return result;
}

/** The title an export of the scope is named after. */
export function scopedTitle(document: Document, scope: ExportScope): string {
  if (scope.kind === 'document') return document.title;
  const sheet = document.sheets.find((candidate) => candidate.id === scope.sheetId);
  if (scope.kind === 'sheet') return sheet?.title ?? document.title;
  const title = sheet?.nodes.find((node) => node.id === scope.nodeId)?.title ?? '';
  return title === '' ? document.title : title;
}

/** The document reduced to the scope, for the text, JSON and package formats. */
export function scopeDocument(document: Document, scope: ExportScope): ScopeResult {
  if (scope.kind === 'document') {
    const sheets: Sheet[] = [];
    for (const sheet of document.sheets) {
      if (!sheet.nodes.some((node) => node.id === sheet.rootNodeId)) return failure('node-not-found', '导出范围找不到根节点');
      const nodes = reachable(sheet, sheet.rootNodeId);
      if (!nodes) return failure('node-not-found', '导出文档包含缺失节点');
      sheets.push(keepSheet(sheet, sheet.rootNodeId, nodes));
    }
    return { ok: true, document: { ...document, sheets } };
  }
  const sheet = document.sheets.find((candidate) => candidate.id === scope.sheetId);
  if (!sheet) return failure('sheet-not-found', '导出范围找不到图页');
  const startId = scope.kind === 'sheet' ? sheet.rootNodeId : scope.nodeId;
  if (!sheet.nodes.some((node) => node.id === startId)) return failure('node-not-found', '导出范围找不到节点');
  const nodes = reachable(sheet, startId);
  if (!nodes) return failure('node-not-found', '导出分支包含缺失节点');
  const assetIds = new Set(nodes.flatMap((node) => node.assetIds ?? []));
  return {
    ok: true,
    document: {
      ...document,
      title: scopedTitle(document, scope),
      sheets: [keepSheet(sheet, startId, nodes)],
      assets: document.assets.filter((asset) => assetIds.has(asset.id)),
    },
  };
}
