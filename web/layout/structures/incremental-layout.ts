// A layouter kept between runs of one sheet. It gives the same result as `computeLayout` on every
// input, and spends less on a run that follows a small change: it keeps the tree index while the
// topics and their parents stay the same, lays out again only the nested boxes whose subtrees
// changed, copies the unchanged subtrees of a top-level horizontal tree that stand where they
// stood, and hands out the earlier rect records of topics that did not move.

import { emptyLayout, indexedOverrides, isStructuredInput, layoutIndexed, type RectRecords } from './compute-layout';
import type { LayoutContext } from './context';
import { layoutStructure } from './dispatch';
import type { KeptPlacement, PlacementMemo } from './kept-placement';
import { buildTreeIndex, type TreeIndex } from './tree-index';
import { copyDecoration } from './sub-layout';
import type { CubicSegment, LayoutDecoration, LayoutEdge, LayoutInput, LayoutNode, LayoutResult, LayoutSpec, NodeLayoutMeta, Rect, SubLayout } from './types';

/**
 * A nested box as its structure left it (normalised, before its parent moved it), with what it
 * was laid out for. An entry is dropped as soon as any topic of its subtree changes, so one that
 * is still kept describes its subtree as it is.
 */
interface BoxEntry {
  /** The run whose node indices `nodes` holds; older entries are re-indexed through `ids`. */
  generation: number;
  nodes: Int32Array;
  ids: string[];
  x: Float64Array;
  y: Float64Array;
  w: Float64Array;
  h: Float64Array;
  meta: NodeLayoutMeta[];
  /**
   * The box's edges as first made, read for their names only: their pieces are moved in place
   * once the box is merged, so the pieces in the box's own coordinates are kept in `pieces`.
   */
  edges: LayoutEdge[];
  /** Number of pieces of each edge. */
  pieceCounts: Int32Array;
  /** Every edge piece's eight numbers, in order. */
  pieces: Float64Array;
  /** Copies in the box's own coordinates; copied again on every use. */
  decorations: LayoutDecoration[];
  width: number;
  height: number;
  hasOverrideBoundary: boolean;
  structure: LayoutSpec['structure'];
  direction: LayoutSpec['direction'];
  depth: number;
  branchRootId: string | null;
  level: number;
}

function sameSpec(a: LayoutSpec | undefined, b: LayoutSpec | undefined): boolean {
  return a === b || (a !== undefined && b !== undefined && a.structure === b.structure && a.direction === b.direction);
}

/** Everything of an input besides its topics that a nested box depends on. */
function settingsKey(input: LayoutInput, structured: boolean): string {
  const gap = input.gap;
  return JSON.stringify([structured, input.direction, gap?.x, gap?.y, input.lineShape, input.groups?.boundaries ?? []]);
}

/**
 * Lays out successive versions of one sheet, reusing the work of the previous run where the
 * topics did not change. Its results equal `computeLayout`'s exactly; it is owned by whatever
 * lays the same sheet out again and again (the canvas of one sheet) and dropped with it.
 */
export class IncrementalLayout {
  private index: TreeIndex | null = null;
  private parentIds: (string | null)[] = [];
  private overrides: ReadonlyArray<LayoutSpec | undefined> = [];
  private rects: (Rect | undefined)[] = [];
  private settings = '';
  private generation = 0;
  private readonly boxes = new Map<string, BoxEntry>();
  private placement: PlacementMemo | null = null;
  /** This run's index of each topic of the run before, −1 for one that is gone. */
  private later: Int32Array | null = null;
  private reused = 0;
  private copied = 0;

  /** How many nested boxes the last run put back from earlier runs instead of laying them out. */
  get reusedBoxes(): number {
    return this.reused;
  }

  /** How many topics the last run copied from the previous run's placement instead of placing them. */
  get copiedTopics(): number {
    return this.copied;
  }

