// Where the selection and the branch focus go when topics disappear or the user changes focus.

import type { Sheet } from '../model';
import { indexSheet } from './sheet-index';

type SheetLike = Pick<Sheet, 'rootNodeId' | 'nodes'>;

/** The topic to select when `nodeId` is removed: a surviving sibling first, then the parent. */
export function fallbackSelection(sheet: SheetLike, nodeId: string, removedIds: ReadonlySet<string>): string {
  const { nodes, parents } = indexSheet(sheet);
  let top = nodeId;
  const seen = new Set<string>([top]);
  for (;;) {
    const parent = parents.get(top);
    if (parent === null || parent === undefined || !removedIds.has(parent) || seen.has(parent)) break;
    seen.add(parent);
    top = parent;
  }
  const parentId = parents.get(top);
  if (parentId === null || parentId === undefined) return sheet.rootNodeId;
  const siblings = nodes.get(parentId)?.children ?? [];
  const at = siblings.indexOf(top);
  for (let i = at + 1; i < siblings.length; i += 1) if (!removedIds.has(siblings[i]!)) return siblings[i]!;
  for (let i = at - 1; i >= 0; i -= 1) if (!removedIds.has(siblings[i]!)) return siblings[i]!;
  return parentId;
}

/** The focus root after a removal: kept, moved to its nearest surviving ancestor, or cleared. */
export function focusRootAfterRemoval(
  sheet: SheetLike,
  focusRootId: string | null,
  removedIds: ReadonlySet<string>,
): string | null {
  if (!focusRootId) return null;
  const { nodes, parents } = indexSheet(sheet);
  if (!nodes.has(focusRootId)) return null;
  const chain: string[] = [];
  const seen = new Set<string>();
  let current: string | null | undefined = focusRootId;
  while (current !== null && current !== undefined && !seen.has(current)) {
    seen.add(current);
    chain.push(current);
    current = parents.get(current);
  }
  if (!chain.some((id) => removedIds.has(id))) return focusRootId;
  // Nearest ancestor above the highest removed one on the path.
  let highestRemoved = -1;
  chain.forEach((id, i) => {
    if (removedIds.has(id)) highestRemoved = i;
  });
  const survivor = chain[highestRemoved + 1];
  if (survivor === undefined || survivor === sheet.rootNodeId) return null;
  return survivor;
}

/** The focus root after the user asks to focus `requested`. */
export function requestFocusRoot(sheet: SheetLike, current: string | null, requested: string | null | undefined): string | null {
  if (!requested) return current;
  if (requested === sheet.rootNodeId) return null;
  return indexSheet(sheet).nodes.has(requested) ? requested : current;
}

/** One level out of the focused branch; the whole sheet when that parent is the root. */
export function unfocusOneLevel(sheet: SheetLike, focusRootId: string | null): string | null {
  if (!focusRootId || focusRootId === sheet.rootNodeId) return null;
  const parent = indexSheet(sheet).parents.get(focusRootId);
  if (parent === null || parent === undefined || parent === sheet.rootNodeId) return null;
  return parent;
}

/**
 * A Shift-click's selection: the siblings from the anchor to the clicked topic, the clicked one
 * last so that it becomes the primary topic; null when the two are not siblings.
 */
export function siblingRange(sheet: SheetLike, anchorId: string, id: string): string[] | null {
  const { nodes, parents } = indexSheet(sheet);
  const parent = parents.get(id);
  if (parent === null || parent === undefined || parents.get(anchorId) !== parent) return null;
  const siblings = nodes.get(parent)?.children ?? [];
  const from = siblings.indexOf(anchorId);
  const to = siblings.indexOf(id);
  if (from < 0 || to < 0) return null;
  const range = siblings.slice(Math.min(from, to), Math.max(from, to) + 1);
  return from <= to ? range : range.reverse();
}
