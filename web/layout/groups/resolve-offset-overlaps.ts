// Pushing moved subtrees apart so that they overlap neither each other nor the rest of the map.

import { NumberHeap } from './number-heap';
import { CLEARANCE, type OffsetOverlapInput, type OffsetOverlapResult, OverlapModel, type Push } from './overlap-model';
import { SpatialGrid } from './spatial-grid';

const HALF = CLEARANCE / 2;

/** Order-independent hash of one anchor's total push, as two 32-bit lanes. */
function pushHash(anchor: number, x: number, y: number): [number, number] {
  let h1 = Math.imul(anchor + 0x9e3779b9, 0x85ebca6b) ^ Math.imul(x | 0, 0xc2b2ae35) ^ Math.imul((y | 0) + 0x27d4eb2f, 0x165667b1);
  h1 = Math.imul(h1 ^ (h1 >>> 15), 0x2c1b3c6d);
  let h2 = Math.imul(anchor ^ 0x5bd1e995, 0x1b873593) + Math.imul((x | 0) ^ 0x68e31da4, 0xcc9e2d51) + Math.imul(y | 0, 0x38b34ae5);
  h2 = Math.imul(h2 ^ (h2 >>> 13), 0x297a2d39);
  return [h1 >>> 0, h2 >>> 0];
}

/**
 * Pushes the subtrees of anchored topics (those inside a dragged subtree) clear of each other
 * and of the rest of the map. Rounds take the first close pair in a fixed order and push the
 * deeper (or later) anchor's subtree away along the axis of smaller overlap; they stop when the
 * anchored topics come back to an earlier arrangement, when one anchor has been pushed 16 times,
 * or after at most min(128, max(32, 12 · anchors)) rounds; subtrees still too close are then
 * moved, one per round, by the smallest shift that clears them of everything.
 *
 * Close pairs are found through a grid of cells and kept in a heap ordered like the pair list,
 * so each round costs the moved subtree and its neighbours instead of all pairs, and the
 * fallback takes at most one round per anchor (a subtree cleared of everything stays clear).
 * On any map the result is that of scanning the whole pair list every round.
 */
export function resolveOffsetOverlaps(input: OffsetOverlapInput): OffsetOverlapResult {
  const m = new OverlapModel(input);
  if (m.anchorList.length === 0) return { rects: m.result(), resolved: true };

  let size = 0;
  const boxes = new Float64Array(4 * m.n);
  const fixed: number[] = [];
  for (let t = 0; t < m.n; t++) {
    const b = m.bounds(t);
    size += Math.max(b.width, b.height);
    boxes[4 * t] = b.x - HALF;
    boxes[4 * t + 1] = b.y - HALF;
    boxes[4 * t + 2] = b.x + b.width + HALF;
    boxes[4 * t + 3] = b.y + b.height + HALF;
    // Only topics inside moved subtrees ever move.
    if (m.anchor[t]! < 0) fixed.push(t);
  }
  const grid = new SpatialGrid(Math.max(32, (2 * size) / m.n + CLEARANCE), m.n, fixed, boxes);
  const place = (t: number, fresh: boolean): void => {
    const b = m.bounds(t);
    const args: [number, number, number, number, number] = [t, b.x - HALF, b.y - HALF, b.x + b.width + HALF, b.y + b.height + HALF];
    if (fresh) grid.insert(...args);
    else grid.move(...args);
  };
  for (let t = 0; t < m.n; t++) if (m.anchor[t]! >= 0) place(t, true);

  const heap = new NumberHeap();
  const queued = new Set<number>();
  const addPairsOf = (t: number): void => {
    const b = m.bounds(t);
    grid.query(b.x - HALF, b.y - HALF, b.x + b.width + HALF, b.y + b.height + HALF, (u) => {
      if (u === t || m.mover(t, u) === null) return;
      const key = m.pairKey(t, u);
      if (queued.has(key) || !m.close(t, u)) return;
      queued.add(key);
      heap.push(key);
    });
  };
  for (let t = 0; t < m.n; t++) if (m.anchor[t]! >= 0) addPairsOf(t);

  const firstClose = (): [number, number, number] | null => {
    for (;;) {
      const key = heap.peek();
      if (key === undefined) return null;
      const p = Math.floor(key / m.n);
      const q = key - p * m.n;
      if (m.close(p, q)) return m.mover(p, q);
      heap.pop();
      queued.delete(key);
    }
  };
  const moveSubtree = (a: number, v: Push): void => {
    const [from, to] = m.move(a, v.x, v.y);
    for (let k = from; k < to; k++) place(m.preorder[k]!, false);
    for (let k = from; k < to; k++) addPairsOf(m.preorder[k]!);
  };

  // Arrangements are told apart by each anchor's total push, which fixes every anchored topic's
  // place; a hash finds earlier rounds that may match, and the moves between them confirm it.
  const total = new Map<number, Push>();
  let h1 = 0;
  let h2 = 0;
  const log: [number, number, number][] = [];
  const roundsByHash = new Map<string, number[]>([['0,0', [0]]]);
  const sameAsRound = (earlier: number): boolean => {
    const sum = new Map<number, Push>();
    for (let i = earlier; i < log.length; i++) {
      const [a, x, y] = log[i]!;
      const s = sum.get(a) ?? { x: 0, y: 0 };
      s.x += x;
      s.y += y;
      sum.set(a, s);
    }
    for (const s of sum.values()) if (s.x !== 0 || s.y !== 0) return false;
    return true;
  };

  const rounds = Math.min(128, Math.max(32, 12 * m.anchorList.length));
  const previous = new Map<number, Push>();
  const pushes = new Map<number, number>();
  let resolved = false;
  for (let round = 0; round < rounds; round++) {
    const mv = firstClose();
    if (!mv) {
      resolved = true;
      break;
    }
    const [a, topic, other] = mv;
    const v = m.push(topic, other, previous.get(a));
    moveSubtree(a, v);
    previous.set(a, v);
    pushes.set(a, (pushes.get(a) ?? 0) + 1);

    const before = total.get(a) ?? { x: 0, y: 0 };
    const after = { x: before.x + v.x, y: before.y + v.y };
    total.set(a, after);
    const [o1, o2] = before.x === 0 && before.y === 0 ? [0, 0] : pushHash(a, before.x, before.y);
    const [n1, n2] = after.x === 0 && after.y === 0 ? [0, 0] : pushHash(a, after.x, after.y);
    h1 = (h1 - o1 + n1) >>> 0;
    h2 = (h2 - o2 + n2) >>> 0;
    log.push([a, v.x, v.y]);
    const hash = `${h1},${h2}`;
    const earlier = roundsByHash.get(hash);
    if (earlier?.some(sameAsRound) || pushes.get(a)! >= 16) break;
    if (earlier) earlier.push(log.length);
    else roundsByHash.set(hash, [log.length]);
  }

  for (let round = 0; !resolved; round++) {
    const mv = firstClose();
    if (!mv) {
      resolved = true;
      break;
    }
    if (round >= 2 * m.n) break;
    const a = mv[0];
    moveSubtree(a, m.clearingShift(a, (x0, y0, x1, y1, visit) => grid.query(x0 - HALF, y0 - HALF, x1 + HALF, y1 + HALF, visit)));
  }
  return { rects: m.result(), resolved };
}
