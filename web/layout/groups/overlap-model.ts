// The topics of a map as the overlap resolution sees them: footprints, subtrees as preorder
// ranges, anchors, and the push and shift rules shared by the indexed resolution and its
// plain reference.

import type { BasicDirection } from '../../model/index';
import type { NodeLayoutMeta, Rect } from '../structures/index';
import { buttonPlacement, footprint } from './footprint';

/** Footprints closer than this (16 minus half a unit) on both axes are too close. */
export const CLEARANCE = 16;
const SLACK = 0.5;
/** Above this many anchors an anchored topic is tested against every topic. */
const MANY_ANCHORS = 64;

/** Topic boxes after offsets, with the moved subtrees' anchors; public for the reference resolution in the test fixtures. */
export interface OffsetOverlapInput {
  /** Topic boxes with offsets applied. */
  rects: ReadonlyMap<string, Rect>;
  parents: ReadonlyMap<string, string | null | undefined>;
  /** Topic id → the id of its anchor, for topics inside a moved subtree. */
  anchors: ReadonlyMap<string, string>;
  direction?: BasicDirection;
  nodeMeta?: ReadonlyMap<string, NodeLayoutMeta>;
  /** Topics that show a collapse button; without it, the topics with children. */
  buttonNodeIds?: ReadonlySet<string>;
}

/** Boxes pushed clear of each other, and whether they all came clear; public for the reference resolution in the test fixtures. */
export interface OffsetOverlapResult {
  rects: Map<string, Rect>;
  /** False when the rounds and the fallback ended with subtrees still too close. */
  resolved: boolean;
}

/** One push of a moved subtree; public for the reference resolution in the test fixtures. */
export interface Push {
  x: number;
  y: number;
}

/** The topics as overlap resolution sees them; public for the reference resolution in the test fixtures. */
export class OverlapModel {
  readonly n: number;
  /** Topic ids in string order; topics are numbered in this order. */
  readonly ids: string[];
  readonly parent: Int32Array;
  readonly depth: Int32Array;
  /** Subtree of t: preorder[pre[t] .. end[t]). */
  readonly pre: Int32Array;
  readonly end: Int32Array;
  readonly preorder: Int32Array;
  /** Anchor topic number, or -1. */
  readonly anchor: Int32Array;
  readonly anchorList: number[];
  /** Footprint boxes: topic t has `boxCount[t]` boxes at 2t and 2t + 1, before displacement. */
  readonly boxCount: Uint8Array;
  readonly bx: Float64Array;
  readonly by: Float64Array;
  readonly bw: Float64Array;
  readonly bh: Float64Array;
  /** Displacement of each topic by the pushes so far (sums of whole numbers, so exact). */
  readonly dx: Float64Array;
  readonly dy: Float64Array;
  readonly manyAnchors: boolean;
  private readonly rects: Rect[];

