// The topic boxes a relation is routed over: hit counting against them (through a
// bounding-volume tree on larger maps), the farthest box beside a loop, and the reach.

import type { CubicSegment, Rect } from '../structures/index';
import { BoxTree } from './box-tree';
import type { AttachSide } from './sides';

/** Every obstacle is a topic box grown by this much on each side. */
export const OBSTACLE_MARGIN = 4;
/** From this many boxes on, hit counting goes through the bounding-volume tree. */
export const BOX_TREE_THRESHOLD = 32;
/** Curves are halved this many times (256 pieces) before a piece counts as touching a box. */
const SUBDIVISIONS = 8;
/** Levels taken off in one go before walking the tree (16 pieces). */
const PRESPLIT = 4;
const STAMP_LIMIT = 0x7fff0000;
const PIECES = 1 << PRESPLIT;
const SUB_LEVELS = SUBDIVISIONS - PRESPLIT;
/** Progress of one curve's count. */
const FRESH = 0;
const COUNTING = 1;
const DONE = 2;
/** Nodes of one piece's halving tree: the piece, its halves, … down to 16 leaves. */
const SUB_NODES = (1 << (SUB_LEVELS + 1)) - 1;
const FIRST_LEAF = (1 << SUB_LEVELS) - 1;

/** Halves a cubic (8 numbers at `from` in `src`) into `dst` at `left` and `right`. */
function halve(src: Float64Array, from: number, dst: Float64Array, left: number, right: number): void {
  const x0 = src[from]!, y0 = src[from + 1]!, x1 = src[from + 2]!, y1 = src[from + 3]!;
  const x2 = src[from + 4]!, y2 = src[from + 5]!, x3 = src[from + 6]!, y3 = src[from + 7]!;
  const ax = (x0 + x1) / 2, ay = (y0 + y1) / 2;
  const bx = (x1 + x2) / 2, by = (y1 + y2) / 2;
  const cx = (x2 + x3) / 2, cy = (y2 + y3) / 2;
  const dx = (ax + bx) / 2, dy = (ay + by) / 2;
  const ex = (bx + cx) / 2, ey = (by + cy) / 2;
  const mx = (dx + ex) / 2, my = (dy + ey) / 2;
  dst[left] = x0; dst[left + 1] = y0; dst[left + 2] = ax; dst[left + 3] = ay;
  dst[left + 4] = dx; dst[left + 5] = dy; dst[left + 6] = mx; dst[left + 7] = my;
  dst[right] = mx; dst[right + 1] = my; dst[right + 2] = ex; dst[right + 3] = ey;
  dst[right + 4] = cx; dst[right + 5] = cy; dst[right + 6] = x3; dst[right + 7] = y3;
}

/** Control box (min x, min y, max x, max y) of the cubic at `at` in `p`, written at `to` in `out`. */
function pieceBox(p: Float64Array, at: number, out: Float64Array, to: number): void {
  out[to] = Math.min(p[at]!, p[at + 2]!, p[at + 4]!, p[at + 6]!);
  out[to + 1] = Math.min(p[at + 1]!, p[at + 3]!, p[at + 5]!, p[at + 7]!);
  out[to + 2] = Math.max(p[at]!, p[at + 2]!, p[at + 4]!, p[at + 6]!);
  out[to + 3] = Math.max(p[at + 1]!, p[at + 3]!, p[at + 5]!, p[at + 7]!);
}

/**
 * The topic boxes of one routing batch. Built once and reused for every relation of the batch;
 * a relation's own two boxes are left out of each query by their exact geometry.
 */
