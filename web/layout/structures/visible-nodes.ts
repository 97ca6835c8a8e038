import { readLayoutSpec, type LayoutSpec, type Node, type Sheet } from '../../model/index';
import type { LayoutNode } from './types';

/** Measures one topic at a depth. */
export type TopicMeasure = (topic: Node, level: number) => { width: number; height: number };

/**
 * The topics to lay out, in depth-first preorder from the focus root (or the sheet root when
 * the focus root is absent or unknown), each measured once, in that order. Children of collapsed
 * topics are left out; the start topic gets no parent. Pass an empty set to lay out everything
 * (as the export does). A caller that already holds the sheet's topics by id (first occurrence
 * of each id) passes them as `byId`.
 */
export function visibleLayoutNodes(
  sheet: Pick<Sheet, 'rootNodeId' | 'nodes'>,
  focusRootId: string | null | undefined,
  collapsed: ReadonlySet<string>,
  measure: TopicMeasure,
  byId: ReadonlyMap<string, Node> = topicsById(sheet.nodes),
): LayoutNode[] {
  const startId = focusRootId != null && byId.has(focusRootId) ? focusRootId : sheet.rootNodeId;
  const start = byId.get(startId);
  if (!start) return [];

  const out: LayoutNode[] = [];
  // A topic listed twice (a damaged child list) is shown once, which also ends any cycle.
  const seen = new Set<string>();
  // The walk's stack is kept as parallel arrays: one record per topic would be garbage on
  // every layout of a large map.
  const stackNodes: Node[] = [start];
  const stackParents: (string | null)[] = [null];
  const stackLevels: number[] = [0];
  while (stackNodes.length > 0) {
    const node = stackNodes.pop()!;
    const parentId = stackParents.pop() as string | null;
    const level = stackLevels.pop()!;
    if (seen.has(node.id)) continue;
    seen.add(node.id);
    const size = measure(node, level);
    out.push({ id: node.id, parentId, width: size.width, height: size.height });
    if (collapsed.has(node.id)) continue;
    for (let i = node.children.length - 1; i >= 0; i--) {
      const child = byId.get(node.children[i]!);
      if (child && !seen.has(child.id)) {
        stackNodes.push(child);
        stackParents.push(node.id);
        stackLevels.push(level + 1);
      }
    }
  }
  return out;
}

/** The topics of a sheet by id; a repeated id names its first occurrence. */
export function topicsById(nodes: readonly Node[]): Map<string, Node> {
  const byId = new Map<string, Node>();
  for (const node of nodes) if (!byId.has(node.id)) byId.set(node.id, node);
  return byId;
}

/** The valid per-topic structures of a sheet (the root's own is not an override). */
export function collectNodeLayouts(sheet: Pick<Sheet, 'rootNodeId' | 'nodes'>): Map<string, LayoutSpec> {
  const out = new Map<string, LayoutSpec>();
  for (const node of sheet.nodes) {
    if (node.id === sheet.rootNodeId) continue;
    const spec = readLayoutSpec(node.extensions);
    if (spec && !out.has(node.id)) out.set(node.id, spec);
  }
  return out;
}