  constructor(input: OffsetOverlapInput) {
    const ids = [...input.rects.keys()].sort();
    const n = ids.length;
    this.n = n;
    this.ids = ids;
    const index = new Map<string, number>();
    ids.forEach((id, i) => index.set(id, i));
    this.rects = ids.map((id) => input.rects.get(id)!);

    const parent = new Int32Array(n).fill(-1);
    const childCount = new Int32Array(n);
    for (let i = 0; i < n; i++) {
      const p = input.parents.get(ids[i]!);
      const pi = p === null || p === undefined ? undefined : index.get(p);
      if (pi !== undefined && pi !== i) {
        parent[i] = pi;
        childCount[pi] = childCount[pi]! + 1;
      }
    }
    const firstChild = new Int32Array(n + 1);
    for (let i = 0; i < n; i++) firstChild[i + 1] = firstChild[i]! + childCount[i]!;
    const children = new Int32Array(n);
    const fill = firstChild.slice(0, n);
    for (let i = 0; i < n; i++) if (parent[i]! >= 0) children[fill[parent[i]!]!++] = i;

    // Preorder from the roots; a topic caught in a parent cycle starts a tree of its own.
    this.pre = new Int32Array(n);
    this.end = new Int32Array(n);
    this.depth = new Int32Array(n);
    this.preorder = new Int32Array(n);
    const visited = new Uint8Array(n);
    let next = 0;
    const stack: number[] = [];
    const walk = (root: number): void => {
      this.depth[root] = 0;
      stack.push(root);
      while (stack.length > 0) {
        const t = stack.pop()!;
        if (t < 0) {
          this.end[~t] = next;
          continue;
        }
        visited[t] = 1;
        this.pre[t] = next;
        this.preorder[next++] = t;
        stack.push(~t);
        for (let k = firstChild[t + 1]! - 1; k >= firstChild[t]!; k--) {
          const c = children[k]!;
          if (visited[c]) continue;
          this.depth[c] = this.depth[t]! + 1;
          stack.push(c);
        }
      }
    };
    for (let i = 0; i < n; i++) if (parent[i] === -1) walk(i);
    for (let i = 0; i < n; i++) if (!visited[i]) walk(i);
    this.parent = parent;

    this.anchor = new Int32Array(n).fill(-1);
    const anchors = new Set<number>();
    for (let i = 0; i < n; i++) {
      const a = input.anchors.get(ids[i]!);
      const ai = a === undefined ? undefined : index.get(a);
      if (ai !== undefined) {
        this.anchor[i] = ai;
        anchors.add(ai);
      }
    }
    this.anchorList = [...anchors].sort((a, b) => a - b);
    this.manyAnchors = anchors.size > MANY_ANCHORS;

    // Footprints, with the button side from meta or from the sheet direction.
    const hasMeta = input.nodeMeta !== undefined;
    const root = new Int32Array(n);
    const branch = new Int32Array(n);
    for (let k = 0; k < n; k++) {
      const t = this.preorder[k]!;
      const p = parent[t]!;
      const inTree = p >= 0 && this.pre[p]! < this.pre[t]!;
      root[t] = inTree ? root[p]! : t;
      branch[t] = !inTree ? -1 : this.depth[t] === 1 ? t : branch[p]!;
    }
    this.boxCount = new Uint8Array(n);
    this.bx = new Float64Array(2 * n);
    this.by = new Float64Array(2 * n);
    this.bw = new Float64Array(2 * n);
    this.bh = new Float64Array(2 * n);
    for (let t = 0; t < n; t++) {
      const id = ids[t]!;
      const hasButton = input.buttonNodeIds ? input.buttonNodeIds.has(id) : childCount[t]! > 0;
      const b = branch[t]!;
      const placement = buttonPlacement(
        input.nodeMeta?.get(id),
        hasMeta,
        input.direction,
        b >= 0 ? this.rects[b]!.x : undefined,
        this.rects[root[t]!]!.x,
      );
      const boxes = footprint(this.rects[t]!, hasButton, placement);
      this.boxCount[t] = boxes.length;
      boxes.forEach((r, k) => {
        this.bx[2 * t + k] = r.x;
        this.by[2 * t + k] = r.y;
        this.bw[2 * t + k] = r.width;
        this.bh[2 * t + k] = r.height;
      });
    }
    this.dx = new Float64Array(n);
    this.dy = new Float64Array(n);
  }

  /** Bounds of a topic's footprint at its current place. */
  bounds(t: number): Rect {
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (let k = 2 * t; k < 2 * t + this.boxCount[t]!; k++) {
      x0 = Math.min(x0, this.bx[k]!);
      y0 = Math.min(y0, this.by[k]!);
      x1 = Math.max(x1, this.bx[k]! + this.bw[k]!);
      y1 = Math.max(y1, this.by[k]! + this.bh[k]!);
    }
    return { x: x0 + this.dx[t]!, y: y0 + this.dy[t]!, width: x1 - x0, height: y1 - y0 };
  }

  /** Widened overlap of footprint boxes j (of p) and k (of q) along x and y. */
  private overlapX(p: number, j: number, q: number, k: number): number {
    const a0 = this.bx[j]! + this.dx[p]!;
    const b0 = this.bx[k]! + this.dx[q]!;
    return Math.min(a0 + this.bw[j]!, b0 + this.bw[k]!) - Math.max(a0, b0) + CLEARANCE;
  }

