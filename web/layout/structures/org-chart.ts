import { spaceAfter, spaceBefore, spaceBetween } from './boundary-spacing';
import { straightSegment } from './geometry';
import { type LayoutContext, makeEdge, metaFor, placedPreorder, placeNode, stackSpacing } from './context';
import { SubLayoutBuilder } from './sub-layout';
import type { LayoutSpec, SubLayout } from './types';

/** Org chart: levels stacked vertically, each parent centred over its row of children, joined by buses. */
export function layoutOrgChart(ctx: LayoutContext, root: number, depth: number, spec: LayoutSpec, up: boolean): SubLayout {
  const { childStart, childList, width, height } = ctx.index;
  const L = Math.max(ctx.gap.x, 40);
  const G = ctx.gap.y;
  const W = ctx.scratch;
  const { order, subs } = placedPreorder(ctx, root, depth, 'width', W);

  // Row width of each parent's children (outer frame spaces included) and subtree widths.
  const rowWidth = ctx.scratch2;
  for (let o = order.length - 1; o >= 0; o--) {
    const n = order[o]!;
    const s = childStart[n]!;
    const k = childStart[n + 1]! - s;
    if (k === 0) {
      W[n] = width[n]!;
      continue;
    }
    const sp = stackSpacing(ctx, n, 'horizontal');
    let sum = G * (k - 1);
    if (n !== root || depth > 0) sum += spaceBefore(sp, 0) + spaceAfter(sp, k - 1);
    for (let i = 0; i < k; i++) {
      sum += W[childList[s + i]!]!;
      if (i + 1 < k) sum += spaceBetween(sp, i, i + 1);
    }
    rowWidth[n] = sum;
    W[n] = Math.max(width[n]!, sum);
  }

  const meta = metaFor(ctx, spec.structure, spec.direction, up ? 'up' : 'down');
  const placedHere = order.length;
  const builder = new SubLayoutBuilder(ctx, order);
  placeNode(ctx, root, (W[root]! - width[root]!) / 2, up ? -height[root]! : 0, meta);
  const busOffset = Math.round(0.48 * L);
  const straightOnly = ctx.lineShape === 'straight';

  for (let o = 0; o < placedHere; o++) {
    const n = order[o]!;
    const s = childStart[n]!;
    const k = childStart[n + 1]! - s;
    if (k === 0) continue;
    const px = ctx.x[n]!;
    const py = ctx.y[n]!;
    const pw = ctx.w[n]!;
    const ph = ctx.h[n]!;
    const left = px - (W[n]! - pw) / 2;
    const sp = stackSpacing(ctx, n, 'horizontal');
    const outer = n !== root || depth > 0;
    let childLeft = left + (W[n]! - rowWidth[n]!) / 2 + (outer ? spaceBefore(sp, 0) : 0);
    const anchor = up ? py - L : py + ph + L;
    for (let i = 0; i < k; i++) {
      const c = childList[s + i]!;
      const sub = subs.get(c);
      if (sub) builder.merge(sub, childLeft, up ? anchor - sub.height : anchor);
      else placeNode(ctx, c, childLeft + (W[c]! - width[c]!) / 2, up ? anchor - height[c]! : anchor, meta);
      childLeft += W[c]! + G + (i + 1 < k ? spaceBetween(sp, i, i + 1) : 0);
    }

    const pcx = px + pw / 2;
    const startY = up ? py : py + ph;
    const bus = up ? py - busOffset : py + ph + busOffset;
    for (let i = 0; i < k; i++) {
      const c = childList[s + i]!;
      const ccx = ctx.x[c]! + ctx.w[c]! / 2;
      const endY = up ? ctx.y[c]! + ctx.h[c]! : ctx.y[c]!;
      const segments =
        straightOnly || Math.abs(ccx - pcx) <= 0.5
          ? [straightSegment(pcx, startY, ccx, endY)]
          : [straightSegment(pcx, startY, pcx, bus), straightSegment(pcx, bus, ccx, bus), straightSegment(ccx, bus, ccx, endY)];
      builder.edges.push(makeEdge(ctx, n, c, segments));
    }
  }
  return builder.finish(root);
}
