import { NoderaError } from '../../model/index';
import type { LayoutNode } from './types';

/**
 * The topic tree of one layout run, by dense index. Children are kept in compact
 * arrays (the children of node i are childList[childStart[i] .. childStart[i + 1]))
 * in input order, so that walks over large trees allocate nothing per node.
 */
export interface TreeIndex {
  readonly count: number;
  readonly ids: readonly string[];
  readonly indexById: ReadonlyMap<string, number>;
  /** Parent index, −1 for the root and for nodes the root cannot reach. */
  readonly parent: Int32Array;
  readonly childStart: Int32Array;
  readonly childList: Int32Array;
  readonly width: Float64Array;
  readonly height: Float64Array;
  /** Depth below the root (0 for the root); −1 for nodes the root cannot reach. */
  readonly depth: Int32Array;
  readonly root: number;
}

/** Error text for an input with two roots. */
export function severalRootsMessage(firstId: string, secondId: string): string {
  return `布局输入含多个根：${firstId} 与 ${secondId}`;
}

/** Error text for an input without a root. */
export const NO_ROOT_MESSAGE = '布局输入没有根节点';

/**
 * Builds the index. A node whose parent is null or not in the list is a root; a second
 * root or none at all is an error (`FORMAT_INVALID`). A repeated id keeps its first occurrence.
 */
export function buildTreeIndex(nodes: readonly LayoutNode[]): TreeIndex {
  const count = nodes.length;
  // Filled from the end so that each id ends up naming its first occurrence with one hash
  // operation per topic; later occurrences of an id are left out of the tree.
  const indexById = new Map<string, number>();
  for (let i = count - 1; i >= 0; i--) indexById.set(nodes[i]!.id, i);
  const ids: string[] = [];
  const parent = new Int32Array(count).fill(-1);
  const width = new Float64Array(count);
  const height = new Float64Array(count);
  const childCount = new Int32Array(count + 1);
  let root = -1;
  for (let i = 0; i < count; i++) {
    const node = nodes[i]!;
    ids.push(node.id);
    if (indexById.get(node.id) !== i) continue;
    width[i] = node.width;
    height[i] = node.height;
    const parentIndex = node.parentId === null ? undefined : indexById.get(node.parentId);
    if (parentIndex === undefined) {
      if (root >= 0) {
        throw new NoderaError('FORMAT_INVALID', severalRootsMessage(ids[root]!, node.id), { rootIds: [ids[root]!, node.id] });
      }
      root = i;
    } else {
      parent[i] = parentIndex;
      childCount[parentIndex]!++;
    }
  }
  if (root < 0) throw new NoderaError('FORMAT_INVALID', NO_ROOT_MESSAGE);

  const childStart = new Int32Array(count + 1);
  for (let i = 0; i < count; i++) childStart[i + 1] = childStart[i]! + childCount[i]!;
  const fill = childStart.slice(0, count);
  const childList = new Int32Array(childStart[count]!);
  for (let i = 0; i < count; i++) {
    const parentIndex = parent[i]!;
    if (parentIndex >= 0) childList[fill[parentIndex]!++] = i;
  }

  // Depth by an explicit stack; nodes caught in a parent cycle are never reached.
  const depth = new Int32Array(count).fill(-1);
  depth[root] = 0;
  const stack = [root];
  while (stack.length > 0) {
    const node = stack.pop()!;
    const childDepth = depth[node]! + 1;
    for (let i = childStart[node]!, end = childStart[node + 1]!; i < end; i++) {
      const child = childList[i]!;
      depth[child] = childDepth;
      stack.push(child);
    }
  }
  for (let i = 0; i < count; i++) if (depth[i]! < 0) parent[i] = -1;

  return { count, ids, indexById, parent, childStart, childList, width, height, depth, root };
}
