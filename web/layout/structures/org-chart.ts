import { ChildStack } from './child-stack';
import { straightSegment } from './geometry';
import { type LayoutContext, makeEdge, metaFor, placeNode } from './context';
import type { LayoutSpec, SubLayout } from './types';

/** Org chart: levels stacked vertically, each parent centred over its row of children, joined by buses. */
export function layoutOrgChart(ctx: LayoutContext, root: number, depth: number, spec: LayoutSpec, up: boolean): SubLayout {
  const { childStart, childList, width, height } = ctx.index;
  const levelGap = Math.max(ctx.gap.x, 40);
  const meta = metaFor(ctx, spec.structure, spec.direction, up ? 'up' : 'down');
  // Row width of each parent's children (outer frame spaces included).
  const rowWidth = ctx.scratch2;
  const stack = new ChildStack(ctx, root, depth, { axis: 'horizontal', gap: ctx.gap.y, follow: false, centred: true, forward: !up, meta }, rowWidth);
  const { order, builder } = stack;
  const blockWidth = stack.extents;
  placeNode(ctx, root, (blockWidth[root]! - width[root]!) / 2, up ? -height[root]! : 0, meta);
  const busOffset = Math.round(0.48 * levelGap);
  const straightOnly = ctx.lineShape === 'straight';

  for (let o = 0; o < stack.placedCount; o++) {
    const parent = order[o]!;
    const first = childStart[parent]!;
    const count = childStart[parent + 1]! - first;
    if (count === 0) continue;
    const px = ctx.x[parent]!;
    const py = ctx.y[parent]!;
    const parentWidth = ctx.w[parent]!;
    const parentHeight = ctx.h[parent]!;
    const blockLeft = px - (blockWidth[parent]! - parentWidth) / 2;
    // The children's edges nearest the parent line up on this row.
    const rowEdge = up ? py - levelGap : py + parentHeight + levelGap;
    stack.place(parent, blockLeft + (blockWidth[parent]! - rowWidth[parent]!) / 2, rowEdge);

    const parentCentreX = px + parentWidth / 2;
    const startY = up ? py : py + parentHeight;
    const bus = up ? py - busOffset : py + parentHeight + busOffset;
    for (let i = 0; i < count; i++) {
      const child = childList[first + i]!;
      const childCentreX = ctx.x[child]! + ctx.w[child]! / 2;
      const endY = up ? ctx.y[child]! + ctx.h[child]! : ctx.y[child]!;
      const segments =
        straightOnly || Math.abs(childCentreX - parentCentreX) <= 0.5
          ? [straightSegment(parentCentreX, startY, childCentreX, endY)]
          : [
              straightSegment(parentCentreX, startY, parentCentreX, bus),
              straightSegment(parentCentreX, bus, childCentreX, bus),
              straightSegment(childCentreX, bus, childCentreX, endY),
            ];
      builder.edges.push(makeEdge(ctx, parent, child, segments));
    }
  }
  return builder.finish(root);
}
