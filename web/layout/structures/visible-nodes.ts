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
  byId?: ReadonlyMap<string, Node>,
): LayoutNode[] {
  return listedVisibleNodes(sheet, focusRootId, collapsed, measure) ?? walkedVisibleNodes(sheet, focusRootId, collapsed, measure, byId ?? topicsById(sheet.nodes));
}

/**
 * `visibleLayoutNodes` read straight off the topic list when it already is the tree in preorder
 * from its first entry (as every stored sheet is): no map of the topics, no lookups by id. Answers
 * null, having measured nothing, for any other list (another start topic, a child missing or out
 * of place, a topic listed twice); the walk by id then gives the answer. A topic whose children
 * all follow it in place has every child present, so its child count is its list's length.
 */
export function listedVisibleNodes(
  sheet: Pick<Sheet, 'rootNodeId' | 'nodes'>,
  focusRootId: string | null | undefined,
  collapsed: ReadonlySet<string>,
  measure: TopicMeasure,
): LayoutNode[] | null {
  const nodes = sheet.nodes;
  const first = nodes[0];
  if (first === undefined || first.id !== sheet.rootNodeId || (focusRootId != null && focusRootId !== first.id)) return null;
  // First pass: check the list and note, per listed topic, its parent's position (−1 for the
  // start) and whether it is shown; nothing is measured until the list is known to be sound.
  const parentAt = new Int32Array(nodes.length);
  const shown = new Uint8Array(nodes.length);
  const levels = new Int32Array(nodes.length);
  const seen = new Set<string>([first.id]);
  // The open topics and the next child each expects, as parallel stacks.
  const openAt: number[] = [0];
  const nextChild: number[] = [0];
  parentAt[0] = -1;
  shown[0] = 1;
  let at = 0;
  while (openAt.length > 0) {
    const top = openAt.length - 1;
    const parent = openAt[top]!;
    const children = nodes[parent]!.children;
    const k = nextChild[top]!;
    if (k === children.length) {
      openAt.pop();
      nextChild.pop();
      continue;
    }
    nextChild[top] = k + 1;
    at++;
    const node = nodes[at];
    if (node === undefined || node.id !== children[k] || seen.has(node.id)) return null;
    seen.add(node.id);
    parentAt[at] = parent;
    levels[at] = levels[parent]! + 1;
    shown[at] = shown[parent]! === 1 && !collapsed.has(nodes[parent]!.id) ? 1 : 0;
    openAt.push(at);
    nextChild.push(0);
  }
  const out: LayoutNode[] = [];
  for (let i = 0; i <= at; i++) {
    if (shown[i] === 0) continue;
    const node = nodes[i]!;
    const size = measure(node, levels[i]!);
    out.push({ id: node.id, parentId: i === 0 ? null : nodes[parentAt[i]!]!.id, width: size.width, height: size.height });
  }
  return out;
}

/** `visibleLayoutNodes` by walking the tree through `byId`, whatever order the list is in. */
export function walkedVisibleNodes(
  sheet: Pick<Sheet, 'rootNodeId' | 'nodes'>,
  focusRootId: string | null | undefined,
  collapsed: ReadonlySet<string>,
  measure: TopicMeasure,
  byId: ReadonlyMap<string, Node>,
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
