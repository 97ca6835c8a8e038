// Picking the candidate curve with the lowest score, hits · 100000 + s, counting as few hits as
// possible.

/** Score a topic crossed adds: any crossing costs more than any length. */
export const HIT_WEIGHT = 100000;
/**
 * Hits a count carries on for at least, once resumed: a resumed count redoes the halvings of the
 * curve's pieces, which costs about as much as finding a few hits.
 */
export const COUNT_STEP = 6;

/** A candidate curve with the parts of its score known before hits are counted. */
export interface ScoredCandidate {
  /** Length with its detour surcharge and side penalties, or a lower bound of it (see `lowestScore`). */
  s: number;
  /** Position in side order: of two equal scores the earlier candidate wins. */
  order: number;
}

/**
 * The candidate with the lowest score, the earliest in side order among equals: the same choice
 * as scoring every candidate in side order and keeping a strictly better one.
 *
 * Counting hits is the expensive part, and on crowded maps most candidates cross many topics, so
 * the search is best first over lower bounds: each candidate's bound is the hits counted so far
 * times the weight plus s. The candidate with the lowest bound is counted on only until its bound
 * passes the runner-up's (and at least `COUNT_STEP` hits further); once the lowest bound is an
 * exact score, no other candidate can beat it. A candidate is only counted on while its bound is
 * at most the winner's score, so never more than `COUNT_STEP` hits past what could let it win.
 *
 * `countHits(candidate, limit)` gives the hits, or `limit` when there are at least that many. It
 * is called again for the same candidate with a larger limit, so it should carry on from where it
 * stopped rather than count from the start.
 *
 * With `exactS`, each candidate's `s` is only a lower bound and `exactS(candidate)` gives the
 * real one; bounds serve as well as scores until a candidate's hits are known exactly, which is
 * when it is asked for. Candidates shown to lose by their hits alone, most of them on crowded
 * maps, never need theirs.
 */
export function lowestScore<C extends ScoredCandidate>(
  candidates: readonly C[],
  countHits: (candidate: C, limit: number) => number,
  exactS?: (candidate: C) => number,
): C | undefined {
  const n = candidates.length;
  if (n === 0) return undefined;
  const known = new Float64Array(n);
  const exact = new Uint8Array(n);
  const key = new Float64Array(n);
  const order = new Float64Array(n);
  /** Each candidate's s, or its lower bound until the hits are exact. */
  const sOf = new Float64Array(n);
  // A binary heap of candidate indices, lowest bound first.
  const heap = new Int32Array(n);
  for (let i = 0; i < n; i++) {
    key[i] = sOf[i] = candidates[i]!.s;
    order[i] = candidates[i]!.order;
    heap[i] = i;
  }
  const before = (i: number, j: number): boolean => key[i]! < key[j]! || (key[i] === key[j] && order[i]! < order[j]!);

  const siftDown = (at: number): void => {
    const item = heap[at]!;
    for (;;) {
      let child = 2 * at + 1;
      if (child >= n) break;
      if (child + 1 < n && before(heap[child + 1]!, heap[child]!)) child++;
      if (!before(heap[child]!, item)) break;
      heap[at] = heap[child]!;
      at = child;
    }
    heap[at] = item;
  };
  for (let at = (n >> 1) - 1; at >= 0; at--) siftDown(at);

  for (;;) {
    const i = heap[0]!;
    if (exact[i]) return candidates[i];
    const c = candidates[i]!;
    let limit = Number.MAX_SAFE_INTEGER;
    if (n > 1) {
      const runnerUp = n > 2 && before(heap[2]!, heap[1]!) ? heap[2]! : heap[1]!;
      // Enough hits to put this candidate's bound above the runner-up's.
      limit = Math.max(known[i]! + COUNT_STEP, Math.floor((key[runnerUp]! - sOf[i]!) / HIT_WEIGHT) + 1);
    }
    const hits = countHits(c, limit);
    known[i] = hits;
    if (hits < limit) {
      exact[i] = 1;
      if (exactS) sOf[i] = exactS(c);
    }
    key[i] = hits * HIT_WEIGHT + sOf[i]!;
    siftDown(0);
  }
}
