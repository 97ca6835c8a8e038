import type { TreeIndex } from './tree-index';
import type { LayoutGap, BasicDirection } from './types';

/** Topic boxes of the basic layout, by node index. */
export interface LegacyPlacement {
  x: Float64Array;
  y: Float64Array;
  w: Float64Array;
  h: Float64Array;
  /** Placed nodes in preorder. */
  order: number[];
}

/**
 * The basic layout of sheets without a map structure: a tidy tree to the right or left,
 * downwards (the right-hand layout turned by a quarter), or to both sides of the root.
 */
export function layoutLegacyTree(index: TreeIndex, direction: BasicDirection, gap: LayoutGap): LegacyPlacement {
  const { count, childStart, childList, root } = index;
  const down = direction === 'down';
  const width = down ? index.height : index.width;
  const height = down ? index.width : index.height;
  const levelGap = Math.max(gap.x, 40);
  const siblingGap = gap.y;
  const x = new Float64Array(count);
  const y = new Float64Array(count);
  const blockHeight = new Float64Array(count);

  const order: number[] = [root];
  {
    const stack: number[] = [];
    for (let i = childStart[root + 1]! - 1; i >= childStart[root]!; i--) stack.push(childList[i]!);
    while (stack.length > 0) {
      const node = stack.pop()!;
      order.push(node);
      for (let i = childStart[node + 1]! - 1; i >= childStart[node]!; i--) stack.push(childList[i]!);
    }
  }
  for (let o = order.length - 1; o >= 1; o--) {
    const node = order[o]!;
    const first = childStart[node]!;
    const childCount = childStart[node + 1]! - first;
    let sum = siblingGap * (childCount - 1);
    for (let i = 0; i < childCount; i++) sum += blockHeight[childList[first + i]!]!;
    blockHeight[node] = childCount === 0 ? height[node]! : Math.max(height[node]!, sum);
  }

  // Root children per side: every child for one-sided layouts, even/odd positions for `both`.
  const rootChildren: number[] = [];
  for (let i = childStart[root]!; i < childStart[root + 1]!; i++) rootChildren.push(childList[i]!);
  const sides: { children: number[]; left: boolean }[] =
    direction === 'both'
      ? [
          { children: rootChildren.filter((_, i) => i % 2 === 0), left: false },
          { children: rootChildren.filter((_, i) => i % 2 === 1), left: true },
        ]
      : [{ children: rootChildren, left: direction === 'left' }];
  const sideHeight = (children: number[]): number => {
    if (children.length === 0) return height[root]!;
    let sum = siblingGap * (children.length - 1);
    for (const child of children) sum += blockHeight[child]!;
    return Math.max(height[root]!, sum);
  };
  const heights = sides.map((side) => sideHeight(side.children));
  const tallest = Math.max(...heights);
  const rootWidth = width[root]!;
  x[root] = direction === 'left' ? -rootWidth : 0;
  y[root] = (tallest - height[root]!) / 2;

  const stack: number[] = [];
  const offsets = new Float64Array(count);
  const tops = new Float64Array(count);
  sides.forEach((side, sideIndex) => {
    const shift = direction === 'both' && side.left ? rootWidth : 0;
    const place = (node: number, offset: number, top: number): void => {
      x[node] = (side.left ? -(offset + width[node]!) : offset) + shift;
      y[node] = top + (blockHeight[node]! - height[node]!) / 2;
      offsets[node] = offset;
      tops[node] = top;
    };
    const sideTop = (tallest - heights[sideIndex]!) / 2;
    let top = sideTop;
    for (const child of side.children) {
      place(child, rootWidth + levelGap, top);
      top += blockHeight[child]! + siblingGap;
    }
    for (let i = side.children.length - 1; i >= 0; i--) stack.push(side.children[i]!);
    while (stack.length > 0) {
      const node = stack.pop()!;
      const childOffset = offsets[node]! + width[node]! + levelGap;
      let childTop = tops[node]!;
      const first = childStart[node]!;
      const end = childStart[node + 1]!;
      for (let i = first; i < end; i++) {
        const child = childList[i]!;
        place(child, childOffset, childTop);
        childTop += blockHeight[child]! + siblingGap;
      }
      for (let i = end - 1; i >= first; i--) stack.push(childList[i]!);
    }
  });

  const placedWidth = new Float64Array(count);
  const placedHeight = new Float64Array(count);
  for (const node of order) {
    placedWidth[node] = width[node]!;
    placedHeight[node] = height[node]!;
  }
  return down
    ? { x: y, y: x, w: placedHeight, h: placedWidth, order }
    : { x, y, w: placedWidth, h: placedHeight, order };
}
