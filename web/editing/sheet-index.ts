// A sheet's lookup tables: id to topic, and each topic's parent (null for the root).

import type { Node, Sheet } from '../model';

/** A sheet's topics by id and each topic's parent. */
export interface SheetIndex {
  rootId: string;
  nodes: ReadonlyMap<string, Node>;
  parents: ReadonlyMap<string, string | null>;
}

type SheetLike = Pick<Sheet, 'rootNodeId' | 'nodes'>;

const cache = new WeakMap<SheetLike, SheetIndex>();

/** Built once per sheet record; records are never changed in place, so the cache stays true. */
export function indexSheet(sheet: SheetLike): SheetIndex {
  const known = cache.get(sheet);
  if (known) return known;
  const nodes = new Map<string, Node>();
  const parents = new Map<string, string | null>();
  for (const node of sheet.nodes) nodes.set(node.id, node);
  for (const node of sheet.nodes) {
    for (const child of node.children) parents.set(child, node.id);
  }
  parents.set(sheet.rootNodeId, null);
  const index: SheetIndex = { rootId: sheet.rootNodeId, nodes, parents };
  cache.set(sheet, index);
  return index;
}