  /** Lays out `input` as `computeLayout` would. */
  layout(input: LayoutInput): LayoutResult {
    const nodes = input.nodes;
    if (nodes.length === 0) {
      this.forget();
      return emptyLayout(input);
    }
    const structured = isStructuredInput(input);
    const settings = settingsKey(input, structured);
    if (settings !== this.settings) {
      this.boxes.clear();
      this.placement = null;
      this.settings = settings;
    }
    const previous = this.index;
    const sameTree = previous !== null && this.sameTopology(nodes);
    const index = sameTree ? resized(previous, nodes) : buildTreeIndex(nodes);
    const overrides = structured ? indexedOverrides(index, input.nodeLayouts) : [];
    // Earlier index of each topic, −1 for a topic the previous run did not have.
    const earlier = sameTree ? null : this.earlierIndices(index);
    if (!sameTree) {
      this.later = laterIndices(earlier!, previous?.count ?? 0);
      this.generation++;
      this.parentIds = nodes.map((n) => n.parentId);
    }
    const changedBelow = this.markChanged(index, overrides, earlier);
    if (!sameTree) this.dropMissing(index);
    let placement: PlacementMemo | null = null;
    const kept: KeptPlacement = {
      earlier,
      changedBelow,
      previous: this.placement,
      keep: (memo) => {
        placement = memo;
      },
      copied: 0,
    };

    this.reused = 0;
    const oldRects = this.rects;
    const rects = new Array<Rect | undefined>(index.count);
    const rectFor: RectRecords = (n, x, y, width, height) => {
      const old = earlier === null ? n : earlier[n]!;
      const was = old >= 0 ? oldRects[old] : undefined;
      const rect = was !== undefined && was.x === x && was.y === y && was.width === width && was.height === height ? was : { x, y, width, height };
      rects[n] = rect;
      return rect;
    };
    const result = layoutIndexed(input, index, structured ? overrides : null, this.nest, rectFor, kept);
    this.placement = placement;
    this.copied = kept.copied;
    this.index = index;
    this.overrides = overrides;
    this.rects = rects;
    return result;
  }

  /** Forgets every earlier run. */
  private forget(): void {
    this.index = null;
    this.parentIds = [];
    this.overrides = [];
    this.rects = [];
    this.boxes.clear();
    this.placement = null;
    this.later = null;
  }

  /** True when `nodes` lists the same ids with the same parents, in the same order, as the previous run. */
  private sameTopology(nodes: readonly LayoutNode[]): boolean {
    const { ids } = this.index!;
    const parentIds = this.parentIds;
    if (nodes.length !== ids.length) return false;
    for (let i = 0; i < nodes.length; i++) {
      const node = nodes[i]!;
      if (node.id !== ids[i] || node.parentId !== parentIds[i]) return false;
    }
    return true;
  }

  private earlierIndices(index: TreeIndex): Int32Array {
    const earlier = new Int32Array(index.count).fill(-1);
    const previous = this.index;
    if (previous === null) return earlier;
    const { ids } = index;
    const oldIds = previous.ids;
    // An edit inserts or removes a run of topics, so the rest keep their order: each topic is
    // first looked for one place on from where the last one was found, and by id only when that fails.
    // A repeated id found at its later, unplaced occurrence counts as new, which only costs reuse.
    let shift = 0;
    for (let i = 0; i < index.count; i++) {
      if (index.depth[i]! < 0) continue;
      const id = ids[i]!;
      let old = i + shift;
      if (old >= oldIds.length || oldIds[old] !== id) {
        const found = previous.indexById.get(id);
        if (found === undefined) continue;
        old = found;
        shift = old - i;
      }
      if (previous.depth[old]! >= 0) earlier[i] = old;
    }
    return earlier;
  }

  /**
   * Marks every topic above a changed one (new, moved, resized, restructured, or with other
   * children than before) and drops its box, so that only boxes of unchanged subtrees remain.
   */
  private markChanged(index: TreeIndex, overrides: ReadonlyArray<LayoutSpec | undefined>, earlier: Int32Array | null): Uint8Array {
    const changedBelow = new Uint8Array(index.count);
    // With nothing kept there is nothing to tell apart.
    if (this.boxes.size === 0 && this.placement === null) return changedBelow;
    const previous = this.index;
    for (let i = 0; i < index.count; i++) {
      if (index.depth[i]! < 0 || !this.changed(index, previous, overrides, earlier, i)) continue;
      for (let n = i; n >= 0 && changedBelow[n] === 0; n = index.parent[n]!) {
        changedBelow[n] = 1;
        this.boxes.delete(index.ids[n]!);
      }
    }
    return changedBelow;
  }

