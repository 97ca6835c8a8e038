// The projection kept beside a checkpoint's snapshot, so that opening the snapshot need not read the
// whole CRDT back (on a large map the slowest part of opening it). It is stamped with the version
// of the state it was read from and is used only for exactly that version; anything else about it
// that does not hold (its text, its shape, the document's validity, its lineage, the id index)
// makes the opening read the projection from the CRDT as before.

import type { TreeID } from 'loro-crdt';
import type { Document, Node } from '../model/index';
import { isPlainObject, validateDocument } from '../model/index';
import type { Lineage, Projection, SheetIndex } from './projection';
import { versionVectorsEqual } from './version-vector';

/** A projection stored with the snapshot it was read from. */
export interface StoredProjection {
  /** The encoded version vector of the state the projection is of. */
  versionVector: Uint8Array;
  /** JSON of `{document, trees}`: the portable document and, per sheet id, the tree node ids of its topics in the order of its `nodes`. */
  text: string;
}

/** The projection to store beside a snapshot at `versionVector`; undefined when a topic lacks its tree node. */
export function storedProjectionOf(projection: Projection, versionVector: Uint8Array): StoredProjection | undefined {
  const trees: Record<string, TreeID[]> = {};
  for (const sheet of projection.document.sheets) {
    const index = projection.sheets.get(sheet.id);
    if (!index) return undefined;
    const ids: TreeID[] = new Array(sheet.nodes.length);
    for (let i = 0; i < sheet.nodes.length; i++) {
      const treeId = index.byBusiness.get(sheet.nodes[i]!.id);
      if (treeId === undefined) return undefined;
      ids[i] = treeId;
    }
    trees[sheet.id] = ids;
  }
  return { versionVector: versionVector.slice(), text: JSON.stringify({ document: projection.document, trees }) };
}

function parse(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** The sheet's id index from its topics and their tree node ids, or undefined when they do not pair up one to one. */
function sheetIndex(nodes: readonly Node[], treeIds: unknown): SheetIndex | undefined {
  if (!Array.isArray(treeIds) || treeIds.length !== nodes.length) return undefined;
  const index: SheetIndex = { byBusiness: new Map(), byTree: new Map() };
  for (let i = 0; i < nodes.length; i++) {
    const treeId: unknown = treeIds[i];
    if (typeof treeId !== 'string' || index.byTree.has(treeId as TreeID)) return undefined;
    index.byBusiness.set(nodes[i]!.id, treeId as TreeID);
    index.byTree.set(treeId as TreeID, nodes[i]!.id);
  }
  return index;
}

/**
 * The stored projection as the projection of a state at `versionVector` with `lineage`, or
 * undefined when it is of another version or does not hold up (see the file comment).
 */
export function readStoredProjection(stored: unknown, versionVector: Uint8Array, lineage: Lineage): Projection | undefined {
  if (!isPlainObject(stored) || !(stored.versionVector instanceof Uint8Array) || typeof stored.text !== 'string') return undefined;
  if (!versionVectorsEqual(stored.versionVector, versionVector)) return undefined;
  const value = parse(stored.text);
  if (!isPlainObject(value) || !isPlainObject(value.trees)) return undefined;
  const checked = validateDocument(value.document);
  if (!checked.ok) return undefined;
  const document = value.document as Document;
  if (document.documentId !== lineage.documentId) return undefined;
  const sheets = new Map<string, SheetIndex>();
  for (const sheet of document.sheets) {
    if (!Object.hasOwn(value.trees, sheet.id)) return undefined;
    const index = sheetIndex(sheet.nodes, value.trees[sheet.id]);
    if (!index) return undefined;
    sheets.set(sheet.id, index);
  }
  return { document, sheets };
}
