import { braceApplies, braceSegments } from './brace-connector';
import { ChildStack } from './child-stack';
import { connectorBetween, overrideConnector } from './connectors';
import { type LayoutContext, makeEdge, metaFor, placeNode, rectOf } from './context';
import { KeptSubtrees } from './kept-subtrees';
import { rootRectOf } from './sub-layout';
import type { CubicSegment, LayoutSpec, Rect, SubLayout } from './types';

/** How a horizontal tree is drawn. */
export interface HorizontalTreeOptions {
  /** The side the children grow to. */
  side: 'right' | 'left';
  /** Structure and direction recorded in the meta of the topics placed here. */
  metaSpec: LayoutSpec;
  /** True for a brace map: a parent's children are joined by one curly brace. */
  brace: boolean;
}

/**
 * Logic chart, brace map and one-sided mind map: each parent centred on the block of its
 * children, levels spaced along x.
 */
export function layoutHorizontalTree(
  ctx: LayoutContext,
  root: number,
  depth: number,
  options: HorizontalTreeOptions,
): SubLayout {
  const { side, metaSpec, brace } = options;
  const right = side === 'right';
  const { childStart, childList, width, height } = ctx.index;
  const levelGap = Math.max(ctx.gap.x, 40, brace ? 68 : 40);
  const meta = metaFor(ctx, metaSpec.structure, metaSpec.direction, side);
  const stack = new ChildStack(ctx, root, depth, { axis: 'vertical', gap: ctx.gap.y, follow: false, centred: true, forward: right, meta });
  const { order, builder } = stack;
  const blockHeight = stack.extents;
  const boxes = new Map<number, Rect>();
  placeNode(ctx, root, right ? 0 : -width[root]!, (blockHeight[root]! - height[root]!) / 2, meta);

  const shape = ctx.lineShape;
  const nearEdges: number[] = [];
  const centres: number[] = [];
  // A kept layouter's top-level tree copies every unchanged subtree that stands where it stood.
  const keeping = depth === 0 && ctx.kept !== null ? new KeptSubtrees(ctx, ctx.kept, stack, `${metaSpec.structure}|${metaSpec.direction}|${side}`) : null;
  for (let o = 0; o < stack.placedCount; o++) {
    const parent = order[o]!;
    if (keeping) {
      const kept = keeping.copy(o, meta);
      if (kept > 0) {
        o += kept - 1;
        continue;
      }
    }
    const first = childStart[parent]!;
    const count = childStart[parent + 1]! - first;
    if (count === 0) continue;
    const px = ctx.x[parent]!;
    const py = ctx.y[parent]!;
    const parentWidth = ctx.w[parent]!;
    const parentHeight = ctx.h[parent]!;
    // Distances outward from the root, whichever side the tree grows to.
    const parentStart = right ? px : -(px + parentWidth);
    const childStartOutward = parentStart + parentWidth + levelGap;
    const blockTop = py - (blockHeight[parent]! - parentHeight) / 2;
    stack.place(parent, blockTop, right ? childStartOutward : -childStartOutward, boxes);

    let braced: CubicSegment[][] | null = null;
    if (brace && count >= 2) {
      nearEdges.length = 0;
      centres.length = 0;
      for (let i = 0; i < count; i++) {
        const child = childList[first + i]!;
        nearEdges.push(right ? ctx.x[child]! : ctx.x[child]! + ctx.w[child]!);
        centres.push(ctx.y[child]! + ctx.h[child]! / 2);
      }
      const children = { nearEdge: nearEdges, centreY: centres };
      if (braceApplies(children)) {
        braced = braceSegments(right ? px + parentWidth : px, py + parentHeight / 2, right ? 1 : -1, levelGap, children);
      }
    }
    for (let i = 0; i < count; i++) {
      const child = childList[first + i]!;
      const sub = stack.subs.get(child);
      let segments;
      if (sub) {
        segments = overrideConnector(rectOf(ctx, parent), boxes.get(child)!, rootRectOf(ctx, sub), side, shape, {
          isOverride: true,
          childIsTableCell: ctx.meta[child]?.tableCell === true,
        });
      } else if (braced) {
        segments = braced[i]!;
      } else {
        segments = connectorBetween(px, py, parentWidth, parentHeight, ctx.x[child]!, ctx.y[child]!, ctx.w[child]!, ctx.h[child]!, side, shape);
      }
      builder.edges.push(makeEdge(ctx, parent, child, segments));
    }
  }
  if (!keeping) return builder.finish(root);
  keeping.end();
  const sub = builder.finish(root);
  keeping.keep(builder.moved);
  return sub;
}
