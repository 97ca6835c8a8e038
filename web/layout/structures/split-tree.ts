import { spaceBefore, spaceBetween } from './boundary-spacing';
import { polyline } from './geometry';
import { enterChild, type LayoutContext, makeEdge, metaFor, nestChild, placeNode, stackSpacing } from './context';
import { SubLayoutBuilder } from './sub-layout';
import type { LayoutSpec, SubLayout } from './types';

/** Tree chart to both sides: the first half of the children hangs left of a central stem, the rest right. */
export function layoutSplitTree(ctx: LayoutContext, root: number, depth: number): SubLayout {
  const { childStart, childList, width, height } = ctx.index;
  const boxGap = Math.max(ctx.gap.y, 18);
  const stemLength = Math.max(ctx.gap.x, 40);
  const first = childStart[root]!;
  const count = childStart[root + 1]! - first;
  const leftCount = Math.floor(count / 2);
  const rootWidth = width[root]!;
  const rootHeight = height[root]!;
  const builder = new SubLayoutBuilder(ctx, [root]);
  placeNode(ctx, root, -rootWidth / 2, 0, metaFor(ctx, 'tree', 'both', 'down'));
  const spacing = stackSpacing(ctx, root, 'vertical');
  const nested = depth > 0;

  const column = (from: number, to: number, side: 'right' | 'left'): void => {
    if (from >= to) return;
    let top = rootHeight + stemLength + (nested ? spaceBefore(spacing, from) : 0);
    for (let i = from; i < to; i++) {
      const child = childList[first + i]!;
      const spec: LayoutSpec = enterChild(ctx, root, child, root, depth) ?? { structure: 'tree', direction: side };
      const sub = nestChild(ctx, child, spec, depth);
      const x = side === 'left' ? -40 - sub.width : 40;
      const childRect = builder.merge(sub, x, top);
      const cy = childRect.y + childRect.height / 2;
      const near = side === 'left' ? childRect.x + childRect.width : childRect.x;
      builder.edges.push(makeEdge(ctx, root, child, polyline([0, rootHeight, 0, cy, near, cy])));
      top += sub.height + boxGap + (i + 1 < to ? spaceBetween(spacing, i, i + 1) : 0);
    }
  };
  column(0, leftCount, 'left');
  column(leftCount, count, 'right');
  return builder.finish(root);
}
