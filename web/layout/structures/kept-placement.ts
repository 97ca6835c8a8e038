// What the previous run of a layouter left for the next one, and how the next one tells which of
// its subtrees it may copy instead of placing them again.

import type { LayoutEdge } from './types';

/**
 * The placement of the previous run's top-level structure, when that structure places every
 * subtree from its parent's box alone (the horizontal tree) and did not move its parts afterwards.
 * Arrays by node hold the previous run's node indices.
 */
export interface PlacementMemo {
  /** Structure, direction and connector style the placement was made with. */
  readonly key: string;
  /** The placed topics in preorder. */
  readonly order: Int32Array;
  /** Position of each topic in `order`, −1 for one that was not placed there. */
  readonly position: Int32Array;
  /** Number of placed topics in each topic's subtree, itself included. */
  readonly size: Int32Array;
  /** Number of edges collected before each position in `order` was handled (and in all, at the end). */
  readonly edgeAt: Int32Array;
  /** The edges as handed out; they are never moved again. */
  readonly edges: readonly LayoutEdge[];
  readonly x: Float64Array;
  readonly y: Float64Array;
  readonly depth: Int32Array;
  readonly branch: Int32Array;
}

/** What a run of a kept layouter knows about the run before it. */
export interface KeptPlacement {
  /** The previous run's index of each topic (−1 for a new one); null when the indices are the same. */
  readonly earlier: Int32Array | null;
  /** 1 for a topic whose subtree holds a topic that is new or changed since the previous run. */
  readonly changedBelow: Uint8Array;
  /** The previous run's top-level placement, if it left one. */
  readonly previous: PlacementMemo | null;
  /** Keeps this run's top-level placement for the next run (null: nothing to keep). */
  keep(memo: PlacementMemo | null): void;
  /** Counts the topics this run copied from the previous one. */
  copied: number;
}

/** The previous run's index of a topic, −1 for one it did not have. */
export function earlierIndex(kept: KeptPlacement, node: number): number {
  return kept.earlier === null ? node : kept.earlier[node]!;
}
