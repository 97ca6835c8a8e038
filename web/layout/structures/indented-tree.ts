import { spaceAfter, spaceBefore, spaceBetween } from './boundary-spacing';
import { polyline } from './geometry';
import { type LayoutContext, makeEdge, metaFor, placedPreorder, placeNode, stackSpacing } from './context';
import { SubLayoutBuilder } from './sub-layout';
import type { CubicSegment, LayoutSpec, Rect, SubLayout } from './types';

const INDENT = 36;
const STEM_INSET = 16;

/** Tree chart to one side: each topic on its own row, children indented under an orthogonal stem. */
export function layoutIndentedTree(
  ctx: LayoutContext,
  root: number,
  depth: number,
  spec: LayoutSpec,
  side: 'right' | 'left',
): SubLayout {
  const right = side === 'right';
  const { childStart, childList, width, height } = ctx.index;
  const V = Math.max(ctx.gap.y, 14);
  const B = ctx.scratch;
  const { order, subs } = placedPreorder(ctx, root, depth, 'height', B);

  // Block heights. The start space is kept even at the top-level root so that a frame round
  // its first children clears the root; the end space is dropped there.
  for (let o = order.length - 1; o >= 0; o--) {
    const n = order[o]!;
    const s = childStart[n]!;
    const k = childStart[n + 1]! - s;
    let total = height[n]!;
    if (k > 0) {
      const sp = stackSpacing(ctx, n, 'vertical');
      total += spaceBefore(sp, 0);
      if (n !== root || depth > 0) total += spaceAfter(sp, k - 1);
      for (let i = 0; i < k; i++) {
        total += V + B[childList[s + i]!]!;
        if (i + 1 < k) total += spaceBetween(sp, i, i + 1);
      }
    }
    B[n] = total;
  }

  const meta = metaFor(ctx, spec.structure, spec.direction, side);
  const placedHere = order.length;
  const builder = new SubLayoutBuilder(ctx, order);
  placeNode(ctx, root, right ? 0 : -width[root]!, 0, meta);
  const boxes = new Map<number, Rect>();

  for (let o = 0; o < placedHere; o++) {
    const n = order[o]!;
    const s = childStart[n]!;
    const k = childStart[n + 1]! - s;
    if (k === 0) continue;
    const px = ctx.x[n]!;
    const pw = ctx.w[n]!;
    const edge = right ? px : px + pw;
    const childEdge = right ? edge + INDENT : edge - INDENT;
    const sp = stackSpacing(ctx, n, 'vertical');
    const parentBottom = ctx.y[n]! + ctx.h[n]!;
    let top = parentBottom + V + spaceBefore(sp, 0);
    for (let i = 0; i < k; i++) {
      const c = childList[s + i]!;
      const sub = subs.get(c);
      if (sub) {
        const bx = right ? childEdge : childEdge - sub.width;
        builder.merge(sub, bx, top);
        boxes.set(c, { x: bx, y: top, width: sub.width, height: sub.height });
      } else {
        placeNode(ctx, c, right ? childEdge : childEdge - width[c]!, top, meta);
      }
      top += B[c]! + V + (i + 1 < k ? spaceBetween(sp, i, i + 1) : 0);
    }

    const stem = right ? px + STEM_INSET : px + pw - STEM_INSET;
    for (let i = 0; i < k; i++) {
      const c = childList[s + i]!;
      const cx = ctx.x[c]!;
      const cy = ctx.y[c]! + ctx.h[c]! / 2;
      const box = boxes.get(c);
      let segments: CubicSegment[];
      if (right && box && cx > box.x + 8) {
        // The nested root is not at the box's near edge: come down onto it from above the box.
        const ax = cx + ctx.w[c]! / 2;
        segments = polyline([stem, parentBottom, stem, box.y - 10, ax, box.y - 10, ax, ctx.y[c]!]);
      } else {
        segments = polyline([stem, parentBottom, stem, cy, right ? cx : cx + ctx.w[c]!, cy]);
      }
      builder.edges.push(makeEdge(ctx, n, c, segments));
    }
  }
  return builder.finish(root);
}
