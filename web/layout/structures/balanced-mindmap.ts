import { spaceAfter, spaceBefore, spaceBetween } from './boundary-spacing';
import { overrideConnector } from './connectors';
import { branchFor, type LayoutContext, makeEdge, metaFor, overrideOf, placeNode, rectOf, stackSpacing } from './context';
import { SubLayoutBuilder } from './sub-layout';
import type { LayoutSpec, SubLayout } from './types';

interface ColumnBox {
  child: number;
  position: number;
  sub: SubLayout;
  override: boolean;
}

/**
 * Two-sided mind map: children alternate right and left by sibling position alone, each
 * laid out as a whole box, and both columns are centred on the root.
 */
export function layoutBalancedMindmap(ctx: LayoutContext, root: number, depth: number): SubLayout {
  const { childStart, childList, width, height } = ctx.index;
  const L = Math.max(ctx.gap.x, 40);
  const G = ctx.gap.y;
  const s0 = childStart[root]!;
  const k = childStart[root + 1]! - s0;
  const rightColumn: ColumnBox[] = [];
  const leftColumn: ColumnBox[] = [];
  for (let i = 0; i < k; i++) {
    const c = childList[s0 + i]!;
    ctx.branch[c] = branchFor(ctx, root, c, root, depth);
    const override = overrideOf(ctx, c, depth);
    const spec: LayoutSpec = override ?? { structure: 'mindmap', direction: i % 2 === 0 ? 'right' : 'left' };
    const sub = ctx.nest(ctx, c, spec, depth + 1, ctx.branch[c]!);
    (i % 2 === 0 ? rightColumn : leftColumn).push({ child: c, position: i, sub, override: override !== undefined });
  }

  const sp = stackSpacing(ctx, root, 'vertical');
  const nested = depth > 0;
  const gapAfter = (column: ColumnBox[], j: number): number => {
    const a = column[j]!;
    const b = column[j + 1];
    if (!b) return G;
    return G + (a.override || b.override ? 32 : 0) + spaceBetween(sp, a.position, b.position);
  };
  const columnHeight = (column: ColumnBox[]): number => {
    if (column.length === 0) return 0;
    let total = nested ? spaceBefore(sp, column[0]!.position) + spaceAfter(sp, column[column.length - 1]!.position) : 0;
    for (let j = 0; j < column.length; j++) {
      total += column[j]!.sub.height;
      if (j + 1 < column.length) total += gapAfter(column, j);
    }
    return total;
  };
  const rightHeight = columnHeight(rightColumn);
  const leftHeight = columnHeight(leftColumn);
  const rw = width[root]!;
  const rh = height[root]!;
  const S = Math.max(rh, rightHeight, leftHeight);

  const builder = new SubLayoutBuilder(ctx, [root]);
  placeNode(ctx, root, 0, (S - rh) / 2, metaFor(ctx, 'mindmap', 'both', 'right'));
  const rootRect = rectOf(ctx, root);
  const placeColumn = (column: ColumnBox[], total: number, side: 'right' | 'left'): void => {
    if (column.length === 0) return;
    let top = (S - total) / 2 + (nested ? spaceBefore(sp, column[0]!.position) : 0);
    for (let j = 0; j < column.length; j++) {
      const { child, sub, override } = column[j]!;
      const x = side === 'right' ? rw + L : -L - sub.width;
      const childRect = builder.merge(sub, x, top);
      const box = { x, y: top, width: sub.width, height: sub.height };
      const segments = overrideConnector(rootRect, box, childRect, side, ctx.lineShape, {
        isOverride: override,
        childIsTableCell: ctx.meta[child]?.tableCell === true,
      });
      builder.edges.push(makeEdge(ctx, root, child, segments));
      top += sub.height + gapAfter(column, j);
    }
  };
  placeColumn(rightColumn, rightHeight, 'right');
  placeColumn(leftColumn, leftHeight, 'left');
  return builder.finish(root);
}