  private overlapY(p: number, j: number, q: number, k: number): number {
    const a0 = this.by[j]! + this.dy[p]!;
    const b0 = this.by[k]! + this.dy[q]!;
    return Math.min(a0 + this.bh[j]!, b0 + this.bh[k]!) - Math.max(a0, b0) + CLEARANCE;
  }

  /**
   * True when a footprint box of p and one of q come within 15.5 of each other on both axes.
   * Boxes, not the bounds of each footprint: a topic beside a button but clear of both boxes
   * is not too close, and pushing it would have no direction.
   */
  close(p: number, q: number): boolean {
    for (let j = 2 * p; j < 2 * p + this.boxCount[p]!; j++) {
      for (let k = 2 * q; k < 2 * q + this.boxCount[q]!; k++) {
        if (this.overlapX(p, j, q, k) > SLACK && this.overlapY(p, j, q, k) > SLACK) return true;
      }
    }
    return false;
  }

  inSubtree(root: number, t: number): boolean {
    return this.pre[root]! <= this.pre[t]! && this.pre[t]! < this.end[root]!;
  }

  /**
   * The anchor that moves for a pair, with the pair's topics as (moving topic, other), or null
   * when the pair is never pushed apart: both outside moved subtrees, one anchor, or the other
   * topic inside the moving subtree.
   */
  mover(p: number, q: number): [number, number, number] | null {
    const ap = this.anchor[p]!;
    const aq = this.anchor[q]!;
    if (ap === aq) return null;
    let a: number, m: number, o: number;
    if (ap < 0) [a, m, o] = [aq, q, p];
    else if (aq < 0) [a, m, o] = [ap, p, q];
    else if (this.depth[ap]! !== this.depth[aq]!) [a, m, o] = this.depth[ap]! > this.depth[aq]! ? [ap, p, q] : [aq, q, p];
    else [a, m, o] = ap > aq ? [ap, p, q] : [aq, q, p];
    if (this.inSubtree(a, o)) return null;
    return [a, m, o];
  }

  /**
   * Position of the pair in the order pairs are looked at: each topic in id order against its
   * partners in id order, an outside topic against the anchored ones and an anchored topic
   * against topics of other anchors (against all topics when there are many anchors).
   */
  pairKey(p: number, q: number): number {
    const lo = Math.min(p, q);
    const hi = Math.max(p, q);
    if (this.manyAnchors || (this.anchor[p]! >= 0 && this.anchor[q]! >= 0)) return lo * this.n + hi;
    // An anchored topic meets an outside one only in the outside topic's turn.
    const outside = this.anchor[p]! < 0 ? p : q;
    return outside * this.n + (outside === p ? q : p);
  }

  /**
   * The push that moves topic m clear of topic o: the largest separation between a box of each,
   * along the axis of smaller widened overlap, rounded away from the other box. When it points
   * against the anchor's previous push it is taken along the other axis instead.
   */
  push(m: number, o: number, previous: Push | undefined): Push {
    const pick = (force: 'x' | 'y' | null): Push => {
      let best: Push = { x: 0, y: 0 };
      let size = -1;
      for (let j = 2 * m; j < 2 * m + this.boxCount[m]!; j++) {
        for (let k = 2 * o; k < 2 * o + this.boxCount[o]!; k++) {
          const ox = this.overlapX(m, j, o, k);
          const oy = this.overlapY(m, j, o, k);
          if (!(ox > SLACK && oy > SLACK)) continue;
          const axis = force ?? (ox <= oy ? 'x' : 'y');
          let v: Push;
          if (axis === 'x') {
            const away = this.bx[j]! + this.dx[m]! + this.bw[j]! / 2 >= this.bx[k]! + this.dx[o]! + this.bw[k]! / 2 ? 1 : -1;
            v = { x: away * Math.max(1, Math.ceil(ox)), y: 0 };
          } else {
            const away = this.by[j]! + this.dy[m]! + this.bh[j]! / 2 >= this.by[k]! + this.dy[o]! + this.bh[k]! / 2 ? 1 : -1;
            v = { x: 0, y: away * Math.max(1, Math.ceil(oy)) };
          }
          const s = Math.abs(v.x) + Math.abs(v.y);
          if (s > size) {
            size = s;
            best = v;
          }
        }
      }
      return best;
    };
    const v = pick(null);
    if (previous && v.x * previous.x + v.y * previous.y < 0) return pick(v.x !== 0 ? 'y' : 'x');
    return v;
  }