export class TopicBoxes {
  readonly size: number;
  private readonly bx: Float64Array;
  private readonly by: Float64Array;
  private readonly bw: Float64Array;
  private readonly bh: Float64Array;
  private readonly tree: BoxTree | null;
  /** Boxes with the largest width + height, for the reach with two boxes left out. */
  private readonly largest: number[];
  /**
   * Per piece, its halvings down to the last level (control points and boxes, node k halving
   * into 2k + 1 and 2k + 2), each made when first needed for the current curve.
   */
  private readonly subPoints = new Float64Array(8 * SUB_NODES * PIECES);
  private readonly subBoxes = new Float64Array(4 * SUB_NODES * PIECES);
  private readonly subReady = new Int32Array(SUB_NODES * PIECES);
  private readonly subStack = new Int32Array(2 * SUB_LEVELS + 2);
  private curve = 0;
  private readonly nodeStack: Int32Array;
  /** Curves being counted (see `beginCounts`), the two boxes left out, and the curve now loaded. */
  private countCurves: readonly CubicSegment[] = [];
  private countA: Rect | null = null;
  private countB: Rect | null = null;
  private loaded = -1;
  /** Per curve being counted, its 16 pieces (control points) and their control boxes. */
  private countPieces = new Float64Array(0);
  private countPieceBoxes = new Float64Array(0);
  /** Per curve being counted: hits so far, progress, and where its tree walk stopped. */
  private countHitsSoFar = new Int32Array(0);
  private countState = new Uint8Array(0);
  private countLeafAt = new Int32Array(0);
  private countLeafEnd = new Int32Array(0);
  private countLeafMask = new Int32Array(0);
  private countTop = new Int32Array(0);
  /** Per curve, its walk's stack of nodes and piece masks, `countStackSize` entries each. */
  private readonly countStackSize: number;
  private countNodes = new Int32Array(0);
  private countMasks = new Int32Array(0);

  constructor(rects: Iterable<Rect>) {
    const list = Array.from(rects);
    const n = list.length;
    this.size = n;
    this.bx = new Float64Array(n);
    this.by = new Float64Array(n);
    this.bw = new Float64Array(n);
    this.bh = new Float64Array(n);
    for (let i = 0; i < n; i++) {
      const r = list[i]!;
      this.bx[i] = r.x;
      this.by[i] = r.y;
      this.bw[i] = r.width;
      this.bh[i] = r.height;
    }
    this.tree = n >= BOX_TREE_THRESHOLD ? new BoxTree(this.bx, this.by, this.bw, this.bh) : null;
    this.nodeStack = new Int32Array(Math.max(16, (this.tree?.nodeCount ?? 0) + 1));
    // Walking down the tree keeps at most one waiting sibling per level.
    this.countStackSize = (this.tree?.depth ?? 0) + 1;
    const bySize = Array.from({ length: n }, (_, i) => i).sort((a, b) => this.bw[b]! + this.bh[b]! - (this.bw[a]! + this.bh[a]!));
    this.largest = bySize.slice(0, 3);
  }

  /** True when box i has exactly the geometry of r. */
  private same(i: number, r: Rect): boolean {
    return this.bx[i] === r.x && this.by[i] === r.y && this.bw[i] === r.width && this.bh[i] === r.height;
  }

  private excluded(i: number, a: Rect, b: Rect): boolean {
    return this.same(i, a) || this.same(i, b);
  }

  /** R: how far a loop may bulge, from the largest obstacle. */
  reach(a: Rect, b: Rect): number {
    let largest = 0;
    for (const i of this.largest) {
      if (this.excluded(i, a, b)) continue;
      largest = this.bw[i]! + this.bh[i]! + 4 * OBSTACLE_MARGIN + 80;
      break;
    }
    if (largest === 0 && this.largest.length === 3) {
      // Three identical largest boxes can all be the relation's own geometry; scan for the next.
      for (let i = 0; i < this.size; i++) {
        if (!this.excluded(i, a, b)) largest = Math.max(largest, this.bw[i]! + this.bh[i]! + 4 * OBSTACLE_MARGIN + 80);
      }
    }
    return Math.min(720, Math.max(320, largest));
  }

  /** Splits curve k of the current counts into its 16 pieces, in curve order, with their control boxes. */
  private split(k: number): void {
    const c = this.countCurves[k]!;
    const pieces = this.countPieces;
    const at = k * 8 * PIECES;
    pieces[at] = c.x1; pieces[at + 1] = c.y1; pieces[at + 2] = c.c1x; pieces[at + 3] = c.c1y;
    pieces[at + 4] = c.c2x; pieces[at + 5] = c.c2y; pieces[at + 6] = c.x2; pieces[at + 7] = c.y2;
    let count = 1;
    for (let level = 0; level < PRESPLIT; level++) {
      // In place, last piece first: halving reads its piece before writing, and piece q's halves
      // land where no piece before it lies.
      for (let q = count - 1; q >= 0; q--) halve(pieces, at + q * 8, pieces, at + q * 16, at + q * 16 + 8);
      count *= 2;
    }
    for (let p = 0; p < PIECES; p++) pieceBox(pieces, at + p * 8, this.countPieceBoxes, (k * PIECES + p) * 4);
  }

