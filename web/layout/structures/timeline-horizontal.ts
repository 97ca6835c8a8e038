import { layoutCluster, type Cluster } from './cluster';
import { overrideConnector } from './connectors';
import { polyline, straightSegment } from './geometry';
import {
  branchFor,
  decorationBranch,
  type LayoutContext,
  makeEdge,
  metaFor,
  overrideOf,
  placeNode,
} from './context';
import { rootRectOf, SubLayoutBuilder } from './sub-layout';
import type { LayoutSpec, SubLayout } from './types';

interface Slot {
  child: number;
  above: boolean;
  width: number;
  sub?: SubLayout;
  cluster?: Cluster;
}

/** Horizontal timeline: a spine to the right of the root with items alternating above and below it. */
export function layoutTimelineHorizontal(ctx: LayoutContext, root: number, depth: number, spec: LayoutSpec): SubLayout {
  const { childStart, childList, width, height } = ctx.index;
  const T = Math.max(ctx.gap.x, 48);
  const d = Math.max(ctx.gap.x, 40);
  const s0 = childStart[root]!;
  const k = childStart[root + 1]! - s0;
  const slots: Slot[] = [];
  let reachAbove = 0;
  for (let i = 0; i < k; i++) {
    const c = childList[s0 + i]!;
    const above = i % 2 === 0;
    ctx.branch[c] = branchFor(ctx, root, c, root, depth);
    const override = overrideOf(ctx, c, depth);
    if (override) {
      const sub = ctx.nest(ctx, c, override, depth + 1, ctx.branch[c]!);
      const r = rootRectOf(ctx, sub);
      reachAbove = Math.max(reachAbove, r.y + r.height / 2);
      slots.push({ child: c, above, width: sub.width, sub });
    } else if (childStart[c + 1]! > childStart[c]!) {
      const cluster = layoutCluster(ctx, c, root, depth, 'right', spec);
      const reach = height[c]! / 2 + (above ? d + cluster.height : 0);
      reachAbove = Math.max(reachAbove, reach);
      slots.push({ child: c, above, width: Math.max(width[c]!, 20 + cluster.width + 32), cluster });
    } else {
      reachAbove = Math.max(reachAbove, height[c]! / 2);
      slots.push({ child: c, above, width: width[c]! });
    }
  }

  const rw = width[root]!;
  const rh = height[root]!;
  const p = Math.max(rh / 2, reachAbove);
  const builder = new SubLayoutBuilder(ctx, [root]);
  placeNode(ctx, root, 0, p - rh / 2, metaFor(ctx, 'timeline', spec.direction, 'right'));
  let spineEnd = rw;
  let slotX = rw + T;
  for (const slot of slots) {
    const c = slot.child;
    if (slot.sub) {
      const sub = slot.sub;
      const local = rootRectOf(ctx, sub);
      const boxY = p - (local.y + local.height / 2);
      const r = builder.merge(sub, slotX, boxY);
      if (r.x > slotX + 4) {
        const stub = { x: spineEnd - 1, y: p - 1, width: 1, height: 2 };
        const box = { x: slotX, y: boxY, width: sub.width, height: sub.height };
        const segments = overrideConnector(stub, box, r, 'right', ctx.lineShape, {
          isOverride: true,
          childIsTableCell: ctx.meta[c]?.tableCell === true,
        });
        builder.edges.push(makeEdge(ctx, root, c, segments));
      } else {
        builder.edges.push(makeEdge(ctx, root, c, [straightSegment(spineEnd, p, r.x, p)], 'spine'));
      }
      spineEnd = slotX + sub.width;
    } else {
      const cw = width[c]!;
      const ch = height[c]!;
      builder.nodes.push(c);
      placeNode(ctx, c, slotX, p - ch / 2, metaFor(ctx, 'timeline', spec.direction, slot.above ? 'up' : 'down'));
      builder.edges.push(makeEdge(ctx, root, c, [straightSegment(spineEnd, p, slotX, p)], 'spine'));
      spineEnd = slotX + cw;
      const cluster = slot.cluster;
      if (cluster) {
        const cx0 = slotX + 20;
        const childTop = p - ch / 2;
        const clusterTop = slot.above ? childTop - d - cluster.height : childTop + ch + d;
        const stemX = slotX + Math.min(12, cw / 2);
        const stemY = slot.above ? childTop : childTop + ch;
        for (const a of cluster.anchors) {
          const ar = builder.merge(a.sub, cx0 + a.x, clusterTop + a.y);
          const ay = ar.y + ar.height / 2;
          builder.edges.push(makeEdge(ctx, c, a.child, polyline([stemX, stemY, stemX, ay, ar.x, ay])));
        }
      }
    }
    slotX += slot.width + T;
  }

  if (k > 0) {
    const end = spineEnd + 26;
    builder.decorations.push({
      kind: 'timeline-axis',
      branchRootId: decorationBranch(ctx, root, depth),
      segments: [straightSegment(spineEnd, p, end, p), straightSegment(end - 8, p - 5, end, p), straightSegment(end - 8, p + 5, end, p)],
    });
  }
  return builder.finish(root);
}
