import { ChildStack } from './child-stack';
import { polyline } from './geometry';
import { type LayoutContext, makeEdge, metaFor, placeNode } from './context';
import type { CubicSegment, LayoutSpec, Rect, SubLayout } from './types';

const INDENT = 36;
const STEM_INSET = 16;

/** Tree chart to one side: each topic on its own row, children indented under an orthogonal stem. */
export function layoutIndentedTree(
  ctx: LayoutContext,
  root: number,
  depth: number,
  spec: LayoutSpec,
  side: 'right' | 'left',
): SubLayout {
  const right = side === 'right';
  const { childStart, childList, width } = ctx.index;
  const rowGap = Math.max(ctx.gap.y, 14);
  const meta = metaFor(ctx, spec.structure, spec.direction, side);
  // Blocks keep the start frame space even at the top-level root, so that a frame round its
  // first children clears the root.
  const stack = new ChildStack(ctx, root, depth, { axis: 'vertical', gap: rowGap, follow: true, centred: false, forward: right, meta });
  const { order, builder } = stack;
  placeNode(ctx, root, right ? 0 : -width[root]!, 0, meta);
  const boxes = new Map<number, Rect>();

  for (let o = 0; o < stack.placedCount; o++) {
    const parent = order[o]!;
    const first = childStart[parent]!;
    const count = childStart[parent + 1]! - first;
    if (count === 0) continue;
    const px = ctx.x[parent]!;
    const parentWidth = ctx.w[parent]!;
    const parentEdge = right ? px : px + parentWidth;
    const childEdge = right ? parentEdge + INDENT : parentEdge - INDENT;
    const parentBottom = ctx.y[parent]! + ctx.h[parent]!;
    stack.place(parent, parentBottom + rowGap, childEdge, boxes);

    const stem = right ? px + STEM_INSET : px + parentWidth - STEM_INSET;
    for (let i = 0; i < count; i++) {
      const child = childList[first + i]!;
      const cx = ctx.x[child]!;
      const cy = ctx.y[child]! + ctx.h[child]! / 2;
      const box = boxes.get(child);
      let segments: CubicSegment[];
      if (right && box && cx > box.x + 8) {
        // The nested root is not at the box's near edge: come down onto it from above the box.
        const arrivalX = cx + ctx.w[child]! / 2;
        segments = polyline([stem, parentBottom, stem, box.y - 10, arrivalX, box.y - 10, arrivalX, ctx.y[child]!]);
      } else {
        segments = polyline([stem, parentBottom, stem, cy, right ? cx : cx + ctx.w[child]!, cy]);
      }
      builder.edges.push(makeEdge(ctx, parent, child, segments));
    }
  }
  return builder.finish(root);
}
