import { branchFor, decorationBranch, type LayoutContext, metaFor, overrideOf, placeNode } from './context';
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
  const rw = width[root]!;
  const H = Math.max(48, height[root]! + 12);
  const branchRootId = decorationBranch(ctx, root, depth);
  const headerMeta = (d: number) =>
    metaFor(ctx, 'treetable', spec.direction, 'down', { collapseInside: true, tableCell: true, tableHeader: true, tableDepth: d });
  const builder = new SubLayoutBuilder(ctx, [root]);
  const s0 = childStart[root]!;
  const k = childStart[root + 1]! - s0;
  if (k === 0) {
    const cellWidth = Math.max(140, rw + 32);
    placeNode(ctx, root, 0, 0, headerMeta(depth), cellWidth, H);
    builder.decorations.push({ kind: 'table-frame', branchRootId, segments: [], rect: { x: 0, y: 0, width: cellWidth, height: H } });
    return builder.finishUnnormalised(root, cellWidth, H);
  }

  const columns: Column[] = [];
  for (let i = 0; i < k; i++) {
    const c = childList[s0 + i]!;
    ctx.branch[c] = branchFor(ctx, root, c, root, depth);
    const override = overrideOf(ctx, c, depth);
    if (override) {
      const sub = ctx.nest(ctx, c, override, depth + 1, ctx.branch[c]!);
      columns.push({ child: c, width: sub.width + 24, body: sub.height + 24, header: 0, sub, tables: [] });
      continue;
    }
    const tables: Column['tables'] = [];
    let widest = 0;
    let body = 0;
    for (let j = childStart[c]!; j < childStart[c + 1]!; j++) {
      const g = childList[j]!;
      ctx.branch[g] = ctx.branch[c]!;
      const nested = overrideOf(ctx, g, depth + 1);
      const sub = nested
        ? ctx.nest(ctx, g, nested, depth + 2, ctx.branch[g]!)
        : layoutTreeTableRows(ctx, g, depth + 2, { metaSpec: spec, outerFrame: false });
      const tableWidth = nested ? sub.width + 24 : sub.width;
      const tableHeight = nested ? sub.height + 24 : sub.height;
      tables.push({ sub, override: nested !== undefined });
      widest = Math.max(widest, tableWidth);
      body += tableHeight;
    }
    columns.push({ child: c, width: Math.max(width[c]! + 34, widest), body, header: Math.max(44, height[c]! + 10), tables });
  }

  let sumWidths = 0;
  let body = 0;
  let Hc = 44;
  let anyHeader = false;
  for (const col of columns) {
    sumWidths += col.width;
    body = Math.max(body, col.body);
    if (!col.sub) {
      anyHeader = true;
      Hc = Math.max(Hc, col.header);
    }
  }
  const totalWidth = Math.max(sumWidths, rw + 40);
  const share = (totalWidth - sumWidths) / k;
  const headerRow = anyHeader ? Hc : 0;
  const totalHeight = H + headerRow + body;
  const bodyTop = H + headerRow;

  placeNode(ctx, root, 0, 0, headerMeta(depth), totalWidth, H);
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
    const cellHeight = col.tables.length === 0 ? totalHeight - H : Hc;
    placeNode(ctx, col.child, x, H, headerMeta(depth + 1), colWidth, cellHeight);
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
      for (const n of sub.nodes) {
        if (ctx.meta[n]?.tableCell !== true) continue;
        if (Math.abs(ctx.x[n]! + ctx.w[n]! - right) < EPSILON) ctx.w[n] = x + colWidth - ctx.x[n]!;
        if (last && Math.abs(ctx.y[n]! + ctx.h[n]! - bottom) < EPSILON) ctx.h[n] = totalHeight - ctx.y[n]!;
      }
      y = bottom;
    });
    x += colWidth;
  }
  const nestedDecorations = builder.decorations.slice();
  builder.decorations.length = 0;
  for (const f of frames) builder.decorations.push(f);
  for (const d of nestedDecorations) builder.decorations.push(d);
  return builder.finishUnnormalised(root, totalWidth, totalHeight);
}
