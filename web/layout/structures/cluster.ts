import { spaceAfter, spaceBefore, spaceBetween } from './boundary-spacing';
import { enterChild, type LayoutContext, nestChild, stackSpacing } from './context';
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

/** The children of one timeline or fishbone topic, stacked as boxes: the stack's size and each box. */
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
  const boxGap = Math.max(ctx.gap.y, 12);
  const first = childStart[parent]!;
  const count = childStart[parent + 1]! - first;
  const spacing = stackSpacing(ctx, parent, 'vertical');
  const anchors: ClusterAnchor[] = [];
  let top = spaceBefore(spacing, 0);
  let width = 0;
  for (let i = 0; i < count; i++) {
    const child = childList[first + i]!;
    const override = enterChild(ctx, parent, child, structureRoot, depth);
    const sub = override
      ? nestChild(ctx, child, override, depth)
      : layoutHorizontalTree(ctx, child, depth + 1, { side, metaSpec: enclosing, brace: false });
    anchors.push({ child, sub, x: 0, y: top, hasOverride: override !== undefined });
    width = Math.max(width, sub.width);
    top += sub.height + (i + 1 < count ? boxGap + spaceBetween(spacing, i, i + 1) : 0);
  }
  const height = count === 0 ? 0 : top + spaceAfter(spacing, count - 1);
  if (side === 'left') for (const anchor of anchors) anchor.x = width - anchor.sub.width;
  return { width, height, anchors };
}
