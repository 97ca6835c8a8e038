// A top-level horizontal tree run of a kept layouter: a subtree whose topics did not change and
// whose head stands exactly where it stood in the previous run is placed exactly as before, so it
// is copied (its edges shared with the previous result) instead of being placed again.

import type { ChildStack } from './child-stack';
import type { LayoutContext } from './context';
import { earlierIndex, type KeptPlacement, type PlacementMemo } from './kept-placement';
import type { NodeLayoutMeta } from './types';

/** Copies unchanged subtrees from the previous run and keeps this run's placement for the next. */
export class KeptSubtrees {
  /** Placed topics in each topic's subtree, itself included (by node). */
  private readonly size: Int32Array;
  /** 1 for a topic with a nested box somewhere below it: such subtrees are always placed again. */
  private readonly boxBelow: Uint8Array;
  private readonly edgeAt: Int32Array;
  private readonly previous: PlacementMemo | null;

  constructor(
    private readonly ctx: LayoutContext,
    private readonly kept: KeptPlacement,
    private readonly stack: ChildStack,
    private readonly key: string,
  ) {
    const { order, placedCount, subs } = stack;
    const { count, parent, childStart, childList } = ctx.index;
    const size = new Int32Array(count);
    const boxBelow = new Uint8Array(count);
    // Reverse preorder meets children before their parents.
    for (let o = placedCount - 1; o >= 0; o--) {
      const node = order[o]!;
      size[node]! += 1;
      if (subs.size > 0) for (let i = childStart[node]!; i < childStart[node + 1]!; i++) if (subs.has(childList[i]!)) boxBelow[node] = 1;
      if (o > 0) {
        const up = parent[node]!;
        size[up]! += size[node]!;
        if (boxBelow[node] === 1) boxBelow[up] = 1;
      }
    }
    this.size = size;
    this.boxBelow = boxBelow;
    this.edgeAt = new Int32Array(placedCount + 1);
    this.previous = kept.previous !== null && kept.previous.key === key ? kept.previous : null;
  }

  /**
   * Called as the run reaches position `o` of its preorder: copies the subtree of the topic there
   * when it can, and answers how many placed topics it copied (0: the run places it itself).
   */
  copy(o: number, meta: NodeLayoutMeta): number {
    const { ctx, kept, stack, edgeAt } = this;
    const builder = stack.builder;
    edgeAt[o] = builder.edges.length;
    const previous = this.previous;
    if (previous === null || o === 0) return 0;
    const node = stack.order[o]!;
    const size = this.size[node]!;
    if (size < 2 || this.boxBelow[node] === 1 || kept.changedBelow[node] === 1) return 0;
    const old = earlierIndex(kept, node);
    if (old < 0) return 0;
    const oldPosition = previous.position[old]!;
    if (oldPosition < 0 || previous.size[old] !== size) return 0;
    if (previous.x[old] !== ctx.x[node] || previous.y[old] !== ctx.y[node] || previous.depth[old] !== ctx.index.depth[node]) return 0;
    const branch = ctx.branch[node]!;
    if ((branch < 0 ? -1 : earlierIndex(kept, branch)) !== previous.branch[old]) return 0;

    const { order } = stack;
    const { width, height } = ctx.index;
    const edgeBase = previous.edgeAt[oldPosition]!;
    for (let k = 1; k < size; k++) {
      const n = order[o + k]!;
      const was = previous.order[oldPosition + k]!;
      ctx.x[n] = previous.x[was]!;
      ctx.y[n] = previous.y[was]!;
      ctx.w[n] = width[n]!;
      ctx.h[n] = height[n]!;
      ctx.meta[n] = meta;
      edgeAt[o + k] = edgeAt[o]! + previous.edgeAt[oldPosition + k]! - edgeBase;
    }
    builder.adoptShared(previous.edges, edgeBase, previous.edgeAt[oldPosition + size]!);
    kept.copied += size - 1;
    return size;
  }

  /** Called once every position is handled, before the box is finished. */
  end(): void {
    this.edgeAt[this.stack.placedCount] = this.stack.builder.edges.length;
  }

  /** Keeps this run's placement for the next run, unless finishing the box moved it. */
  keep(moved: boolean): void {
    if (moved) {
      this.kept.keep(null);
      return;
    }
    const { ctx, stack } = this;
    const placedCount = stack.placedCount;
    const order = new Int32Array(placedCount);
    const position = new Int32Array(ctx.index.count).fill(-1);
    for (let o = 0; o < placedCount; o++) {
      order[o] = stack.order[o]!;
      position[stack.order[o]!] = o;
    }
    this.kept.keep({
      key: this.key,
      order,
      position,
      size: this.size,
      edgeAt: this.edgeAt,
      edges: stack.builder.edges,
      x: ctx.x.slice(),
      y: ctx.y.slice(),
      depth: ctx.index.depth,
      branch: ctx.branch.slice(),
    });
  }
}