  private changed(
    index: TreeIndex,
    previous: TreeIndex | null,
    overrides: ReadonlyArray<LayoutSpec | undefined>,
    earlier: Int32Array | null,
    i: number,
  ): boolean {
    const old = earlier === null ? i : earlier[i]!;
    if (previous === null || old < 0) return true;
    if (index.width[i] !== previous.width[old] || index.height[i] !== previous.height[old]) return true;
    if (!sameSpec(overrides[i], this.overrides[old])) return true;
    if (earlier === null) return false;
    const parent = index.parent[i]!;
    const oldParent = previous.parent[old]!;
    if ((parent < 0) !== (oldParent < 0) || (parent >= 0 && index.ids[parent] !== previous.ids[oldParent])) return true;
    const first = index.childStart[i]!;
    const count = index.childStart[i + 1]! - first;
    const oldFirst = previous.childStart[old]!;
    if (count !== previous.childStart[old + 1]! - oldFirst) return true;
    for (let k = 0; k < count; k++) {
      if (index.ids[index.childList[first + k]!] !== previous.ids[previous.childList[oldFirst + k]!]) return true;
    }
    return false;
  }

  private dropMissing(index: TreeIndex): void {
    for (const id of this.boxes.keys()) {
      const i = index.indexById.get(id);
      if (i === undefined || index.depth[i]! < 0) this.boxes.delete(id);
    }
  }

  /** Lays out a nested box, or puts back the kept one when its subtree and its setting are unchanged. */
  private readonly nest = (ctx: LayoutContext, root: number, spec: LayoutSpec, depth: number, branchRoot: number): SubLayout => {
    const { ids, depth: levels } = ctx.index;
    const rootId = ids[root]!;
    const branchRootId = branchRoot >= 0 ? ids[branchRoot]! : null;
    const entry = this.boxes.get(rootId);
    if (
      entry !== undefined &&
      entry.structure === spec.structure &&
      entry.direction === spec.direction &&
      entry.depth === depth &&
      entry.branchRootId === branchRootId &&
      entry.level === levels[root] &&
      this.reindex(ctx.index, entry)
    ) {
      this.reused++;
      return restore(ctx, root, branchRoot, entry);
    }
    const sub = layoutStructure(ctx, root, spec, depth, branchRoot);
    this.boxes.set(rootId, this.snapshot(ctx, sub, spec, depth, branchRootId));
    return sub;
  };

  private reindex(index: TreeIndex, entry: BoxEntry): boolean {
    if (entry.generation === this.generation) return true;
    const nodes = new Int32Array(entry.ids.length);
    // A box from the run just before moves by the indices' map; an older one is found by its ids.
    const later = entry.generation === this.generation - 1 ? this.later : null;
    for (let k = 0; k < nodes.length; k++) {
      const n = later !== null ? later[entry.nodes[k]!]! : (index.indexById.get(entry.ids[k]!) ?? -1);
      if (n < 0) return false;
      nodes[k] = n;
    }
    entry.nodes = nodes;
    entry.generation = this.generation;
    return true;
  }

  private snapshot(ctx: LayoutContext, sub: SubLayout, spec: LayoutSpec, depth: number, branchRootId: string | null): BoxEntry {
    const count = sub.nodes.length;
    const nodes = Int32Array.from(sub.nodes);
    const ids = new Array<string>(count);
    const x = new Float64Array(count);
    const y = new Float64Array(count);
    const w = new Float64Array(count);
    const h = new Float64Array(count);
    const meta = new Array<NodeLayoutMeta>(count);
    for (let k = 0; k < count; k++) {
      const n = nodes[k]!;
      ids[k] = ctx.index.ids[n]!;
      x[k] = ctx.x[n]!;
      y[k] = ctx.y[n]!;
      w[k] = ctx.w[n]!;
      h[k] = ctx.h[n]!;
      meta[k] = ctx.meta[n]!;
    }
    return {
      generation: this.generation,
      nodes,
      ids,
      x,
      y,
      w,
      h,
      meta,
      ...edgePieces(sub.edges),
      decorations: sub.decorations.map(copyDecoration),
      width: sub.width,
      height: sub.height,
      hasOverrideBoundary: sub.hasOverrideBoundary,
      structure: spec.structure,
      direction: spec.direction,
      depth,
      branchRootId,
      level: ctx.index.depth[sub.root]!,
    };
  }
}

