// The topic order of the outline writers: a depth-first preorder walk from a sheet's root over
// `children` in order, skipping topics already visited and ids that do not exist.

import type { Node, Sheet } from '../model';

/** The sheet's topics in preorder, with each one's depth below the root (0) at the same index. */
export interface OutlineOrder {
  nodes: Node[];
  depths: number[];
}

/** Where each id sits in the sheet's topic list (the last of repeated ids, as a lookup by id would find). */
function indexById(sheet: Sheet): Map<string, number> {
  const indexOf = new Map<string, number>();
  for (let index = 0; index < sheet.nodes.length; index += 1) indexOf.set(sheet.nodes[index]!.id, index);
  return indexOf;
}

/** The sheet's topics in preorder with their depths; iterative, so any depth is safe. */
export function walkOutline(sheet: Sheet): OutlineOrder {
  const list = sheet.nodes;
  // Documents read from the kernel list their topics in preorder already: each topic is then found
  // right after the one before, and the index by id, which costs about as much as the whole text
  // takes to write, is built only when a topic is found elsewhere.
  let indexOf: Map<string, number> | null = null;
  let expected = 0;
  const visited = new Uint8Array(list.length);
  const nodes: Node[] = [];
  const depths: number[] = [];
  const stackIds: string[] = [sheet.rootNodeId];
  const stackDepths: number[] = [0];
  while (stackIds.length > 0) {
    const id = stackIds.pop()!;
    const depth = stackDepths.pop()!;
    const index = expected < list.length && list[expected]!.id === id ? expected : (indexOf ??= indexById(sheet)).get(id);
    if (index === undefined || visited[index]) continue;
    visited[index] = 1;
    expected = index + 1;
    const node = list[index]!;
    nodes.push(node);
    depths.push(depth);
    for (let child = node.children.length - 1; child >= 0; child -= 1) {
      stackIds.push(node.children[child]!);
      stackDepths.push(depth + 1);
    }
  }
  return { nodes, depths };
}
