// Picking the candidate curve with the lowest score, hits · 100000 + s, counting as few hits as
// possible.

export const HIT_WEIGHT = 100000;

export interface ScoredCandidate {
  /** Length with its detour surcharge and side penalties. */
  s: number;
  /** Position in side order: of two equal scores the earlier candidate wins. */
  order: number;
}

/**
 * The candidate with the lowest score, the earliest in side order among equals: the same choice
 * as scoring every candidate in side order and keeping a strictly better one. Counting hits is
 * the expensive part, so candidates are counted in order of s: once a score is known, a candidate
 * whose s is above it cannot win, and the others are counted only up to the number of hits that
 * could still let them win or tie. `countHits(candidate, limit)` gives the hits, or `limit` when
 * there are at least that many.
 */
export function lowestScore<C extends ScoredCandidate>(candidates: readonly C[], countHits: (candidate: C, limit: number) => number): C | undefined {
  const sorted = [...candidates].sort((u, v) => u.s - v.s || u.order - v.order);
  let best = Infinity;
  let chosen: C | undefined;
  for (const c of sorted) {
    if (c.s > best) break;
    const limit = best === Infinity ? Number.MAX_SAFE_INTEGER : Math.floor((best - c.s) / HIT_WEIGHT) + 1;
    const score = countHits(c, limit) * HIT_WEIGHT + c.s;
    if (score < best || (score === best && chosen !== undefined && c.order < chosen.order)) {
      best = score;
      chosen = c;
    }
  }
  return chosen;
}
