import { overrideConnector } from './connectors';
import { polyline, straightSegment } from './geometry';
import { decorationBranch, type LayoutContext, makeEdge, metaFor, placeNode } from './context';
import { spineItems } from './spine-items';
import { rootRectOf, SubLayoutBuilder } from './sub-layout';
import type { LayoutSpec, SubLayout } from './types';

/** Horizontal timeline: a spine to the right of the root with items alternating above and below it. */
export function layoutTimelineHorizontal(ctx: LayoutContext, root: number, depth: number, spec: LayoutSpec): SubLayout {
  const { width, height } = ctx.index;
  const itemGap = Math.max(ctx.gap.x, 48);
  const clusterGap = Math.max(ctx.gap.x, 40);
  const items = spineItems(ctx, root, depth, 'right', spec);
  // How far the items reach above the spine, measured from each item's centre line.
  let reachAbove = 0;
  const slotWidths: number[] = [];
  items.forEach(({ child, sub, cluster }, i) => {
    if (sub) {
      const rootRect = rootRectOf(ctx, sub);
      reachAbove = Math.max(reachAbove, rootRect.y + rootRect.height / 2);
      slotWidths.push(sub.width);
    } else if (cluster) {
      const above = i % 2 === 0;
      reachAbove = Math.max(reachAbove, height[child]! / 2 + (above ? clusterGap + cluster.height : 0));
      slotWidths.push(Math.max(width[child]!, 20 + cluster.width + 32));
    } else {
      reachAbove = Math.max(reachAbove, height[child]! / 2);
      slotWidths.push(width[child]!);
    }
  });

  const rootWidth = width[root]!;
  const rootHeight = height[root]!;
  const spineY = Math.max(rootHeight / 2, reachAbove);
  const builder = new SubLayoutBuilder(ctx, [root]);
  placeNode(ctx, root, 0, spineY - rootHeight / 2, metaFor(ctx, 'timeline', spec.direction, 'right'));
  let spineEnd = rootWidth;
  let slotX = rootWidth + itemGap;
  items.forEach(({ child, sub, cluster }, i) => {
    const above = i % 2 === 0;
    if (sub) {
      const local = rootRectOf(ctx, sub);
      const boxY = spineY - (local.y + local.height / 2);
      const childRect = builder.merge(sub, slotX, boxY);
      if (childRect.x > slotX + 4) {
        const stub = { x: spineEnd - 1, y: spineY - 1, width: 1, height: 2 };
        const box = { x: slotX, y: boxY, width: sub.width, height: sub.height };
        const segments = overrideConnector(stub, box, childRect, 'right', ctx.lineShape, {
          isOverride: true,
          childIsTableCell: ctx.meta[child]?.tableCell === true,
        });
        builder.edges.push(makeEdge(ctx, root, child, segments));
      } else {
        builder.edges.push(makeEdge(ctx, root, child, [straightSegment(spineEnd, spineY, childRect.x, spineY)], 'spine'));
      }
      spineEnd = slotX + sub.width;
    } else {
      const childWidth = width[child]!;
      const childHeight = height[child]!;
      builder.nodes.push(child);
      placeNode(ctx, child, slotX, spineY - childHeight / 2, metaFor(ctx, 'timeline', spec.direction, above ? 'up' : 'down'));
      builder.edges.push(makeEdge(ctx, root, child, [straightSegment(spineEnd, spineY, slotX, spineY)], 'spine'));
      spineEnd = slotX + childWidth;
      if (cluster) {
        const clusterLeft = slotX + 20;
        const childTop = spineY - childHeight / 2;
        const clusterTop = above ? childTop - clusterGap - cluster.height : childTop + childHeight + clusterGap;
        const stemX = slotX + Math.min(12, childWidth / 2);
        const stemY = above ? childTop : childTop + childHeight;
        for (const anchor of cluster.anchors) {
          const anchorRect = builder.merge(anchor.sub, clusterLeft + anchor.x, clusterTop + anchor.y);
          const centreY = anchorRect.y + anchorRect.height / 2;
          builder.edges.push(makeEdge(ctx, child, anchor.child, polyline([stemX, stemY, stemX, centreY, anchorRect.x, centreY])));
        }
      }
    }
    slotX += slotWidths[i]! + itemGap;
  });

  if (items.length > 0) {
    const end = spineEnd + 26;
    builder.decorations.push({
      kind: 'timeline-axis',
      branchRootId: decorationBranch(ctx, root, depth),
      segments: [
        straightSegment(spineEnd, spineY, end, spineY),
        straightSegment(end - 8, spineY - 5, end, spineY),
        straightSegment(end - 8, spineY + 5, end, spineY),
      ],
    });
  }
  return builder.finish(root);
}
