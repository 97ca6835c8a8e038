import { decorationBranch, enterChild, type LayoutContext, metaFor, nestChild, placeNode } from './context';
import { SubLayoutBuilder } from './sub-layout';
import { layoutTreeTableRows } from './tree-table-rows';
import type { LayoutDecoration, LayoutSpec, SubLayout } from './types';

interface Column {
  child: number;
  width: number;
  body: number;
  header: number;
  /** Override box of the column itself. */
  sub?: SubLayout;
  /** Stacked tables of the column's children, each with its override flag. */
  tables: { sub: SubLayout; override: boolean }[];
}

const EPSILON = 1e-6;

/**
 * Vertical tree table: the root is a header row across the table, each child a column with
 * its own header and the tables of its children stacked beneath. Built from (0, 0).
 */
export function layoutTreeTableColumns(ctx: LayoutContext, root: number, depth: number, spec: LayoutSpec): SubLayout {
  const { childStart, childList, width, height } = ctx.index;
  const rootWidth = width[root]!;
  const rootRowHeight = Math.max(48, height[root]! + 12);
  const branchRootId = decorationBranch(ctx, root, depth);
  const headerMeta = (cellDepth: number) =>
    metaFor(ctx, 'treetable', spec.direction, 'down', { collapseInside: true, tableCell: true, tableHeader: true, tableDepth: cellDepth });
  const builder = new SubLayoutBuilder(ctx, [root]);
  const first = childStart[root]!;
  const count = childStart[root + 1]! - first;
  if (count === 0) {
    const cellWidth = Math.max(140, rootWidth + 32);
    placeNode(ctx, root, 0, 0, headerMeta(depth), cellWidth, rootRowHeight);
    builder.decorations.push({ kind: 'table-frame', branchRootId, segments: [], rect: { x: 0, y: 0, width: cellWidth, height: rootRowHeight } });
    return builder.finishUnnormalised(root, cellWidth, rootRowHeight);
  }

  const columns: Column[] = [];
  for (let i = 0; i < count; i++) {
    const child = childList[first + i]!;
    const override = enterChild(ctx, root, child, root, depth);
    if (override) {
      const sub = nestChild(ctx, child, override, depth);
      columns.push({ child, width: sub.width + 24, body: sub.height + 24, header: 0, sub, tables: [] });
      continue;
    }
    const tables: Column['tables'] = [];
    let widest = 0;
    let body = 0;
    for (let j = childStart[child]!; j < childStart[child + 1]!; j++) {
      const grandchild = childList[j]!;
      const nested = enterChild(ctx, child, grandchild, root, depth + 1);
      const sub = nested
        ? nestChild(ctx, grandchild, nested, depth + 1)
        : layoutTreeTableRows(ctx, grandchild, depth + 2, { metaSpec: spec, outerFrame: false });
      const tableWidth = nested ? sub.width + 24 : sub.width;
      const tableHeight = nested ? sub.height + 24 : sub.height;
      tables.push({ sub, override: nested !== undefined });
      widest = Math.max(widest, tableWidth);
      body += tableHeight;
    }
    columns.push({ child, width: Math.max(width[child]! + 34, widest), body, header: Math.max(44, height[child]! + 10), tables });
  }

  let sumWidths = 0;
  let body = 0;
  let headerHeight = 44;
  let anyHeader = false;
  for (const col of columns) {
    sumWidths += col.width;
    body = Math.max(body, col.body);
    if (!col.sub) {
      anyHeader = true;
      headerHeight = Math.max(headerHeight, col.header);
    }
  }
  const totalWidth = Math.max(sumWidths, rootWidth + 40);
  const share = (totalWidth - sumWidths) / count;
  const headerRow = anyHeader ? headerHeight : 0;
  const totalHeight = rootRowHeight + headerRow + body;
  const bodyTop = rootRowHeight + headerRow;

  placeNode(ctx, root, 0, 0, headerMeta(depth), totalWidth, rootRowHeight);
  const frames: LayoutDecoration[] = [
    { kind: 'table-frame', branchRootId, segments: [], rect: { x: 0, y: 0, width: totalWidth, height: totalHeight } },
  ];
  let x = 0;
  for (const col of columns) {
    const colWidth = col.width + share;
    if (col.sub) {
      frames.push({ kind: 'table-frame', branchRootId, segments: [], rect: { x, y: bodyTop, width: colWidth, height: body } });
      builder.merge(col.sub, x + (colWidth - col.sub.width) / 2, bodyTop + (body - col.sub.height) / 2);
      x += colWidth;
      continue;
    }
    builder.nodes.push(col.child);
    const cellHeight = col.tables.length === 0 ? totalHeight - rootRowHeight : headerHeight;
    placeNode(ctx, col.child, x, rootRowHeight, headerMeta(depth + 1), colWidth, cellHeight);
    let y = bodyTop;
    col.tables.forEach((table, t) => {
      const sub = table.sub;
      if (table.override) {
        const bandHeight = sub.height + 24;
        frames.push({ kind: 'table-frame', branchRootId, segments: [], rect: { x, y, width: colWidth, height: bandHeight } });
        builder.merge(sub, x + (colWidth - sub.width) / 2, y + 12);
        y += bandHeight;
        return;
      }
      builder.merge(sub, x, y);
      const right = x + sub.width;
      const bottom = y + sub.height;
      const last = t === col.tables.length - 1;
      // Cells on the table's right and bottom edges stretch to the column's.
      for (const node of sub.nodes) {
        if (ctx.meta[node]?.tableCell !== true) continue;
        if (Math.abs(ctx.x[node]! + ctx.w[node]! - right) < EPSILON) ctx.w[node] = x + colWidth - ctx.x[node]!;
        if (last && Math.abs(ctx.y[node]! + ctx.h[node]! - bottom) < EPSILON) ctx.h[node] = totalHeight - ctx.y[node]!;
      }
      y = bottom;
    });
    x += colWidth;
  }
  builder.underlay(frames);
  return builder.finishUnnormalised(root, totalWidth, totalHeight);
}
