// The topic order of the outline writers: a depth-first preorder walk from a sheet's root over
// `children` in order, skipping topics already visited and ids that do not exist.

import type { Node, Sheet } from '../model';

/** The sheet's topics in preorder, with each one's depth below the root (0) at the same index. */
export interface OutlineOrder {
  nodes: Node[];
  depths: number[];
}

/** The sheet's topics in preorder with their depths; iterative, so any depth is safe. */
export function walkOutline(sheet: Sheet): OutlineOrder {
  const byId = new Map<string, Node>();
  for (const node of sheet.nodes) byId.set(node.id, node);
  const nodes: Node[] = [];
  const depths: number[] = [];
  // Each topic is taken out of the map when first met, which also marks it as visited.
  const stackIds: string[] = [sheet.rootNodeId];
  const stackDepths: number[] = [0];
  while (stackIds.length > 0) {
    const id = stackIds.pop()!;
    const depth = stackDepths.pop()!;
    const node = byId.get(id);
    if (!node) continue;
    byId.delete(id);
    nodes.push(node);
    depths.push(depth);
    for (let index = node.children.length - 1; index >= 0; index -= 1) {
      stackIds.push(node.children[index]!);
      stackDepths.push(depth + 1);
    }
  }
  return { nodes, depths };
}
