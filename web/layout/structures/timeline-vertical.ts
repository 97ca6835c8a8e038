import { overrideConnector } from './connectors';
import { polyline, straightSegment } from './geometry';
import { decorationBranch, type LayoutContext, makeEdge, metaFor, placeNode, rectOf } from './context';
import { spineItems } from './spine-items';
import { SubLayoutBuilder } from './sub-layout';
import type { LayoutSpec, SubLayout } from './types';

const SPINE_X = 20;
const ITEM_X = 48;

/** Vertical timeline: a spine down the left with the items stacked beside it, their details further right. */
export function layoutTimelineVertical(ctx: LayoutContext, root: number, depth: number, spec: LayoutSpec): SubLayout {
  const { width, height } = ctx.index;
  const firstItemGap = Math.max(ctx.gap.x, 40);
  const itemGap = Math.max(ctx.gap.y, 18);
  const clusterGap = Math.max(ctx.gap.x, 40);
  const items = spineItems(ctx, root, depth, 'right', spec);
  const rootHeight = height[root]!;
  const builder = new SubLayoutBuilder(ctx, [root]);
  placeNode(ctx, root, 0, 0, metaFor(ctx, 'timeline', spec.direction, 'down'));
  const itemMeta = metaFor(ctx, 'timeline', spec.direction, 'right');
  let spineY = rootHeight;
  let top = rootHeight + firstItemGap;
  for (const { child, sub, cluster } of items) {
    let advance: number;
    if (sub) {
      builder.merge(sub, ITEM_X, top);
      advance = sub.height;
    } else {
      const childWidth = width[child]!;
      const childHeight = height[child]!;
      builder.nodes.push(child);
      if (cluster) {
        const band = Math.max(childHeight, cluster.height);
        placeNode(ctx, child, ITEM_X, top + (band - childHeight) / 2, itemMeta);
        const item = rectOf(ctx, child);
        const clusterX = ITEM_X + childWidth + clusterGap;
        const clusterTop = top + (band - cluster.height) / 2;
        for (const anchor of cluster.anchors) {
          const bx = clusterX + anchor.x;
          const by = clusterTop + anchor.y;
          const anchorRect = builder.merge(anchor.sub, bx, by);
          const box = { x: bx, y: by, width: anchor.sub.width, height: anchor.sub.height };
          const segments = overrideConnector(item, box, anchorRect, 'right', ctx.lineShape, {
            isOverride: anchor.hasOverride,
            childIsTableCell: ctx.meta[anchor.child]?.tableCell === true,
          });
          builder.edges.push(makeEdge(ctx, child, anchor.child, segments));
        }
        advance = band;
      } else {
        placeNode(ctx, child, ITEM_X, top, itemMeta);
        advance = childHeight;
      }
    }
    const centreY = ctx.y[child]! + ctx.h[child]! / 2;
    builder.edges.push(makeEdge(ctx, root, child, polyline([SPINE_X, spineY, SPINE_X, centreY, ctx.x[child]!, centreY]), 'spine'));
    spineY = centreY;
    top += advance + itemGap;
  }

  if (items.length > 0) {
    const end = spineY + 28;
    builder.decorations.push({
      kind: 'timeline-axis',
      branchRootId: decorationBranch(ctx, root, depth),
      segments: [
        straightSegment(SPINE_X, spineY, SPINE_X, end),
        straightSegment(SPINE_X - 5, end - 8, SPINE_X, end),
        straightSegment(SPINE_X + 5, end - 8, SPINE_X, end),
      ],
    });
  }
  return builder.finish(root);
}
