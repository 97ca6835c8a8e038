import { partsExtent } from './bounds';
import { translateSegments } from './geometry';
import type { LayoutContext } from './context';
import type { CubicSegment, LayoutDecoration, LayoutEdge, Rect, SubLayout } from './types';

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

function copySegments(segments: readonly CubicSegment[]): CubicSegment[] {
  const copy = new Array<CubicSegment>(segments.length);
  for (let i = 0; i < segments.length; i++) {
    const s = segments[i]!;
    copy[i] = { x1: s.x1, y1: s.y1, c1x: s.c1x, c1y: s.c1y, c2x: s.c2x, c2y: s.c2y, x2: s.x2, y2: s.y2 };
  }
  return copy;
}

/** A copy of an edge that can be moved without moving the original. */
export function copyEdge(edge: LayoutEdge): LayoutEdge {
  const { id, parentId, childId, level, branchRootId, kind } = edge;
  return { id, parentId, childId, level, branchRootId, kind, segments: copySegments(edge.segments) };
}

/** A copy of an ornament that can be moved without moving the original. */
export function copyDecoration(decoration: LayoutDecoration): LayoutDecoration {
  const copy = { ...decoration, segments: copySegments(decoration.segments) };
  if (decoration.rect) copy.rect = { ...decoration.rect };
  return copy;
}

/** Collects the parts of one structure's box while it is built. */
export class SubLayoutBuilder {
  readonly edges: LayoutEdge[] = [];
  readonly decorations: LayoutDecoration[] = [];
  /** True once `finish` has moved the parts. */
  moved = false;
  /** Ranges of `edges` (start, end, …) shared with an earlier result, copied before anything moves them. */
  private readonly shared: number[] = [];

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

  /** Adds edges of an earlier result unchanged; they stay shared unless the box moves. */
  adoptShared(edges: readonly LayoutEdge[], from: number, to: number): void {
    if (to <= from) return;
    this.shared.push(this.edges.length, this.edges.length + to - from);
    for (let i = from; i < to; i++) this.edges.push(edges[i]!);
  }

  /** Translates everything so that the smallest x and y are 0 and measures the extents. */
  finish(root: number): SubLayout {
    const extent = partsExtent(this.ctx, this.nodes, this.edges, this.decorations).toRect();
    this.moved = extent.x !== 0 || extent.y !== 0;
    if (this.moved) {
      const { edges, shared } = this;
      for (let r = 0; r < shared.length; r += 2) for (let i = shared[r]!; i < shared[r + 1]!; i++) edges[i] = copyEdge(edges[i]!);
    }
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
