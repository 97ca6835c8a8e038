import { partsExtent } from './bounds';
import { translateSegments } from './geometry';
import type { LayoutContext } from './context';
import type { LayoutDecoration, LayoutEdge, Rect, SubLayout } from './types';

export function rootRectOf(ctx: LayoutContext, sub: SubLayout): Rect {
  const r = sub.root;
  return { x: ctx.x[r]!, y: ctx.y[r]!, width: ctx.w[r]!, height: ctx.h[r]! };
}

/** Moves every rect, segment and decoration rect of a box. */
export function translateParts(
  ctx: LayoutContext,
  nodes: readonly number[],
  edges: readonly LayoutEdge[],
  decorations: readonly LayoutDecoration[],
  dx: number,
  dy: number,
): void {
  if (dx === 0 && dy === 0) return;
  const { x, y } = ctx;
  for (const n of nodes) {
    x[n]! += dx;
    y[n]! += dy;
  }
  for (const e of edges) translateSegments(e.segments, dx, dy);
  for (const d of decorations) {
    translateSegments(d.segments, dx, dy);
    if (d.rect) {
      d.rect.x += dx;
      d.rect.y += dy;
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
    for (const n of sub.nodes) nodes.push(n);
    for (const e of sub.edges) this.edges.push(e);
    for (const d of sub.decorations) this.decorations.push(d);
    return rootRectOf(this.ctx, sub);
  }

  /** Translates everything so that the smallest x and y are 0 and measures the extents. */
  finish(root: number): SubLayout {
    const ext = partsExtent(this.ctx, this.nodes, this.edges, this.decorations);
    const r = ext.toRect();
    translateParts(this.ctx, this.nodes, this.edges, this.decorations, -r.x, -r.y);
    return this.finishUnnormalised(root, r.width, r.height);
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
