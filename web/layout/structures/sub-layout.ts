import { partsExtent } from './bounds';
import { translateSegments } from './geometry';
import type { LayoutContext } from './context';
import type { LayoutDecoration, LayoutEdge, Rect, SubLayout } from './types';

/** The rect of a box's root topic where the box currently stands. */
export function rootRectOf(ctx: LayoutContext, sub: SubLayout): Rect {
  const root = sub.root;
  return { x: ctx.x[root]!, y: ctx.y[root]!, width: ctx.w[root]!, height: ctx.h[root]! };
}

/** Moves every rect, segment and decoration rect of a box. */
function translateParts(
  ctx: LayoutContext,
  nodes: readonly number[],
  edges: readonly LayoutEdge[],
  decorations: readonly LayoutDecoration[],
  dx: number,
  dy: number,
): void {
  if (dx === 0 && dy === 0) return;
  const { x, y } = ctx;
  for (const node of nodes) {
    x[node]! += dx;
    y[node]! += dy;
  }
  for (const edge of edges) translateSegments(edge.segments, dx, dy);
  for (const decoration of decorations) {
    translateSegments(decoration.segments, dx, dy);
    if (decoration.rect) {
      decoration.rect.x += dx;
      decoration.rect.y += dy;
    }
  }
}

/** Collects the parts of one structure's box while it is built. */
export class SubLayoutBuilder {
  readonly edges: LayoutEdge[] = [];
  readonly decorations: LayoutDecoration[] = [];

  constructor(
    private readonly ctx: LayoutContext,
    readonly nodes: number[] = [],
  ) {}

  /** Moves a finished box to (dx, dy) from its own origin, adopts its parts and returns its root rect. */
  merge(sub: SubLayout, dx: number, dy: number): Rect {
    translateParts(this.ctx, sub.nodes, sub.edges, sub.decorations, dx, dy);
    const nodes = this.nodes;
    for (const node of sub.nodes) nodes.push(node);
    for (const edge of sub.edges) this.edges.push(edge);
    for (const decoration of sub.decorations) this.decorations.push(decoration);
    return rootRectOf(this.ctx, sub);
  }

  /** Puts `decorations` before those collected so far, so that they are drawn under them. */
  underlay(decorations: readonly LayoutDecoration[]): void {
    const collected = this.decorations.splice(0);
    for (const decoration of decorations) this.decorations.push(decoration);
    for (const decoration of collected) this.decorations.push(decoration);
  }

  /** Translates everything so that the smallest x and y are 0 and measures the extents. */
  finish(root: number): SubLayout {
    const extent = partsExtent(this.ctx, this.nodes, this.edges, this.decorations).toRect();
    translateParts(this.ctx, this.nodes, this.edges, this.decorations, -extent.x, -extent.y);
    return this.finishUnnormalised(root, extent.width, extent.height);
  }

  /** For boxes that are built from (0, 0) with a known size. */
  finishUnnormalised(root: number, width: number, height: number): SubLayout {
    return {
      root,
      rootId: this.ctx.index.ids[root]!,
      width,
      height,
      nodes: this.nodes,
      edges: this.edges,
      decorations: this.decorations,
      hasOverrideBoundary: false,
    };
  }
}
