// A document copied into a new, unrelated document: every sheet, topic, relation, boundary and
// summary gets a new id, and every reference is carried through the table of new ids. Boundaries
// and summaries whose topics are not all in their own sheet are dropped, since the copy could not
// point at them. Assets are content-addressed and stay shared.

import type { Document, IdGenerator, JsonValue, Sheet } from '../model/index';
import { GROUPS_EXTENSION, cloneJson, defaultIdGenerator, formatTimestamp, readGroups } from '../model/index';

/** What a copy is made with: its title (the original's + " 副本" by default), the time and the id source. */
export interface DuplicateOptions {
  title?: string;
  now?: number;
  ids?: IdGenerator;
}

/** The suffix of a copy's default title. */
export const COPY_SUFFIX = ' 副本';

function copySheet(sheet: Sheet, ids: IdGenerator): Sheet {
  const nodeIds = new Map<string, string>();
  for (const node of sheet.nodes) nodeIds.set(node.id, ids.next('node'));
  const mapped = (id: string) => nodeIds.get(id) ?? id;
  const copy: Sheet = cloneJson(sheet as unknown as JsonValue) as unknown as Sheet;
  copy.id = ids.next('sheet');
  copy.rootNodeId = mapped(sheet.rootNodeId);
  for (const node of copy.nodes) {
    node.id = mapped(node.id);
    node.children = node.children.map(mapped);
  }
  if (copy.relations) {
    for (const relation of copy.relations) {
      relation.id = ids.next('relation');
      relation.from = mapped(relation.from);
      relation.to = mapped(relation.to);
    }
  }
  if (copy.extensions && Object.hasOwn(copy.extensions, GROUPS_EXTENSION)) {
    const groups = readGroups(sheet.extensions);
    const known = (id: string | null) => id === null || nodeIds.has(id);
    const boundaries = groups.boundaries
      .filter((b) => known(b.parentId) && known(b.startNodeId) && known(b.endNodeId))
      .map((b) => ({ ...b, id: ids.next('bnd'), parentId: b.parentId === null ? null : mapped(b.parentId), startNodeId: mapped(b.startNodeId), endNodeId: mapped(b.endNodeId) }));
    const summaries = groups.summaries
      .filter((s) => known(s.parentId) && known(s.startNodeId) && known(s.endNodeId))
      .map((s) => ({ ...s, id: ids.next('sum'), parentId: mapped(s.parentId), startNodeId: mapped(s.startNodeId), endNodeId: mapped(s.endNodeId) }));
    if (boundaries.length + summaries.length === 0) delete copy.extensions[GROUPS_EXTENSION];
    else copy.extensions[GROUPS_EXTENSION] = { boundaries, summaries } as unknown as JsonValue;
  }
  return copy;
}

/** A new document with the original's content under new ids; see the file comment. */
export function duplicateDocument(original: Document, options: DuplicateOptions = {}): Document {
  const ids = options.ids ?? defaultIdGenerator;
  const stamp = formatTimestamp(options.now ?? Date.now());
  const copy = cloneJson(original as unknown as JsonValue) as unknown as Document;
  copy.documentId = ids.next('doc');
  copy.title = options.title ?? `${original.title}${COPY_SUFFIX}`;
  copy.createdAt = stamp;
  copy.updatedAt = stamp;
  copy.sheets = original.sheets.map((sheet) => copySheet(sheet, ids));
  return copy;
}
