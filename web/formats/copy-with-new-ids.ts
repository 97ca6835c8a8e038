// A copy of a document under new ids (document, sheets, topics, relations, boundaries and
// summaries), for an imported document whose id this device already knows. References between
// them follow; a map from old to new topic ids lets a report point at the copied topics.

import { GROUPS_EXTENSION, UNTITLED_DOCUMENT, cloneJson, type Document, type IdGenerator, type JsonValue } from '../model/index';

/** The copy and the new id of every topic. */
export interface DocumentCopy {
  document: Document;
  nodeIds: Map<string, string>;
}

/** The title an imported copy gets: "<title, or 未命名文档> 导入副本". */
export function importCopyTitle(title: string): string {
  return `${title.trim() === '' ? UNTITLED_DOCUMENT : title} 导入副本`;
}

type GroupRecord = { id?: unknown; parentId?: unknown; startNodeId?: unknown; endNodeId?: unknown };

function remapGroups(value: JsonValue, ids: IdGenerator, nodeIds: Map<string, string>): JsonValue {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return value;
  const mapNode = (id: unknown) => (typeof id === 'string' ? (nodeIds.get(id) ?? id) : id);
  for (const [key, prefix] of [['boundaries', 'bnd'], ['summaries', 'sum']] as const) {
    const list = value[key];
    if (!Array.isArray(list)) continue;
    for (const item of list as GroupRecord[]) {
      if (typeof item !== 'object' || item === null) continue;
      item.id = ids.next(prefix);
      item.parentId = mapNode(item.parentId);
      item.startNodeId = mapNode(item.startNodeId);
      item.endNodeId = mapNode(item.endNodeId);
    }
  }
  return value;
}

/** Copies the document with new ids throughout and the import copy's title. */
export function copyWithNewIds(source: Document, ids: IdGenerator): DocumentCopy {
  const document = cloneJson(source as unknown as JsonValue) as unknown as Document;
  const nodeIds = new Map<string, string>();
  for (const sheet of document.sheets) for (const node of sheet.nodes) nodeIds.set(node.id, ids.next('node'));
  document.documentId = ids.next('doc');
  document.title = importCopyTitle(source.title);
  for (const sheet of document.sheets) {
    sheet.id = ids.next('sheet');
    sheet.rootNodeId = nodeIds.get(sheet.rootNodeId) ?? sheet.rootNodeId;
    for (const node of sheet.nodes) {
      node.id = nodeIds.get(node.id)!;
      node.children = node.children.map((child) => nodeIds.get(child) ?? child);
    }
    for (const relation of sheet.relations ?? []) {
      relation.id = ids.next('relation');
      relation.from = nodeIds.get(relation.from) ?? relation.from;
      relation.to = nodeIds.get(relation.to) ?? relation.to;
    }
    const groups = sheet.extensions?.[GROUPS_EXTENSION];
    if (groups !== undefined) sheet.extensions![GROUPS_EXTENSION] = remapGroups(groups, ids, nodeIds);
  }
  return { document, nodeIds };
}