  /** Makes the pieces of curve k the roots of the halving trees that `pieceHits` walks. */
  private load(k: number): void {
    if (this.curve >= STAMP_LIMIT) {
      this.subReady.fill(0);
      this.curve = 0;
    }
    const curve = ++this.curve;
    for (let p = 0; p < PIECES; p++) {
      const node = p * SUB_NODES;
      for (let j = 0; j < 8; j++) this.subPoints[node * 8 + j] = this.countPieces[(k * PIECES + p) * 8 + j]!;
      for (let j = 0; j < 4; j++) this.subBoxes[node * 4 + j] = this.countPieceBoxes[(k * PIECES + p) * 4 + j]!;
      this.subReady[node] = curve;
    }
    this.loaded = k;
  }

  /** True when some last-level piece of piece p strictly overlaps box i grown by the margin. */
  private pieceHits(p: number, i: number): boolean {
    const m = OBSTACLE_MARGIN;
    const gx0 = this.bx[i]! - m;
    const gy0 = this.by[i]! - m;
    const gx1 = this.bx[i]! + this.bw[i]! + m;
    const gy1 = this.by[i]! + this.bh[i]! + m;
    const base = p * SUB_NODES;
    const points = this.subPoints;
    const boxes = this.subBoxes;
    const ready = this.subReady;
    const curve = this.curve;
    const stack = this.subStack;
    let top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const k = stack[--top]!;
      const b = (base + k) * 4;
      if (!(boxes[b]! < gx1 && gx0 < boxes[b + 2]! && boxes[b + 1]! < gy1 && gy0 < boxes[b + 3]!)) continue;
      if (k >= FIRST_LEAF) return true;
      const l = base + 2 * k + 1;
      if (ready[l] !== curve) {
        halve(points, (base + k) * 8, points, l * 8, (l + 1) * 8);
        pieceBox(points, l * 8, boxes, l * 4);
        pieceBox(points, (l + 1) * 8, boxes, (l + 1) * 4);
        ready[l] = curve;
        ready[l + 1] = curve;
      }
      stack[top++] = 2 * k + 2;
      stack[top++] = 2 * k + 1;
    }
    return false;
  }

  /**
   * Number of obstacles the cubic touches, counting no further than `limit`. Obstacles are all
   * boxes except those with the geometry of `a` or `b`, each grown by the margin; one is touched
   * when a piece of the curve halved eight times (256 pieces) has a control box strictly
   * overlapping it. Halving keeps every piece inside its parent's control box, so testing the 16
   * pieces of the fourth halving, each down to its own last level, finds the same touches; the
   * tree only narrows which boxes each piece is tested against.
   */
  countHits(c: CubicSegment, a: Rect, b: Rect, limit: number): number {
    this.beginCounts([c], a, b);
    return this.countOn(0, limit);
  }

  /**
   * Starts counting the hits of several curves, all leaving out `a` and `b`, to be carried on
   * curve by curve with `countOn`. Starting again (or `countHits`) ends the previous counts.
   */
  beginCounts(curves: readonly CubicSegment[], a: Rect, b: Rect): void {
    const n = curves.length;
    if (this.countHitsSoFar.length < n) {
      const capacity = Math.max(n, 2 * this.countHitsSoFar.length);
      this.countHitsSoFar = new Int32Array(capacity);
      this.countState = new Uint8Array(capacity);
      this.countLeafAt = new Int32Array(capacity);
      this.countLeafEnd = new Int32Array(capacity);
      this.countLeafMask = new Int32Array(capacity);
      this.countTop = new Int32Array(capacity);
      this.countNodes = new Int32Array(capacity * this.countStackSize);
      this.countMasks = new Int32Array(capacity * this.countStackSize);
      this.countPieces = new Float64Array(capacity * 8 * PIECES);
      this.countPieceBoxes = new Float64Array(capacity * 4 * PIECES);
    }
    this.countHitsSoFar.fill(0, 0, n);
    this.countState.fill(FRESH, 0, n);
    this.countCurves = curves;
    this.countA = a;
    this.countB = b;
    this.loaded = -1;
  }

  /**
   * The hits of curve k of the current counts, or `limit` when there are at least that many;
   * carries on from where the last call for the curve stopped.
   */
  countOn(k: number, limit: number): number {
    const so = this.countHitsSoFar[k]!;
    if (so >= limit) return limit;
    const state = this.countState[k]!;
    if (state === DONE || this.size === 0) {
      this.countState[k] = DONE;
      return so;
    }
    if (state === FRESH) this.split(k);
    if (this.loaded !== k) this.load(k);
    const a = this.countA!;
    const b = this.countB!;
    let hits = so;
    const tree = this.tree;
    if (tree === null) {
      // Without a tree, the count walks the boxes in order; the leaf position is the next box.
      let i = state === FRESH ? 0 : this.countLeafAt[k]!;
      for (; i < this.size; i++) {
        if (this.excluded(i, a, b)) continue;
        for (let p = 0; p < PIECES; p++) {
          if (this.pieceHits(p, i)) {
            if (++hits >= limit) {
              this.countLeafAt[k] = i + 1;
              this.countState[k] = COUNTING;
              this.countHitsSoFar[k] = hits;
              return hits;
            }
            break;
          }
        }
      }
      this.countState[k] = DONE;
      this.countHitsSoFar[k] = hits;
      return hits;
    }

    // One walk down the tree, carrying the set of pieces (a 16-bit mask) that reach each node;
    // the walk stops after the hit that reaches the limit and is kept to be carried on.
    const m = OBSTACLE_MARGIN;
    const pb = this.countPieceBoxes;
    const pieceAt = k * PIECES * 4;
    const nodes = this.countNodes;
    const masks = this.countMasks;
    const base = k * this.countStackSize;
    const { minX, minY, maxX, maxY, left, right, start, count: leafCount, order } = tree;
    const { bx, by, bw, bh } = this;
    let top: number;
    let at: number;
    let end: number;
    let mask: number;
    if (state === FRESH) {
      nodes[base] = 0;
      masks[base] = (1 << PIECES) - 1;
      top = 1;
      at = end = mask = 0;
    } else {
      top = this.countTop[k]!;
      at = this.countLeafAt[k]!;
      end = this.countLeafEnd[k]!;
      mask = this.countLeafMask[k]!;
    }
    for (;;) {
      while (at < end) {
        const i = order[at++]!;
        const gx0 = bx[i]! - m, gy0 = by[i]! - m, gx1 = bx[i]! + bw[i]! + m, gy1 = by[i]! + bh[i]! + m;
        // Pieces whose control box misses the grown box cannot touch it.
        let touching = 0;
        for (let rest = mask; rest !== 0; rest &= rest - 1) {
          const p = 31 - Math.clz32(rest & -rest);
          const q = pieceAt + p * 4;
          if (pb[q]! < gx1 && gx0 < pb[q + 2]! && pb[q + 1]! < gy1 && gy0 < pb[q + 3]!) touching |= 1 << p;
        }
        if (touching === 0 || this.excluded(i, a, b)) continue;
        for (let rest = touching; rest !== 0; rest &= rest - 1) {
          if (this.pieceHits(31 - Math.clz32(rest & -rest), i)) {
            if (++hits >= limit) {
              this.countTop[k] = top;
              this.countLeafAt[k] = at;
              this.countLeafEnd[k] = end;
              this.countLeafMask[k] = mask;
              this.countState[k] = COUNTING;
              this.countHitsSoFar[k] = hits;
              return hits;
            }
            break;
          }
        }
      }
      if (top === 0) break;
      const node = nodes[base + --top]!;
      const parentMask = masks[base + top]!;
      const nx0 = minX[node]! - m, ny0 = minY[node]! - m, nx1 = maxX[node]! + m, ny1 = maxY[node]! + m;
      let reaching = 0;
      for (let rest = parentMask; rest !== 0; rest &= rest - 1) {
        const p = 31 - Math.clz32(rest & -rest);
        const q = pieceAt + p * 4;
        if (pb[q]! < nx1 && nx0 < pb[q + 2]! && pb[q + 1]! < ny1 && ny0 < pb[q + 3]!) reaching |= 1 << p;
      }
      if (reaching === 0) continue;
      const l = left[node]!;
      if (l >= 0) {
        nodes[base + top] = right[node]!;
        masks[base + top++] = reaching;
        nodes[base + top] = l;
        masks[base + top++] = reaching;
        continue;
      }
      at = start[node]!;
      end = at + leafCount[node]!;
      mask = reaching;
    }
    this.countState[k] = DONE;
    this.countHitsSoFar[k] = hits;
    return hits;
  }

  /**
   * The outermost grown edge, on a side, among obstacles that overlap the band [lo, hi] across
   * that side and whose outer edge lies beyond `from` (for `right`: the largest right edge right
   * of `from`; for `left`: the smallest left edge left of `from`; likewise down and up).
   * Undefined when there is none.
   */
  farEdge(side: AttachSide, lo: number, hi: number, from: number, a: Rect, b: Rect): number | undefined {
    const m = OBSTACLE_MARGIN;
    const horizontal = side === 'left' || side === 'right';
    const sign = side === 'right' || side === 'bottom' ? 1 : -1;
    // Work with "outward" values: larger is farther for every side.
    let best = -Infinity;
    const limit = sign * from;
    const consider = (i: number): void => {
      const cross0 = (horizontal ? this.by[i]! : this.bx[i]!) - m;
      const cross1 = (horizontal ? this.by[i]! + this.bh[i]! : this.bx[i]! + this.bw[i]!) + m;
      if (!(cross0 < hi && lo < cross1)) return;
      const edge = sign > 0
        ? (horizontal ? this.bx[i]! + this.bw[i]! : this.by[i]! + this.bh[i]!) + m
        : (horizontal ? this.bx[i]! : this.by[i]!) - m;
      const outward = sign * edge;
      if (outward > limit && outward > best && !this.excluded(i, a, b)) best = outward;
    };
    const tree = this.tree;
    if (tree === null) {
      for (let i = 0; i < this.size; i++) consider(i);
    } else {
      const stack = this.nodeStack;
      let top = 0;
      stack[top++] = 0;
      while (top > 0) {
        const node = stack[--top]!;
        const cross0 = (horizontal ? tree.minY[node]! : tree.minX[node]!) - m;
        const cross1 = (horizontal ? tree.maxY[node]! : tree.maxX[node]!) + m;
        if (!(cross0 < hi && lo < cross1)) continue;
        const reachOut = sign > 0
          ? (horizontal ? tree.maxX[node]! : tree.maxY[node]!) + m
          : -((horizontal ? tree.minX[node]! : tree.minY[node]!) - m);
        if (reachOut <= limit || reachOut <= best) continue;
        const l = tree.left[node]!;
        if (l >= 0) {
          stack[top++] = tree.right[node]!;
          stack[top++] = l;
          continue;
        }
        const s = tree.start[node]!;
        for (let k = s; k < s + tree.count[node]!; k++) consider(tree.order[k]!);
      }
    }
    return best === -Infinity ? undefined : sign * best;
  }

  /** Calls `visit` with every box whose box grown by `margin` strictly overlaps the window. */
  forEachNear(x0: number, y0: number, x1: number, y1: number, margin: number, visit: (rect: Rect) => void): void {
    const test = (i: number): void => {
      const bx = this.bx[i]!, by = this.by[i]!, bw = this.bw[i]!, bh = this.bh[i]!;
      if (bx - margin < x1 && x0 < bx + bw + margin && by - margin < y1 && y0 < by + bh + margin) {
        visit({ x: bx, y: by, width: bw, height: bh });
      }
    };
    const tree = this.tree;
    if (tree === null) {
      for (let i = 0; i < this.size; i++) test(i);
      return;
    }
    const stack = this.nodeStack;
    let top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const node = stack[--top]!;
      if (!(tree.minX[node]! - margin < x1 && x0 < tree.maxX[node]! + margin && tree.minY[node]! - margin < y1 && y0 < tree.maxY[node]! + margin)) continue;
      const l = tree.left[node]!;
      if (l >= 0) {
        stack[top++] = tree.right[node]!;
        stack[top++] = l;
        continue;
      }
      const s = tree.start[node]!;
      for (let k = s; k < s + tree.count[node]!; k++) test(tree.order[k]!);
    }
  }
}
