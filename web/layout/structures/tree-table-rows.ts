import { decorationBranch, enterChild, type LayoutContext, metaFor, nestChild, placeNode } from './context';
import { SubLayoutBuilder } from './sub-layout';
import type { LayoutDecoration, LayoutSpec, NodeLayoutMeta, SubLayout } from './types';

/** How a horizontal tree table is drawn. */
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
  const rowHeight = ctx.scratch;
  const level = ctx.scratch2;
  const subs = new Map<number, SubLayout>();
  const columnWidth: number[] = [];
  const widen = (column: number, value: number): void => {
    while (columnWidth.length <= column) columnWidth.push(-1);
    if (value > columnWidth[column]!) columnWidth[column] = value;
  };

  // Breadth first; override children become boxes and are not entered.
  const order: number[] = [root];
  level[root] = 0;
  for (let q = 0; q < order.length; q++) {
    const node = order[q]!;
    const nodeLevel = level[node]!;
    const first = childStart[node]!;
    const count = childStart[node + 1]! - first;
    widen(nodeLevel, width[node]! + (count > 0 ? 34 : 16));
    for (let i = 0; i < count; i++) {
      const child = childList[first + i]!;
      const override = enterChild(ctx, node, child, root, depth);
      // A nested box is laid out first: its own run may use the scratch arrays at its root.
      const sub = override && nestChild(ctx, child, override, depth);
      level[child] = nodeLevel + 1;
      if (sub) {
        subs.set(child, sub);
        widen(nodeLevel + 1, sub.width + 24);
        rowHeight[child] = Math.max(44, sub.height + 20);
      } else {
        order.push(child);
      }
    }
  }
  const columnStart: number[] = [];
  let tableWidth = 0;
  for (let column = 0; column < columnWidth.length; column++) {
    if (columnWidth[column]! < 0) columnWidth[column] = 120;
    columnStart.push(tableWidth);
    tableWidth += columnWidth[column]!;
  }

  // Row heights, children before parents; then a parent taller than its children gives the
  // difference to its last child.
  for (let q = order.length - 1; q >= 0; q--) {
    const node = order[q]!;
    let own = Math.max(44, height[node]! + 8);
    const first = childStart[node]!;
    const end = childStart[node + 1]!;
    if (end > first) {
      let sum = 0;
      for (let i = first; i < end; i++) sum += rowHeight[childList[i]!]!;
      own = Math.max(own, sum);
    }
    rowHeight[node] = own;
  }
  for (const node of order) {
    const first = childStart[node]!;
    const end = childStart[node + 1]!;
    if (end === first) continue;
    let sum = 0;
    for (let i = first; i < end; i++) sum += rowHeight[childList[i]!]!;
    if (rowHeight[node]! > sum) rowHeight[childList[end - 1]!]! += rowHeight[node]! - sum;
  }

  const tableHeight = rowHeight[root]!;
  const branchRootId = decorationBranch(ctx, root, depth);
  const placedHere = order.length;
  const builder = new SubLayoutBuilder(ctx, order);
  const frames: LayoutDecoration[] = [];
  if (options.outerFrame) {
    frames.push({ kind: 'table-frame', branchRootId, segments: [], rect: { x: 0, y: 0, width: tableWidth, height: tableHeight } });
  }
  const { structure, direction } = options.metaSpec;
  const metaByLevel: NodeLayoutMeta[] = [];
  const cellMeta = (cellLevel: number): NodeLayoutMeta => {
    const cellDepth = depth + cellLevel;
    return (metaByLevel[cellLevel] ??= metaFor(ctx, structure, direction, 'right', {
      collapseInside: true,
      tableCell: true,
      tableHeader: cellDepth <= 1,
      tableDepth: cellDepth,
    }));
  };
  const placeCell = (node: number, y: number): void => {
    const cellLevel = level[node]!;
    const x = columnStart[cellLevel]!;
    const leaf = childStart[node + 1]! === childStart[node]!;
    placeNode(ctx, node, x, y, cellMeta(cellLevel), leaf ? tableWidth - x : columnWidth[cellLevel]!, rowHeight[node]!);
  };
  placeCell(root, 0);
  for (let q = 0; q < placedHere; q++) {
    const node = order[q]!;
    let y = ctx.y[node]!;
    for (let i = childStart[node]!; i < childStart[node + 1]!; i++) {
      const child = childList[i]!;
      const sub = subs.get(child);
      if (sub) {
        const x = columnStart[level[child]!]!;
        frames.push({ kind: 'table-frame', branchRootId, segments: [], rect: { x, y, width: tableWidth - x, height: rowHeight[child]! } });
        builder.merge(sub, x + 12, y + (rowHeight[child]! - sub.height) / 2);
      } else {
        placeCell(child, y);
      }
      y += rowHeight[child]!;
    }
  }
  // A table's own frames are drawn under the boxes nested in it.
  builder.underlay(frames);
  return builder.finishUnnormalised(root, tableWidth, tableHeight);
}
