import { Extent } from './geometry';
import type { LayoutDecoration, LayoutEdge, Rect } from './types';

/** Union of the topic boxes, decoration rects and the points of every edge and decoration segment. */
export function structuredBounds(
  rects: Iterable<Rect>,
  edges: readonly LayoutEdge[],
  decorations: readonly LayoutDecoration[],
): Rect {
  const ext = new Extent();
  for (const r of rects) ext.addBox(r.x, r.y, r.width, r.height);
  for (const e of edges) ext.addSegments(e.segments);
  for (const d of decorations) {
    ext.addSegments(d.segments);
    if (d.rect) ext.addBox(d.rect.x, d.rect.y, d.rect.width, d.rect.height);
  }
  return ext.toRect();
}

/** Union of the topic boxes only. */
export function rectsBounds(rects: Iterable<Rect>): Rect {
  const ext = new Extent();
  for (const r of rects) ext.addBox(r.x, r.y, r.width, r.height);
  return ext.toRect();
}