  /** Moves the subtree of topic a; returns the preorder range moved. */
  move(a: number, x: number, y: number): [number, number] {
    for (let k = this.pre[a]!; k < this.end[a]!; k++) {
      const t = this.preorder[k]!;
      this.dx[t] = this.dx[t]! + x;
      this.dy[t] = this.dy[t]! + y;
    }
    return [this.pre[a]!, this.end[a]!];
  }

  /**
   * The smallest move of the subtree of a along +x, −x, +y or −y (preferred in that order on
   * ties) after which none of its footprint boxes comes within 16 of a box outside it: along each
   * axis, the forbidden shifts of every pair that overlaps on the other axis are swept from 0
   * upwards, jumping to the ceiling of each interval's end.
   *
   * `near(x0, y0, x1, y1, visit)` visits at least the topics whose footprints reach into the
   * given box. Only boxes within a window round each subtree box are asked for; a shift found
   * below the window's reach cannot be changed by anything farther away, and otherwise the
   * window grows.
   */
  clearingShift(a: number, near: (x0: number, y0: number, x1: number, y1: number, visit: (t: number) => void) => void): Push {
    for (let window = 64; ; window *= 4) {
      const intervals: [number[], number[], number[], number[]] = [[], [], [], []];
      const reach = window + CLEARANCE;
      for (let k = this.pre[a]!; k < this.end[a]!; k++) {
        const s = this.preorder[k]!;
        for (let j = 2 * s; j < 2 * s + this.boxCount[s]!; j++) {
          const sx = this.bx[j]! + this.dx[s]!;
          const sy = this.by[j]! + this.dy[s]!;
          near(sx - reach, sy - reach, sx + this.bw[j]! + reach, sy + this.bh[j]! + reach, (o) => {
            if (this.inSubtree(a, o)) return;
            for (let i = 2 * o; i < 2 * o + this.boxCount[o]!; i++) {
              if (this.overlapY(s, j, o, i) > SLACK) {
                // Shift t along x is forbidden while the widened overlap stays above the slack.
                const qx = this.bx[i]! + this.dx[o]!;
                const lo = qx - (sx + this.bw[j]!) - CLEARANCE + SLACK;
                const hi = qx + this.bw[i]! - sx + CLEARANCE - SLACK;
                intervals[0].push(lo, hi);
                intervals[1].push(-hi, -lo);
              }
              if (this.overlapX(s, j, o, i) > SLACK) {
                const qy = this.by[i]! + this.dy[o]!;
                const lo = qy - (sy + this.bh[j]!) - CLEARANCE + SLACK;
                const hi = qy + this.bh[i]! - sy + CLEARANCE - SLACK;
                intervals[2].push(lo, hi);
                intervals[3].push(-hi, -lo);
              }
            }
          });
        }
      }
      let best = Infinity;
      let bestDir = 0;
      intervals.forEach((flat, dir) => {
        const order = Array.from({ length: flat.length / 2 }, (_, i) => i).sort((u, v) => flat[2 * u]! - flat[2 * v]!);
        let t = 0;
        // Each interval (lo, hi) is open: at its ends the boxes are exactly 15.5 apart.
        for (const i of order) {
          if (flat[2 * i]! >= t) break;
          if (flat[2 * i + 1]! > t) t = Math.ceil(flat[2 * i + 1]!);
        }
        if (t < best) {
          best = t;
          bestDir = dir;
        }
      });
      if (best < window) return [{ x: best, y: 0 }, { x: -best, y: 0 }, { x: 0, y: best }, { x: 0, y: -best }][bestDir]!;
    }
  }

  /** The boxes at their final places. */
  result(): Map<string, Rect> {
    const out = new Map<string, Rect>();
    for (let t = 0; t < this.n; t++) {
      const r = this.rects[t]!;
      out.set(this.ids[t]!, this.dx[t] === 0 && this.dy[t] === 0 ? r : { x: r.x + this.dx[t]!, y: r.y + this.dy[t]!, width: r.width, height: r.height });
    }
    return out;
  }
}
