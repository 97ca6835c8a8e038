// The topic order of the outline writers: a depth-first preorder walk from a sheet's root over
// `children` in order, skipping topics already visited and ids that do not exist.

import type { Node, Sheet } from '../model';

/** A topic met by the outline walk, with its depth below the root (0). */
export interface OutlineStep {
  node: Node;
  depth: number;
}

/** The sheet's topics in preorder with their depths; iterative, so any depth is safe. */
export function walkOutline(sheet: Sheet): OutlineStep[] {
  const byId = new Map<string, Node>();
  for (const node of sheet.nodes) byId.set(node.id, node);
  const steps: OutlineStep[] = [];
  const visited = new Set<string>();
  const stack: { id: string; depth: number }[] = [{ id: sheet.rootNodeId, depth: 0 }];
  while (stack.length > 0) {
    const { id, depth } = stack.pop()!;
    const node = byId.get(id);
    if (!node || visited.has(id)) continue;
    visited.add(id);
    steps.push({ node, depth });
    for (let index = node.children.length - 1; index >= 0; index -= 1) stack.push({ id: node.children[index]!, depth: depth + 1 });
  }
  return steps;
}
