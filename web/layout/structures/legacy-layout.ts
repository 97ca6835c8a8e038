import type { TreeIndex } from './tree-index';
import type { LayoutGap, BasicDirection } from './types';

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
  const gx = Math.max(gap.x, 40);
  const gy = gap.y;
  const x = new Float64Array(count);
  const y = new Float64Array(count);
  const H = new Float64Array(count);

  const order: number[] = [root];
  {
    const stack: number[] = [];
    for (let k = childStart[root + 1]! - 1; k >= childStart[root]!; k--) stack.push(childList[k]!);
    while (stack.length > 0) {
      const n = stack.pop()!;
      order.push(n);
      for (let k = childStart[n + 1]! - 1; k >= childStart[n]!; k--) stack.push(childList[k]!);
    }
  }
  for (let o = order.length - 1; o >= 1; o--) {
    const n = order[o]!;
    const s = childStart[n]!;
    const k = childStart[n + 1]! - s;
    let sum = gy * (k - 1);
    for (let i = 0; i < k; i++) sum += H[childList[s + i]!]!;
    H[n] = k === 0 ? height[n]! : Math.max(height[n]!, sum);
  }

  // Root children per side: every child for one-sided layouts, even/odd positions for `both`.
  const rootChildren: number[] = [];
  for (let k = childStart[root]!; k < childStart[root + 1]!; k++) rootChildren.push(childList[k]!);
  const sides: { children: number[]; left: boolean }[] =
    direction === 'both'
      ? [
          { children: rootChildren.filter((_, i) => i % 2 === 0), left: false },
          { children: rootChildren.filter((_, i) => i % 2 === 1), left: true },
        ]
      : [{ children: rootChildren, left: direction === 'left' }];
  const sideHeight = (children: number[]): number => {
    if (children.length === 0) return height[root]!;
    let sum = gy * (children.length - 1);
    for (const c of children) sum += H[c]!;
    return Math.max(height[root]!, sum);
  };
  const heights = sides.map((s) => sideHeight(s.children));
  const tallest = Math.max(...heights);
  const rw = width[root]!;
  x[root] = direction === 'left' ? -rw : 0;
  y[root] = (tallest - height[root]!) / 2;

  const stack: number[] = [];
  const offsets = new Float64Array(count);
  const tops = new Float64Array(count);
  sides.forEach((side, si) => {
    const shift = direction === 'both' && side.left ? rw : 0;
    const place = (n: number, offset: number, top: number): void => {
      x[n] = (side.left ? -(offset + width[n]!) : offset) + shift;
      y[n] = top + (H[n]! - height[n]!) / 2;
      offsets[n] = offset;
      tops[n] = top;
    };
    const sideTop = (tallest - heights[si]!) / 2;
    let top = sideTop;
    for (const c of side.children) {
      place(c, rw + gx, top);
      top += H[c]! + gy;
    }
    for (let i = side.children.length - 1; i >= 0; i--) stack.push(side.children[i]!);
    while (stack.length > 0) {
      const n = stack.pop()!;
      const childOffset = offsets[n]! + width[n]! + gx;
      let childTop = tops[n]!;
      const s = childStart[n]!;
      const e = childStart[n + 1]!;
      for (let k = s; k < e; k++) {
        const c = childList[k]!;
        place(c, childOffset, childTop);
        childTop += H[c]! + gy;
      }
      for (let k = e - 1; k >= s; k--) stack.push(childList[k]!);
    }
  });

  const w = new Float64Array(count);
  const h = new Float64Array(count);
  for (const n of order) {
    w[n] = width[n]!;
    h[n] = height[n]!;
  }
  return down ? { x: y, y: x, w: h, h: w, order } : { x, y, w, h, order };
}
