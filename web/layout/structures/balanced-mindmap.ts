import { spaceAfter, spaceBefore, spaceBetween } from './boundary-spacing';
import { overrideConnector } from './connectors';
import { enterChild, type LayoutContext, makeEdge, metaFor, nestChild, placeNode, rectOf, stackSpacing } from './context';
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
  const levelGap = Math.max(ctx.gap.x, 40);
  const boxGap = ctx.gap.y;
  const first = childStart[root]!;
  const count = childStart[root + 1]! - first;
  const rightColumn: ColumnBox[] = [];
  const leftColumn: ColumnBox[] = [];
  for (let i = 0; i < count; i++) {
    const child = childList[first + i]!;
    const override = enterChild(ctx, root, child, root, depth);
    const spec: LayoutSpec = override ?? { structure: 'mindmap', direction: i % 2 === 0 ? 'right' : 'left' };
    const sub = nestChild(ctx, child, spec, depth);
    (i % 2 === 0 ? rightColumn : leftColumn).push({ child, position: i, sub, override: override !== undefined });
  }

  const spacing = stackSpacing(ctx, root, 'vertical');
  const nested = depth > 0;
  const gapAfter = (column: ColumnBox[], j: number): number => {
    const box = column[j]!;
    const next = column[j + 1];
    if (!next) return boxGap;
    return boxGap + (box.override || next.override ? 32 : 0) + spaceBetween(spacing, box.position, next.position);
  };
  const columnHeight = (column: ColumnBox[]): number => {
    if (column.length === 0) return 0;
    let total = nested ? spaceBefore(spacing, column[0]!.position) + spaceAfter(spacing, column[column.length - 1]!.position) : 0;
    for (let j = 0; j < column.length; j++) {
      total += column[j]!.sub.height;
      if (j + 1 < column.length) total += gapAfter(column, j);
    }
    return total;
  };
  const rightHeight = columnHeight(rightColumn);
  const leftHeight = columnHeight(leftColumn);
  const rootWidth = width[root]!;
  const rootHeight = height[root]!;
  const totalHeight = Math.max(rootHeight, rightHeight, leftHeight);

  const builder = new SubLayoutBuilder(ctx, [root]);
  placeNode(ctx, root, 0, (totalHeight - rootHeight) / 2, metaFor(ctx, 'mindmap', 'both', 'right'));
  const rootRect = rectOf(ctx, root);
  const placeColumn = (column: ColumnBox[], total: number, side: 'right' | 'left'): void => {
    if (column.length === 0) return;
    let top = (totalHeight - total) / 2 + (nested ? spaceBefore(spacing, column[0]!.position) : 0);
    for (let j = 0; j < column.length; j++) {
      const { child, sub, override } = column[j]!;
      const x = side === 'right' ? rootWidth + levelGap : -levelGap - sub.width;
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
