import type { LayoutContext } from './context';
import { Extent } from './geometry';
import type { LayoutDecoration, LayoutEdge } from './types';

/**
 * The extent of placed topics (their boxes in the run's placement arrays), decoration rects and
 * every point (ends and control points) of every edge and decoration segment: what a box is
 * normalised by and what a structured result reports as its bounds.
 */
export function partsExtent(
  ctx: LayoutContext,
  nodes: readonly number[],
  edges: readonly LayoutEdge[],
  decorations: readonly LayoutDecoration[],
): Extent {
  const ext = new Extent();
  const { x, y, w, h } = ctx;
  for (const n of nodes) ext.addBox(x[n]!, y[n]!, w[n]!, h[n]!);
  for (const e of edges) ext.addSegments(e.segments);
  for (const d of decorations) {
    ext.addSegments(d.segments);
    if (d.rect) ext.addBox(d.rect.x, d.rect.y, d.rect.width, d.rect.height);
  }
  return ext;
}

