import { branchFor, decorationBranch, type LayoutContext, metaFor, overrideOf, placeNode } from './context';
import { SubLayoutBuilder } from './sub-layout';
import type { LayoutDecoration, LayoutSpec, NodeLayoutMeta, SubLayout } from './types';

export interface TreeTableRowsOptions {
  /** Structure and direction recorded in the cells' meta. */
  metaSpec: LayoutSpec;
  /** False when the table is embedded in a larger table that draws the outer frame itself. */
  outerFrame: boolean;
}

/**
 * Horizontal tree table: one column per depth level, each topic a cell as tall as the rows
 * of its children; leaves stretch to the table's right edge. Built from (0, 0), not normalised.
 */
export function layoutTreeTableRows(ctx: LayoutContext, root: number, depth: number, options: TreeTableRowsOptions): SubLayout {
  const { childStart, childList, width, height } = ctx.index;
  const R = ctx.scratch;
  const level = ctx.scratch2;
  const subs = new Map<number, SubLayout>();
  const columnWidth: number[] = [];
  const widen = (d: number, value: number): void => {
    while (columnWidth.length <= d) columnWidth.push(-1);
    if (value > columnWidth[d]!) columnWidth[d] = value;
  };

  // Breadth first; override children become boxes and are not entered.
  const order: number[] = [root];
  level[root] = 0;
  for (let q = 0; q < order.length; q++) {
    const n = order[q]!;
    const d = level[n]!;
    const s = childStart[n]!;
    const k = childStart[n + 1]! - s;
    widen(d, width[n]! + (k > 0 ? 34 : 16));
    for (let i = 0; i < k; i++) {
      const c = childList[s + i]!;
      ctx.branch[c] = branchFor(ctx, n, c, root, depth);
      const override = overrideOf(ctx, c, depth);
      if (override) {
        const sub = ctx.nest(ctx, c, override, depth + 1, ctx.branch[c]!);
        level[c] = d + 1;
        subs.set(c, sub);
        widen(d + 1, sub.width + 24);
        R[c] = Math.max(44, sub.height + 20);
      } else {
        level[c] = d + 1;
        order.push(c);
      }
    }
  }
  const columnStart: number[] = [];
  let W = 0;
  for (let d = 0; d < columnWidth.length; d++) {
    if (columnWidth[d]! < 0) columnWidth[d] = 120;
    columnStart.push(W);
    W += columnWidth[d]!;
  }

  // Row heights, children before parents; then a parent taller than its children gives the
  // difference to its last child.
  for (let q = order.length - 1; q >= 0; q--) {
    const n = order[q]!;
    let own = Math.max(44, height[n]! + 8);
    const s = childStart[n]!;
    const e = childStart[n + 1]!;
    if (e > s) {
      let sum = 0;
      for (let i = s; i < e; i++) sum += R[childList[i]!]!;
      own = Math.max(own, sum);
    }
    R[n] = own;
  }
  for (const n of order) {
    const s = childStart[n]!;
    const e = childStart[n + 1]!;
    if (e === s) continue;
    let sum = 0;
    for (let i = s; i < e; i++) sum += R[childList[i]!]!;
    if (R[n]! > sum) R[childList[e - 1]!]! += R[n]! - sum;
  }

  const tableHeight = R[root]!;
  const branchRootId = decorationBranch(ctx, root, depth);
  const placedHere = order.length;
  const builder = new SubLayoutBuilder(ctx, order);
  const frames: LayoutDecoration[] = [];
  if (options.outerFrame) frames.push({ kind: 'table-frame', branchRootId, segments: [], rect: { x: 0, y: 0, width: W, height: tableHeight } });
  const { structure, direction } = options.metaSpec;
  const metaByLevel: NodeLayoutMeta[] = [];
  const cellMeta = (d: number): NodeLayoutMeta => {
    const cellDepth = depth + d;
    return (metaByLevel[d] ??= metaFor(ctx, structure, direction, 'right', {
      collapseInside: true,
      tableCell: true,
      tableHeader: cellDepth <= 1,
      tableDepth: cellDepth,
    }));
  };
  const placeCell = (n: number, y: number): void => {
    const d = level[n]!;
    const x = columnStart[d]!;
    const leaf = childStart[n + 1]! === childStart[n]!;
    placeNode(ctx, n, x, y, cellMeta(d), leaf ? W - x : columnWidth[d]!, R[n]!);
  };
  placeCell(root, 0);
  for (let q = 0; q < placedHere; q++) {
    const n = order[q]!;
    let y = ctx.y[n]!;
    for (let i = childStart[n]!; i < childStart[n + 1]!; i++) {
      const c = childList[i]!;
      const sub = subs.get(c);
      if (sub) {
        const x = columnStart[level[c]!]!;
        frames.push({ kind: 'table-frame', branchRootId, segments: [], rect: { x, y, width: W - x, height: R[c]! } });
        builder.merge(sub, x + 12, y + (R[c]! - sub.height) / 2);
      } else {
        placeCell(c, y);
      }
      y += R[c]!;
    }
  }
  // Frames come first so that a table's own frame is drawn under the boxes nested in it.
  const nestedDecorations = builder.decorations.slice();
  builder.decorations.length = 0;
  for (const f of frames) builder.decorations.push(f);
  for (const d of nestedDecorations) builder.decorations.push(d);
  return builder.finishUnnormalised(root, W, tableHeight);
}
