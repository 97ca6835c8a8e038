import { spaceBefore, spaceBetween } from './boundary-spacing';
import { polyline } from './geometry';
import { branchFor, type LayoutContext, makeEdge, metaFor, overrideOf, placeNode, stackSpacing } from './context';
import { SubLayoutBuilder } from './sub-layout';
import type { LayoutSpec, SubLayout } from './types';

/** Tree chart to both sides: the first half of the children hangs left of a central stem, the rest right. */
export function layoutSplitTree(ctx: LayoutContext, root: number, depth: number): SubLayout {
  const { childStart, childList, width, height } = ctx.index;
  const U = Math.max(ctx.gap.y, 18);
  const D = Math.max(ctx.gap.x, 40);
  const s0 = childStart[root]!;
  const k = childStart[root + 1]! - s0;
  const leftCount = Math.floor(k / 2);
  const rw = width[root]!;
  const rh = height[root]!;
  const builder = new SubLayoutBuilder(ctx, [root]);
  placeNode(ctx, root, -rw / 2, 0, metaFor(ctx, 'tree', 'both', 'down'));
  const sp = stackSpacing(ctx, root, 'vertical');
  const nested = depth > 0;

  const column = (from: number, to: number, side: 'right' | 'left'): void => {
    if (from >= to) return;
    let top = rh + D + (nested ? spaceBefore(sp, from) : 0);
    for (let i = from; i < to; i++) {
      const c = childList[s0 + i]!;
      ctx.branch[c] = branchFor(ctx, root, c, root, depth);
      const spec: LayoutSpec = overrideOf(ctx, c, depth) ?? { structure: 'tree', direction: side };
      const sub = ctx.nest(ctx, c, spec, depth + 1, ctx.branch[c]!);
      const x = side === 'left' ? -40 - sub.width : 40;
      const r = builder.merge(sub, x, top);
      const cy = r.y + r.height / 2;
      const near = side === 'left' ? r.x + r.width : r.x;
      builder.edges.push(makeEdge(ctx, root, c, polyline([0, rh, 0, cy, near, cy])));
      top += sub.height + U + (i + 1 < to ? spaceBetween(sp, i, i + 1) : 0);
    }
  };
  column(0, leftCount, 'left');
  column(leftCount, k, 'right');
  return builder.finish(root);
}
