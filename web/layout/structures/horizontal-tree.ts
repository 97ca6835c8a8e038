import { braceApplies, braceSegments } from './brace-connector';
import { spaceAfter, spaceBefore, spaceBetween } from './boundary-spacing';
import { connectorBetween, overrideConnector } from './connectors';
import {
  type LayoutContext,
  makeEdge,
  metaFor,
  placedPreorder,
  placeNode,
  rectOf,
  stackSpacing,
} from './context';
import { rootRectOf, SubLayoutBuilder } from './sub-layout';
import type { LayoutSpec, Rect, SubLayout } from './types';

export interface HorizontalTreeOptions {
  side: 'right' | 'left';
  /** Structure and direction recorded in the meta of the topics placed here. */
  metaSpec: LayoutSpec;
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
  const L = Math.max(ctx.gap.x, 40, brace ? 68 : 40);
  const G = ctx.gap.y;
  const H = ctx.scratch;
  const boxes = new Map<number, Rect>();

  // Preorder of the topics this structure places itself; override children become boxes.
  const { order, subs } = placedPreorder(ctx, root, depth, 'height', H);

  // Subtree heights, children before parents.
  for (let o = order.length - 1; o >= 0; o--) {
    const n = order[o]!;
    const s = childStart[n]!;
    const k = childStart[n + 1]! - s;
    if (k === 0) {
      H[n] = height[n]!;
      continue;
    }
    const sp = stackSpacing(ctx, n, 'vertical');
    let sum = G * (k - 1);
    if (n !== root || depth > 0) sum += spaceBefore(sp, 0) + spaceAfter(sp, k - 1);
    for (let i = 0; i < k; i++) {
      sum += H[childList[s + i]!]!;
      if (i + 1 < k) sum += spaceBetween(sp, i, i + 1);
    }
    H[n] = Math.max(height[n]!, sum);
  }

  const meta = metaFor(ctx, metaSpec.structure, metaSpec.direction, side);
  const placedHere = order.length;
  const builder = new SubLayoutBuilder(ctx, order);
  placeNode(ctx, root, right ? 0 : -width[root]!, (H[root]! - height[root]!) / 2, meta);

  const shape = ctx.lineShape;
  const nearEdges: number[] = [];
  const centres: number[] = [];
  for (let o = 0; o < placedHere; o++) {
    const n = order[o]!;
    const s = childStart[n]!;
    const k = childStart[n + 1]! - s;
    if (k === 0) continue;
    const px = ctx.x[n]!;
    const py = ctx.y[n]!;
    const pw = ctx.w[n]!;
    const ph = ctx.h[n]!;
    const offset = right ? px : -(px + pw);
    const blockTop = py - (H[n]! - ph) / 2;
    const sp = stackSpacing(ctx, n, 'vertical');
    const childOffset = offset + pw + L;
    let top = blockTop + (n !== root || depth > 0 ? spaceBefore(sp, 0) : 0);
    for (let i = 0; i < k; i++) {
      const c = childList[s + i]!;
      const sub = subs.get(c);
      if (sub) {
        const bx = right ? childOffset : -(childOffset + sub.width);
        builder.merge(sub, bx, top);
        boxes.set(c, { x: bx, y: top, width: sub.width, height: sub.height });
      } else {
        const cw = width[c]!;
        placeNode(ctx, c, right ? childOffset : -(childOffset + cw), top + (H[c]! - height[c]!) / 2, meta);
      }
      top += H[c]! + G + (i + 1 < k ? spaceBetween(sp, i, i + 1) : 0);
    }

    let brace_: ReturnType<typeof braceSegments> | null = null;
    if (brace && k >= 2) {
      nearEdges.length = 0;
      centres.length = 0;
      for (let i = 0; i < k; i++) {
        const c = childList[s + i]!;
        nearEdges.push(right ? ctx.x[c]! : ctx.x[c]! + ctx.w[c]!);
        centres.push(ctx.y[c]! + ctx.h[c]! / 2);
      }
      const children = { nearEdge: nearEdges, centreY: centres };
      if (braceApplies(children)) brace_ = braceSegments(right ? px + pw : px, py + ph / 2, right ? 1 : -1, L, children);
    }
    for (let i = 0; i < k; i++) {
      const c = childList[s + i]!;
      const sub = subs.get(c);
      let segments;
      if (sub) {
        segments = overrideConnector(rectOf(ctx, n), boxes.get(c)!, rootRectOf(ctx, sub), side, shape, {
          isOverride: true,
          childIsTableCell: ctx.meta[c]?.tableCell === true,
        });
      } else if (brace_) {
        segments = brace_[i]!;
      } else {
        segments = connectorBetween(px, py, pw, ph, ctx.x[c]!, ctx.y[c]!, ctx.w[c]!, ctx.h[c]!, side, shape);
      }
      builder.edges.push(makeEdge(ctx, n, c, segments));
    }
  }
  return builder.finish(root);
}
