import { layoutCluster } from './cluster';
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
  rectOf,
} from './context';
import { SubLayoutBuilder } from './sub-layout';
import type { LayoutSpec, SubLayout } from './types';

const SPINE_X = 20;
const ITEM_X = 48;

/** Vertical timeline: a spine down the left with the items stacked beside it, their details further right. */
export function layoutTimelineVertical(ctx: LayoutContext, root: number, depth: number, spec: LayoutSpec): SubLayout {
  const { childStart, childList, width, height } = ctx.index;
  const t = Math.max(ctx.gap.x, 40);
  const d = Math.max(ctx.gap.y, 18);
  const f = Math.max(ctx.gap.x, 40);
  const s0 = childStart[root]!;
  const k = childStart[root + 1]! - s0;
  const rh = height[root]!;
  const builder = new SubLayoutBuilder(ctx, [root]);
  placeNode(ctx, root, 0, 0, metaFor(ctx, 'timeline', spec.direction, 'down'));
  const itemMeta = metaFor(ctx, 'timeline', spec.direction, 'right');
  let spineY = rh;
  let top = rh + t;
  for (let i = 0; i < k; i++) {
    const c = childList[s0 + i]!;
    ctx.branch[c] = branchFor(ctx, root, c, root, depth);
    const override = overrideOf(ctx, c, depth);
    let advance: number;
    if (override) {
      const sub = ctx.nest(ctx, c, override, depth + 1, ctx.branch[c]!);
      builder.merge(sub, ITEM_X, top);
      advance = sub.height;
    } else {
      const cw = width[c]!;
      const ch = height[c]!;
      builder.nodes.push(c);
      if (childStart[c + 1]! > childStart[c]!) {
        const cluster = layoutCluster(ctx, c, root, depth, 'right', spec);
        const band = Math.max(ch, cluster.height);
        placeNode(ctx, c, ITEM_X, top + (band - ch) / 2, itemMeta);
        const item = rectOf(ctx, c);
        const clusterX = ITEM_X + cw + f;
        const clusterTop = top + (band - cluster.height) / 2;
        for (const a of cluster.anchors) {
          const bx = clusterX + a.x;
          const by = clusterTop + a.y;
          const ar = builder.merge(a.sub, bx, by);
          const box = { x: bx, y: by, width: a.sub.width, height: a.sub.height };
          const segments = overrideConnector(item, box, ar, 'right', ctx.lineShape, {
            isOverride: a.hasOverride,
            childIsTableCell: ctx.meta[a.child]?.tableCell === true,
          });
          builder.edges.push(makeEdge(ctx, c, a.child, segments));
        }
        advance = band;
      } else {
        placeNode(ctx, c, ITEM_X, top, itemMeta);
        advance = ch;
      }
    }
    const cy = ctx.y[c]! + ctx.h[c]! / 2;
    builder.edges.push(makeEdge(ctx, root, c, polyline([SPINE_X, spineY, SPINE_X, cy, ctx.x[c]!, cy]), 'spine'));
    spineY = cy;
    top += advance + d;
  }

  if (k > 0) {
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
