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
const ALL_PIECES = (1 << PIECES) - 1;
/** Numbers per piece band (see `band`). */
const BAND = 10;
/**
 * Widening of bands and narrowing of boxes per unit of coordinate size, against rounding: far
 * more than the halvings and the band tests can round by, far less than any drawn distance.
 */
const BAND_SLACK = 1e-9;
const SUB_LEVELS = SUBDIVISIONS - PRESPLIT;
/**
 * How far, per axis, a last-level piece's control box reaches from the piece's curve, in units
 * of the largest control step of the piece it lies in along that axis (see `band`).
 */
const LAST_LEVEL_REACH = 4 / (1 << SUB_LEVELS);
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
  /**
   * The boxes grown by the margin (x0, y0, x1, y1), in the order the tree's leaves hold them (the
   * input order without a tree), so that a leaf's boxes are read in one run; `boxAt` gives each
   * one's index.
   */
  private readonly grown: Float64Array;
  private readonly boxAt: Int32Array;
  /** The tree's node extents grown by the margin (x0, y0, x1, y1). */
  private readonly grownNodes: Float64Array;
  /** Boxes with the largest width + height, for the reach with two boxes left out. */
  private readonly largest: number[];
  /**
   * Per piece of the curve being counted, its halvings down to the last level (control points and
   * boxes, node n halving into 2n + 1 and 2n + 2; the piece itself, node 0, lives in
   * `countPieces`), each made when first needed. Only one curve's halvings are kept: they stay
   * in the processor's cache, which matters more than halving again when a count is carried on.
   */
  private readonly subPoints = new Float64Array(8 * SUB_NODES * PIECES);
  private readonly subBoxes = new Float64Array(4 * SUB_NODES * PIECES);
  /** Per pair of halves, the curve (`stamp`) it was made for. */
  private readonly subReady = new Int32Array(SUB_NODES * PIECES);
  private readonly subStack = new Int32Array(2 * SUB_LEVELS + 2);
  private stamp = 0;
  private readonly nodeStack: Int32Array;
  /** Curves being counted (see `beginCounts`), the two boxes left out, and the curve halved. */
  private countCurves: readonly CubicSegment[] = [];
  private countA: Rect | null = null;
  private countB: Rect | null = null;
  private halved = -1;
  /** Per curve being counted, its 16 pieces (control points) and their control boxes. */
  private countPieces = new Float64Array(0);
  private countPieceBoxes = new Float64Array(0);
  /** Per curve being counted and per piece, the band across its chord that holds it (see `band`). */
  private countBands = new Float64Array(0);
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
    const tree = n >= BOX_TREE_THRESHOLD ? new BoxTree(this.bx, this.by, this.bw, this.bh) : null;
    this.tree = tree;
    const m = OBSTACLE_MARGIN;
    this.boxAt = tree === null ? Int32Array.from(this.bx.keys()) : tree.order;
    this.grown = new Float64Array(4 * n);
    for (let at = 0; at < n; at++) {
      const i = this.boxAt[at]!;
      this.grown[4 * at] = this.bx[i]! - m;
      this.grown[4 * at + 1] = this.by[i]! - m;
      this.grown[4 * at + 2] = this.bx[i]! + this.bw[i]! + m;
      this.grown[4 * at + 3] = this.by[i]! + this.bh[i]! + m;
    }
    this.grownNodes = new Float64Array(4 * (tree?.nodeCount ?? 0));
    for (let node = 0; tree !== null && node < tree.nodeCount; node++) {
      this.grownNodes[4 * node] = tree.minX[node]! - m;
      this.grownNodes[4 * node + 1] = tree.minY[node]! - m;
      this.grownNodes[4 * node + 2] = tree.maxX[node]! + m;
      this.grownNodes[4 * node + 3] = tree.maxY[node]! + m;
    }
    this.nodeStack = new Int32Array(Math.max(16, (this.tree?.nodeCount ?? 0) + 1));
    // Walking down the tree keeps at most one waiting sibling per level.
    this.countStackSize = (this.tree?.depth ?? 0) + 1;
    // The first three of a stable sort by size, largest first, without sorting them all.
    const largest: number[] = [];
    for (let i = 0; i < n; i++) {
      const size = this.bw[i]! + this.bh[i]!;
      let place = largest.length;
      while (place > 0 && size > this.bw[largest[place - 1]!]! + this.bh[largest[place - 1]!]!) place--;
      if (place < 3) {
        largest.splice(place, 0, i);
        if (largest.length > 3) largest.pop();
      }
    }
    this.largest = largest;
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
    for (let p = 0; p < PIECES; p++) {
      pieceBox(pieces, at + p * 8, this.countPieceBoxes, (k * PIECES + p) * 4);
      // Bands are made when first needed; a size of 0 marks one not made yet.
      this.countBands[(k * PIECES + p) * BAND + 9] = 0;
    }
  }

  /**
   * The band along the chord of the piece at `at` in `countPieces`, written at `to` in
   * `countBands`: the chord's normal n = (nx, ny) (not made unit) and its absolute values; the
   * range of n · (point − start) over the piece's control points, widened to hold every
   * last-level control box of the piece; that range unwidened, divided by |n|²; 1 / |n|²; and
   * the size of the piece's coordinates, for the slack against rounding.
   *
   * The piece's curve lies in the hull of its control points, so within the unwidened range. A
   * last-level piece spans a fraction h = 2^-SUB_LEVELS of the piece's parameter, and the curve's
   * speed along an axis is at most 3 times the piece's largest control step D along it: the
   * last-level piece's ends lie within 3hD of its start, a point of the curve, and its inner
   * control points within hD of its ends, so its control box stays within 4hD of that start.
   * Widening the range by n's share of those reaches covers every last-level control box.
   */
  private band(at: number, to: number): void {
    const q = this.countPieces;
    const x0 = q[at]!, y0 = q[at + 1]!, x1 = q[at + 2]!, y1 = q[at + 3]!;
    const x2 = q[at + 4]!, y2 = q[at + 5]!, x3 = q[at + 6]!, y3 = q[at + 7]!;
    const nx = y0 - y3;
    const ny = x3 - x0;
    const ax = Math.abs(nx);
    const ay = Math.abs(ny);
    // The start projects to 0 and so does the end, the normal being square to the chord.
    const p1 = nx * (x1 - x0) + ny * (y1 - y0);
    const p2 = nx * (x2 - x0) + ny * (y2 - y0);
    const lo = Math.min(0, p1, p2);
    const hi = Math.max(0, p1, p2);
    const dx = Math.max(Math.abs(x1 - x0), Math.abs(x2 - x1), Math.abs(x3 - x2)) * LAST_LEVEL_REACH;
    const dy = Math.max(Math.abs(y1 - y0), Math.abs(y2 - y1), Math.abs(y3 - y2)) * LAST_LEVEL_REACH;
    const pb = this.countPieceBoxes;
    const box = (to / BAND) * 4;
    const size = 1 + Math.max(-pb[box]!, pb[box + 2]!) + Math.max(-pb[box + 1]!, pb[box + 3]!);
    const widen = ax * dx + ay * dy + BAND_SLACK * (ax + ay) * size;
    const square = nx * nx + ny * ny;
    const inverse = square > 0 ? 1 / square : 0;
    const b = this.countBands;
    b[to] = nx;
    b[to + 1] = ny;
    b[to + 2] = ax;
    b[to + 3] = ay;
    b[to + 4] = lo - widen;
    b[to + 5] = hi + widen;
    b[to + 6] = lo * inverse;
    b[to + 7] = hi * inverse;
    b[to + 8] = inverse;
    b[to + 9] = size;
  }

  /**
   * The pieces of curve k among `mask` whose control boxes strictly overlap the box at `at` in
   * `boxes` (x0, y0, x1, y1 each): only those can touch anything inside it.
   */
  private overlapping(k: number, boxes: Float64Array, at: number, mask: number): number {
    const pb = this.countPieceBoxes;
    const x0 = boxes[4 * at]!, y0 = boxes[4 * at + 1]!, x1 = boxes[4 * at + 2]!, y1 = boxes[4 * at + 3]!;
    let overlapping = 0;
    for (let rest = mask; rest !== 0; rest &= rest - 1) {
      const p = 31 - Math.clz32(rest & -rest);
      const q = (k * PIECES + p) * 4;
      if (pb[q]! < x1 && x0 < pb[q + 2]! && pb[q + 1]! < y1 && y0 < pb[q + 3]!) overlapping |= 1 << p;
    }
    return overlapping;
  }

  /**
   * True when curve k touches the grown box at position `at` of `grown`: some last-level piece of
   * one of the pieces in `mask`, whose control boxes overlap the grown box, has a control box
   * strictly overlapping it too.
   */
  private touches(k: number, at: number, mask: number): boolean {
    const g = this.grown;
    const gx0 = g[4 * at]!, gy0 = g[4 * at + 1]!, gx1 = g[4 * at + 2]!, gy1 = g[4 * at + 3]!;
    const pts = this.countPieces;
    const bands = this.countBands;
    const cx = (gx0 + gx1) / 2, cy = (gy0 + gy1) / 2, hw = (gx1 - gx0) / 2, hh = (gy1 - gy0) / 2;
    const boxSize = Math.abs(cx) + Math.abs(cy) + hw + hh;
    let touching = 0;
    for (let rest = mask; rest !== 0; rest &= rest - 1) {
      const p = 31 - Math.clz32(rest & -rest);
      const q = (k * PIECES + p) * 4;
      // A piece's ends are ends of last-level pieces, whose control boxes hold them: an end
      // strictly inside the grown box is a touch.
      const e = 2 * q;
      const x0 = pts[e]!, y0 = pts[e + 1]!, x3 = pts[e + 6]!, y3 = pts[e + 7]!;
      if ((gx0 < x0 && x0 < gx1 && gy0 < y0 && y0 < gy1) || (gx0 < x3 && x3 < gx1 && gy0 < y3 && y3 < gy1)) return true;
      // A piece whose band misses the grown box cannot touch it.
      const w = (k * PIECES + p) * BAND;
      if (bands[w + 9] === 0) this.band(e, w);
      const nx = bands[w]!, ny = bands[w + 1]!, ax = bands[w + 2]!, ay = bands[w + 3]!;
      const slack = BAND_SLACK * (bands[w + 9]! + boxSize);
      const rx = cx - x0, ry = cy - y0;
      const centre = nx * rx + ny * ry;
      const half = ax * hw + ay * hh + slack * (ax + ay);
      if (centre + half < bands[w + 4]! || centre - half > bands[w + 5]!) continue;
      // The curve runs from one end of the chord to the other inside the band, so it crosses the
      // band's whole width at every point of the chord: where that crossing, at the point of
      // the chord nearest the box's centre, lies inside the box, a point of the curve does too.
      const t = Math.min(1, Math.max(0, (rx * ny - ry * nx) * bands[w + 8]!));
      const px = x0 + t * ny, py = y0 - t * nx;
      const lx = px + bands[w + 6]! * nx, ly = py + bands[w + 6]! * ny;
      const hx = px + bands[w + 7]! * nx, hy = py + bands[w + 7]! * ny;
      const ix0 = gx0 + slack, iy0 = gy0 + slack, ix1 = gx1 - slack, iy1 = gy1 - slack;
      if (ix0 < lx && lx < ix1 && iy0 < ly && ly < iy1 && ix0 < hx && hx < ix1 && iy0 < hy && hy < iy1) return true;
      touching |= 1 << p;
    }
    for (let rest = touching; rest !== 0; rest &= rest - 1) {
      if (this.pieceHits(k, 31 - Math.clz32(rest & -rest), at)) return true;
    }
    return false;
  }

  /**
   * True when some last-level piece of piece p of curve k strictly overlaps the grown box at
   * position `at`, whose overlap with the piece's own control box the caller has seen.
   */
  private pieceHits(k: number, p: number, at: number): boolean {
    // Whole numbers in, so that a call passes no boxed numbers.
    const g = this.grown;
    const gx0 = g[4 * at]!, gy0 = g[4 * at + 1]!, gx1 = g[4 * at + 2]!, gy1 = g[4 * at + 3]!;
    const base = p * SUB_NODES;
    const points = this.subPoints;
    const boxes = this.subBoxes;
    const ready = this.subReady;
    const stamp = this.stamp;
    const stack = this.subStack;
    let top = 0;
    let n = 0;
    for (;;) {
      // Node n's control box overlaps the grown box: halve it (once) and look at its halves.
      const l = base + 2 * n + 1;
      if (ready[l] !== stamp) {
        if (n === 0) halve(this.countPieces, (k * PIECES + p) * 8, points, l * 8, (l + 1) * 8);
        else halve(points, (base + n) * 8, points, l * 8, (l + 1) * 8);
        pieceBox(points, l * 8, boxes, l * 4);
        pieceBox(points, (l + 1) * 8, boxes, (l + 1) * 4);
        ready[l] = stamp;
      }
      // The point between the halves is a last-level end too.
      const mx = points[l * 8 + 6]!, my = points[l * 8 + 7]!;
      if (gx0 < mx && mx < gx1 && gy0 < my && my < gy1) return true;
      stack[top++] = 2 * n + 2;
      stack[top++] = 2 * n + 1;
      for (;;) {
        if (top === 0) return false;
        n = stack[--top]!;
        const b = (base + n) * 4;
        if (boxes[b]! < gx1 && gx0 < boxes[b + 2]! && boxes[b + 1]! < gy1 && gy0 < boxes[b + 3]!) break;
      }
      if (n >= FIRST_LEAF) return true;
    }
  }

  /**
   * Number of obstacles the cubic touches, counting no further than `limit`. Obstacles are all
   * boxes except those with the geometry of `a` or `b`, each grown by the margin; one is touched
   * when a piece of the curve halved eight times (256 pieces) has a control box strictly
   * overlapping it. Halving keeps every piece inside its parent's control box, so testing the 16
   * pieces of the fourth halving, each down to its own last level, finds the same touches; the
   * tree only narrows which boxes each piece is tested against. Most tests end before halving:
   * a piece's end inside the box, or the piece's band (see `band`) missing the box or crossing
   * it, settles them the same way the halvings would.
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
      this.countBands = new Float64Array(capacity * BAND * PIECES);
    }
    this.countHitsSoFar.fill(0, 0, n);
    this.countState.fill(FRESH, 0, n);
    this.countCurves = curves;
    this.countA = a;
    this.countB = b;
    this.halved = -1;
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
    if (this.halved !== k) {
      // Halvings made for another curve no longer match the stamp.
      if (this.stamp >= STAMP_LIMIT) {
        this.subReady.fill(0);
        this.stamp = 0;
      }
      this.stamp++;
      this.halved = k;
    }
    const a = this.countA!;
    const b = this.countB!;
    let hits = so;
    const tree = this.tree;
    if (tree === null) {
      // Without a tree, the count walks the boxes in order; the leaf position is the next box.
      let i = state === FRESH ? 0 : this.countLeafAt[k]!;
      for (; i < this.size; i++) {
        if (this.excluded(i, a, b)) continue;
        const overlapping = this.overlapping(k, this.grown, i, ALL_PIECES);
        if (overlapping === 0 || !this.touches(k, i, overlapping)) continue;
        if (++hits >= limit) {
          this.countLeafAt[k] = i + 1;
          this.countState[k] = COUNTING;
          this.countHitsSoFar[k] = hits;
          return hits;
        }
      }
      this.countState[k] = DONE;
      this.countHitsSoFar[k] = hits;
      return hits;
    }

    // One walk down the tree, carrying the set of pieces (a 16-bit mask) whose control boxes
    // overlap each node; the walk stops after the hit that reaches the limit and is kept to be
    // carried on.
    const nodes = this.countNodes;
    const masks = this.countMasks;
    const base = k * this.countStackSize;
    const { left, right, start, count: leafCount } = tree;
    const { grown, grownNodes, boxAt } = this;
    let top: number;
    let at: number;
    let end: number;
    let mask: number;
    if (state === FRESH) {
      top = 0;
      const reaching = this.overlapping(k, grownNodes, 0, ALL_PIECES);
      if (reaching !== 0) {
        nodes[base] = 0;
        masks[base] = reaching;
        top = 1;
      }
      at = end = mask = 0;
    } else {
      top = this.countTop[k]!;
      at = this.countLeafAt[k]!;
      end = this.countLeafEnd[k]!;
      mask = this.countLeafMask[k]!;
    }
    for (;;) {
      while (at < end) {
        const overlapping = this.overlapping(k, grown, at, mask);
        const touched = overlapping !== 0 && this.touches(k, at, overlapping) && !this.excluded(boxAt[at]!, a, b);
        at++;
        if (touched && ++hits >= limit) {
          this.countTop[k] = top;
          this.countLeafAt[k] = at;
          this.countLeafEnd[k] = end;
          this.countLeafMask[k] = mask;
          this.countState[k] = COUNTING;
          this.countHitsSoFar[k] = hits;
          return hits;
        }
      }
      if (top === 0) break;
      const node = nodes[base + --top]!;
      const reaching = masks[base + top]!;
      const l = left[node]!;
      if (l < 0) {
        at = start[node]!;
        end = at + leafCount[node]!;
        mask = reaching;
        continue;
      }
      // Only children that some piece reaches are kept, the left one to be walked first.
      const r = right[node]!;
      const toRight = this.overlapping(k, grownNodes, r, reaching);
      if (toRight !== 0) {
        nodes[base + top] = r;
        masks[base + top++] = toRight;
      }
      const toLeft = this.overlapping(k, grownNodes, l, reaching);
      if (toLeft !== 0) {
        nodes[base + top] = l;
        masks[base + top++] = toLeft;
      }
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
    const horizontal = side === 'left' || side === 'right';
    const sign = side === 'right' || side === 'bottom' ? 1 : -1;
    // Offsets into a grown box (x0, y0, x1, y1): its extent across the side, and its outer edge.
    const across = horizontal ? 1 : 0;
    const outer = sign > 0 ? (horizontal ? 2 : 3) : horizontal ? 0 : 1;
    // Work with "outward" values: larger is farther for every side.
    let best = -Infinity;
    const limit = sign * from;
    const { grown, boxAt } = this;
    const consider = (at: number): void => {
      if (!(grown[4 * at + across]! < hi && lo < grown[4 * at + across + 2]!)) return;
      const outward = sign * grown[4 * at + outer]!;
      if (outward > limit && outward > best && !this.excluded(boxAt[at]!, a, b)) best = outward;
    };
    const tree = this.tree;
    if (tree === null) {
      for (let at = 0; at < this.size; at++) consider(at);
    } else {
      const nodes = this.grownNodes;
      const stack = this.nodeStack;
      let top = 0;
      stack[top++] = 0;
      while (top > 0) {
        const node = stack[--top]!;
        if (!(nodes[4 * node + across]! < hi && lo < nodes[4 * node + across + 2]!)) continue;
        const reachOut = sign * nodes[4 * node + outer]!;
        if (reachOut <= limit || reachOut <= best) continue;
        const l = tree.left[node]!;
        if (l >= 0) {
          // The child reaching farther first: its edge may rule the other child out.
          const r = tree.right[node]!;
          const leftFirst = sign * nodes[4 * l + outer]! >= sign * nodes[4 * r + outer]!;
          stack[top++] = leftFirst ? r : l;
          stack[top++] = leftFirst ? l : r;
          continue;
        }
        const s = tree.start[node]!;
        for (let at = s; at < s + tree.count[node]!; at++) consider(at);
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
