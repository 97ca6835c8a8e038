import { spaceAfter, spaceBefore, spaceBetween } from './boundary-spacing';
import { branchFor, type LayoutContext, overrideOf, stackSpacing } from './context';
import { layoutHorizontalTree } from './horizontal-tree';
import type { LayoutSpec, SubLayout } from './types';

/** One direct child of a clustered topic: its box and where it sits inside the cluster. */
export interface ClusterAnchor {
  child: number;
  sub: SubLayout;
  x: number;
  y: number;
  hasOverride: boolean;
}

export interface Cluster {
  width: number;
  height: number;
  anchors: ClusterAnchor[];
}

/**
 * The children of one timeline or fishbone topic, stacked vertically, each as a horizontal
 * tree to the given side (or its own override box). Boxes are not merged: the caller places
 * the cluster, may move single anchors, and draws the connectors to them.
 */
export function layoutCluster(
  ctx: LayoutContext,
  parent: number,
  structureRoot: number,
  depth: number,
  side: 'right' | 'left',
  enclosing: LayoutSpec,
): Cluster {
  const { childStart, childList } = ctx.index;
  const C = Math.max(ctx.gap.y, 12);
  const s = childStart[parent]!;
  const k = childStart[parent + 1]! - s;
  const sp = stackSpacing(ctx, parent, 'vertical');
  const anchors: ClusterAnchor[] = [];
  let top = spaceBefore(sp, 0);
  let width = 0;
  for (let i = 0; i < k; i++) {
    const c = childList[s + i]!;
    ctx.branch[c] = branchFor(ctx, parent, c, structureRoot, depth);
    const override = overrideOf(ctx, c, depth);
    let sub: SubLayout;
    if (override) {
      sub = ctx.nest(ctx, c, override, depth + 1, ctx.branch[c]!);
    } else {
      sub = layoutHorizontalTree(ctx, c, depth + 1, { side, metaSpec: enclosing, brace: false });
    }
    anchors.push({ child: c, sub, x: 0, y: top, hasOverride: override !== undefined });
    width = Math.max(width, sub.width);
    top += sub.height + (i + 1 < k ? C + spaceBetween(sp, i, i + 1) : 0);
  }
  const height = k === 0 ? 0 : top + spaceAfter(sp, k - 1);
  if (side === 'left') for (const a of anchors) a.x = width - a.sub.width;
  return { width, height, anchors };
}
