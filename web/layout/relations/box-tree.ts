// A bounding-volume tree over axis-aligned boxes: leaves of at most 8 boxes, each inner node
// split at the median centre along the axis where the centres spread the most.

/** Most boxes a leaf of the tree holds. */
const BOX_TREE_LEAF_SIZE = 8;

/** A bounding-volume tree over boxes, for finding the boxes a curve or a frame meets. */
export class BoxTree {
  /** Extents of each node (the union of its boxes). */
  readonly minX: Float64Array;
  readonly minY: Float64Array;
  readonly maxX: Float64Array;
  readonly maxY: Float64Array;
  /** Child node indices; -1 for a leaf. */
  readonly left: Int32Array;
  readonly right: Int32Array;
  /** A leaf's boxes are `order[start .. start + count)`. */
  readonly start: Int32Array;
  readonly count: Int32Array;
  readonly order: Int32Array;
  readonly nodeCount: number;
  /** Nodes on the longest path from the root to a leaf. */
  readonly depth: number;

  constructor(bx: ArrayLike<number>, by: ArrayLike<number>, bw: ArrayLike<number>, bh: ArrayLike<number>) {
    const n = bx.length;
    const capacity = Math.max(1, 2 * Math.ceil(n / 4) + 1);
    this.minX = new Float64Array(capacity);
    this.minY = new Float64Array(capacity);
    this.maxX = new Float64Array(capacity);
    this.maxY = new Float64Array(capacity);
    this.left = new Int32Array(capacity).fill(-1);
    this.right = new Int32Array(capacity).fill(-1);
    this.start = new Int32Array(capacity);
    this.count = new Int32Array(capacity);
    const order = new Int32Array(n);
    for (let i = 0; i < n; i++) order[i] = i;
    this.order = order;

    const cx = new Float64Array(n);
    const cy = new Float64Array(n);
    for (let i = 0; i < n; i++) {
      cx[i] = bx[i]! + bw[i]! / 2;
      cy[i] = by[i]! + bh[i]! / 2;
    }

    let nodes = 1;
    let depth = 0;
    const stack: number[] = [0, 0, n, 1];
    while (stack.length > 0) {
      const level = stack.pop()!;
      const end = stack.pop()!;
      const from = stack.pop()!;
      const node = stack.pop()!;
      depth = Math.max(depth, level);
      let x0 = Infinity;
      let y0 = Infinity;
      let x1 = -Infinity;
      let y1 = -Infinity;
      let cx0 = Infinity;
      let cy0 = Infinity;
      let cx1 = -Infinity;
      let cy1 = -Infinity;
      for (let k = from; k < end; k++) {
        const i = order[k]!;
        x0 = Math.min(x0, bx[i]!);
        y0 = Math.min(y0, by[i]!);
        x1 = Math.max(x1, bx[i]! + bw[i]!);
        y1 = Math.max(y1, by[i]! + bh[i]!);
        cx0 = Math.min(cx0, cx[i]!);
        cx1 = Math.max(cx1, cx[i]!);
        cy0 = Math.min(cy0, cy[i]!);
        cy1 = Math.max(cy1, cy[i]!);
      }
      this.minX[node] = x0;
      this.minY[node] = y0;
      this.maxX[node] = x1;
      this.maxY[node] = y1;
      this.start[node] = from;
      this.count[node] = end - from;
      if (end - from <= BOX_TREE_LEAF_SIZE) continue;

      const centres = cx1 - cx0 >= cy1 - cy0 ? cx : cy;
      const part = Array.from(order.subarray(from, end));
      part.sort((a, b) => centres[a]! - centres[b]! || a - b);
      order.set(part, from);
      const mid = from + ((end - from) >> 1);
      const l = nodes++;
      const r = nodes++;
      this.left[node] = l;
      this.right[node] = r;
      stack.push(l, from, mid, level + 1, r, mid, end, level + 1);
    }
    this.nodeCount = nodes;
    this.depth = depth;
  }
}
