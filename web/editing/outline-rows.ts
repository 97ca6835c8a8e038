// The rows of the outline, the path to a topic and the breadcrumb of the focused branch.

import type { Node, Sheet } from '../model';
import { indexSheet } from './sheet-index';

export interface OutlineRow {
  id: string;
  title: string;
  depth: number;
  hasChildren: boolean;
  collapsed: boolean;
  parentId: string | null;
}

type SheetLike = Pick<Sheet, 'rootNodeId' | 'nodes'>;

/** Depth-first rows from the focus root (or the sheet root); collapsed topics are not entered. */
export function outlineRows(
  sheet: SheetLike,
  focusRootId?: string | null,
  collapsed?: ReadonlySet<string>,
): OutlineRow[] {
  // Only the id map is needed here; parents come from the walk itself.
  const nodes = new Map<string, Node>();
  for (const node of sheet.nodes) nodes.set(node.id, node);
  const start = focusRootId && nodes.has(focusRootId) ? focusRootId : sheet.rootNodeId;
  const rows: OutlineRow[] = [];
  if (!nodes.has(start)) return rows;
  let startParent: string | null = null;
  if (start !== sheet.rootNodeId) {
    for (const node of sheet.nodes) {
      if (node.children.includes(start)) {
        startParent = node.id;
        break;
      }
    }
  }
  // Parallel stacks: no record per pending topic.
  const ids: string[] = [start];
  const depths: number[] = [0];
  const parentIds: (string | null)[] = [startParent];
  // A topic listed twice (a damaged sheet) could otherwise make the walk endless: no sheet has
  // more rows than topics.
  const limit = nodes.size;
  while (ids.length > 0 && rows.length < limit) {
    const id = ids.pop()!;
    const depth = depths.pop()!;
    const parentId = parentIds.pop()!;
    const node = nodes.get(id);
    if (!node) continue;
    const isCollapsed = collapsed?.has(id) ?? false;
    const children = node.children;
    rows.push({ id, title: node.title, depth, hasChildren: children.length > 0, collapsed: isCollapsed, parentId });
    if (isCollapsed) continue;
    for (let i = children.length - 1; i >= 0; i -= 1) {
      ids.push(children[i]!);
      depths.push(depth + 1);
      parentIds.push(id);
    }
  }
  return rows;
}

/** Ids from the sheet root to the node; empty for an id the sheet does not hold. */
export function pathToNode(sheet: SheetLike, nodeId: string): string[] {
  const { nodes, parents } = indexSheet(sheet);
  if (nodeId !== sheet.rootNodeId && !nodes.has(nodeId)) return [];
  const path: string[] = [];
  const seen = new Set<string>();
  let current: string | null | undefined = nodeId;
  while (current !== null && current !== undefined && !seen.has(current)) {
    seen.add(current);
    path.push(current);
    current = parents.get(current);
  }
  return path.reverse();
}

export interface BreadcrumbItem {
  id: string;
  title: string;
}

export function breadcrumb(sheet: SheetLike, focusRootId: string | null): BreadcrumbItem[] {
  const { nodes } = indexSheet(sheet);
  return pathToNode(sheet, focusRootId ?? sheet.rootNodeId).map((id) => ({ id, title: nodes.get(id)?.title ?? '' }));
}

/** The given ids present in the sheet and all their descendants. */
export function subtreeIds(sheet: SheetLike, ids: Iterable<string>): Set<string> {
  const { nodes } = indexSheet(sheet);
  const result = new Set<string>();
  const stack = [...ids].reverse();
  while (stack.length > 0) {
    const id = stack.pop()!;
    const node = nodes.get(id);
    if (!node || result.has(id)) continue;
    result.add(id);
    for (let i = node.children.length - 1; i >= 0; i -= 1) stack.push(node.children[i]!);
  }
  return result;
}
