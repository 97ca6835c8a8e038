// The rows of the outline, the path to a topic and the breadcrumb of the focused branch.

import type { Node, Sheet } from '../model';
import { indexSheet } from './sheet-index';

/** One row of the outline. */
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
  const focusAt = focusRootId ? sheet.nodes.findIndex((node) => node.id === focusRootId) : -1;
  const start = focusAt >= 0 ? focusRootId! : sheet.rootNodeId;
  let startParent: string | null = null;
  if (start !== sheet.rootNodeId) {
    for (const node of sheet.nodes) {
      if (node.children.includes(start)) {
        startParent = node.id;
        break;
      }
    }
  }
  const at = focusAt >= 0 ? focusAt : sheet.nodes.findIndex((node) => node.id === start);
  if (at < 0) return [];
  return rowsInOrder(sheet.nodes, at, startParent, collapsed) ?? rowsByWalk(sheet, start, startParent, collapsed);
}

interface OpenTopic {
  id: string;
  children: readonly string[];
  next: number;
  hidden: boolean;
}

/**
 * The rows read straight off the topic list, which documents keep in pre-order: no id map, one
 * pass over the branch. Undefined when the list turns out not to be in pre-order.
 */
function rowsInOrder(nodes: readonly Node[], at: number, startParent: string | null, collapsed?: ReadonlySet<string>): OutlineRow[] | undefined {
  const rows: OutlineRow[] = [];
  const open: OpenTopic[] = [];
  for (let i = at; i < nodes.length; i += 1) {
    const node = nodes[i]!;
    let parentId = startParent;
    let hidden = false;
    if (i > at) {
      while (open.length > 0 && open[open.length - 1]!.next === open[open.length - 1]!.children.length) open.pop();
      // The branch ended.
      if (open.length === 0) break;
      const parent = open[open.length - 1]!;
      if (parent.children[parent.next] !== node.id) return undefined;
      parent.next += 1;
      parentId = parent.id;
      hidden = parent.hidden;
    }
    const isCollapsed = collapsed?.has(node.id) ?? false;
    const children = node.children;
    if (!hidden) rows.push({ id: node.id, title: node.title, depth: open.length, hasChildren: children.length > 0, collapsed: isCollapsed, parentId });
    if (children.length > 0) open.push({ id: node.id, children, next: 0, hidden: hidden || isCollapsed });
  }
  return open.every((topic) => topic.next === topic.children.length) ? rows : undefined;
}

/** The rows by walking children through an id map: for topic lists out of pre-order. */
function rowsByWalk(sheet: SheetLike, start: string, startParent: string | null, collapsed?: ReadonlySet<string>): OutlineRow[] {
  const nodes = new Map<string, Node>();
  for (const node of sheet.nodes) nodes.set(node.id, node);
  const rows: OutlineRow[] = [];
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

/** One step of the focused branch's path. */
export interface BreadcrumbItem {
  id: string;
  title: string;
}

/** The path to the focus root (or the sheet root), with each topic's title. */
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
