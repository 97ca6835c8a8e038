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
  const extent = new Extent();
  const { x, y, w, h } = ctx;
  for (const node of nodes) extent.addBox(x[node]!, y[node]!, w[node]!, h[node]!);
  for (const edge of edges) extent.addSegments(edge.segments);
  for (const decoration of decorations) {
    extent.addSegments(decoration.segments);
    if (decoration.rect) extent.addBox(decoration.rect.x, decoration.rect.y, decoration.rect.width, decoration.rect.height);
  }
  return extent;
}

