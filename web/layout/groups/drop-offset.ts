// The offset to store when the user drops a dragged topic.

import type { Point } from '../../model/index';
import type { Rect } from '../structures/index';
import type { ManualOffsetOptions, Parents } from './apply-manual-offsets';
import { resolveOffsetOverlaps } from './resolve-offset-overlaps';

/** The topic and everything under it among the laid-out topics, without recursion. */
export function subtreeIds(rootId: string, rects: ReadonlyMap<string, Rect>, parents: Parents): string[] {
  const children = new Map<string, string[]>();
  for (const id of rects.keys()) {
    const p = parents.get(id);
    if (p === null || p === undefined) continue;
    const list = children.get(p);
    if (list) list.push(id);
    else children.set(p, [id]);
  }
  const out: string[] = [];
  const seen = new Set<string>();
  const stack = [rootId];
  while (stack.length > 0) {
    const id = stack.pop()!;
    if (seen.has(id)) continue;
    seen.add(id);
    out.push(id);
    const list = children.get(id);
    if (list) for (let k = list.length - 1; k >= 0; k--) stack.push(list[k]!);
  }
  return out;
}

/**
 * Moves the dragged topic's subtree by the drag, pushes it (and only it) clear of the rest of the
 * map, and returns the offset that puts it there, relative to its parent's displacement: null
 * when it lands on its layout place.
 */
export function dropOffset(
  baseRects: ReadonlyMap<string, Rect>,
  currentRects: ReadonlyMap<string, Rect>,
  parents: Parents,
  draggedId: string,
  delta: Point,
  options: ManualOffsetOptions = {},
): Point | null {
  const base = baseRects.get(draggedId);
  if (!base || !currentRects.has(draggedId) || !Number.isFinite(delta.x) || !Number.isFinite(delta.y)) return null;
  const subtree = subtreeIds(draggedId, currentRects, parents);
  const moved = new Map(currentRects);
  const anchors = new Map<string, string>();
  for (const id of subtree) {
    const r = currentRects.get(id)!;
    moved.set(id, { x: r.x + delta.x, y: r.y + delta.y, width: r.width, height: r.height });
    anchors.set(id, draggedId);
  }
  const final = resolveOffsetOverlaps({ rects: moved, parents, anchors, ...options }).rects.get(draggedId)!;
  const parentId = parents.get(draggedId);
  const parentBase = parentId ? baseRects.get(parentId) : undefined;
  const parentNow = parentId ? currentRects.get(parentId) : undefined;
  const px = parentBase && parentNow ? parentNow.x - parentBase.x : 0;
  const py = parentBase && parentNow ? parentNow.y - parentBase.y : 0;
  // `+ 0` turns a rounded −0 into 0.
  const x = Math.round(final.x - base.x - px) + 0;
  const y = Math.round(final.y - base.y - py) + 0;
  return x === 0 && y === 0 ? null : { x, y };
}