/** The inverse of `earlier`: for each topic of the previous run, its index now (−1 when gone). */
function laterIndices(earlier: Int32Array, previousCount: number): Int32Array {
  const later = new Int32Array(previousCount).fill(-1);
  for (let i = 0; i < earlier.length; i++) if (earlier[i]! >= 0) later[earlier[i]!] = i;
  return later;
}

/** A box's edges with their pieces as numbers: far cheaper to keep than copies of the records. */
function edgePieces(edges: LayoutEdge[]): Pick<BoxEntry, 'edges' | 'pieceCounts' | 'pieces'> {
  const pieceCounts = new Int32Array(edges.length);
  let total = 0;
  for (let e = 0; e < edges.length; e++) total += pieceCounts[e] = edges[e]!.segments.length;
  const pieces = new Float64Array(total * 8);
  let at = 0;
  for (const edge of edges) {
    for (const s of edge.segments) {
      pieces[at] = s.x1;
      pieces[at + 1] = s.y1;
      pieces[at + 2] = s.c1x;
      pieces[at + 3] = s.c1y;
      pieces[at + 4] = s.c2x;
      pieces[at + 5] = s.c2y;
      pieces[at + 6] = s.x2;
      pieces[at + 7] = s.y2;
      at += 8;
    }
  }
  return { edges, pieceCounts, pieces };
}

/** Fresh edge records of a kept box, in the box's own coordinates. */
function edgesFromPieces(entry: BoxEntry): LayoutEdge[] {
  const { edges, pieceCounts, pieces } = entry;
  const out = new Array<LayoutEdge>(edges.length);
  let at = 0;
  for (let e = 0; e < edges.length; e++) {
    const { id, parentId, childId, level, branchRootId, kind } = edges[e]!;
    const segments = new Array<CubicSegment>(pieceCounts[e]!);
    for (let k = 0; k < segments.length; k++, at += 8) {
      segments[k] = {
        x1: pieces[at]!,
        y1: pieces[at + 1]!,
        c1x: pieces[at + 2]!,
        c1y: pieces[at + 3]!,
        c2x: pieces[at + 4]!,
        c2y: pieces[at + 5]!,
        x2: pieces[at + 6]!,
        y2: pieces[at + 7]!,
      };
    }
    out[e] = { id, parentId, childId, level, branchRootId, kind, segments };
  }
  return out;
}

/** The previous run's index with the sizes of `nodes`, for a run over the same topics. */
function resized(previous: TreeIndex, nodes: readonly LayoutNode[]): TreeIndex {
  const width = new Float64Array(previous.count);
  const height = new Float64Array(previous.count);
  for (let i = 0; i < nodes.length; i++) {
    // Repeated and unreachable topics are never placed; their sizes stay 0.
    if (previous.depth[i]! < 0) continue;
    width[i] = nodes[i]!.width;
    height[i] = nodes[i]!.height;
  }
  return { ...previous, width, height };
}

/** Writes a kept box back into the run: every box topic's place and meta, and fresh copies of its parts. */
function restore(ctx: LayoutContext, root: number, branchRoot: number, entry: BoxEntry): SubLayout {
  const { x, y, w, h, meta, branch } = ctx;
  const nodes = entry.nodes;
  const list = new Array<number>(nodes.length);
  for (let k = 0; k < nodes.length; k++) {
    const n = nodes[k]!;
    list[k] = n;
    x[n] = entry.x[k]!;
    y[n] = entry.y[k]!;
    w[n] = entry.w[k]!;
    h[n] = entry.h[k]!;
    meta[n] = entry.meta[k];
    // Inside a nested box every topic belongs to the branch of the box's root.
    branch[n] = branchRoot;
  }
  return {
    root,
    rootId: ctx.index.ids[root]!,
    width: entry.width,
    height: entry.height,
    nodes: list,
    edges: edgesFromPieces(entry),
    decorations: entry.decorations.map(copyDecoration),
    hasOverrideBoundary: entry.hasOverrideBoundary,
  };
}
