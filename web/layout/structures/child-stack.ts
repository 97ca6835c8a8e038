// Children laid one after another along one axis, as the logic chart, the org chart and the
// indented tree place them: which topics a structure places itself, the extent of every subtree
// along the axis, and each parent's row or column of children.

import { spaceAfter, spaceBefore, spaceBetween, type StackAxis } from './boundary-spacing';
import { enterChild, type LayoutContext, nestChild, placeNode, stackSpacing } from './context';
import { SubLayoutBuilder } from './sub-layout';
import type { NodeLayoutMeta, Rect, SubLayout } from './types';

/** How a structure stacks each parent's children. */
export interface ChildStackOptions {
  /** The axis children follow one another along. */
  axis: StackAxis;
  /** Space between neighbouring children. */
  gap: number;
  /**
   * True when the children follow their parent along the axis (a subtree's extent is the topic,
   * a gap and its children); false when they stand beside it (the larger of the two).
   */
  follow: boolean;
  /** True when a topic sits centred in its subtree's extent along the axis, false at its start. */
  centred: boolean;
  /** True when children reach from their anchor line towards larger coordinates across the axis. */
  forward: boolean;
  /** Meta of every topic the structure places itself. */
  meta: NodeLayoutMeta;
}

/**
 * One structure's stacked topics. Built in two passes: the constructor collects the topics in
 * preorder and measures their subtrees, children before parents; `place` then lays out one
 * parent's children at a time, parents before children.
 */
export class ChildStack {
  /**
   * Preorder of the topics the structure places itself; a child heading a structure of its own
   * is laid out as a nested box (kept in `subs`) and not entered. The builder adopts this list,
   * so merged boxes append their topics after the first `placedCount`.
   */
  readonly order: number[] = [];
  /** Number of topics the structure places itself. */
  readonly placedCount: number;
  /** Nested boxes by the child heading them. */
  readonly subs = new Map<number, SubLayout>();
  /** Extent along the axis of each placed topic's subtree, or of a nested box (run scratch, by node). */
  readonly extents: Float64Array;
  /** Collects the structure's box. */
  readonly builder: SubLayoutBuilder;
  private readonly vertical: boolean;
  private readonly gap: number;
  private readonly follow: boolean;
  private readonly centred: boolean;
  private readonly forward: boolean;
  private readonly meta: NodeLayoutMeta;

  /**
   * `stackLengths`, when given, receives for every parent the length of its children's stack
   * alone (for structures that centre it within a wider parent).
   */
  constructor(
    private readonly ctx: LayoutContext,
    private readonly root: number,
    private readonly depth: number,
    options: ChildStackOptions,
    stackLengths?: Float64Array,
  ) {
    this.vertical = options.axis === 'vertical';
    this.gap = options.gap;
    this.follow = options.follow;
    this.centred = options.centred;
    this.forward = options.forward;
    this.meta = options.meta;
    this.extents = ctx.scratch;
    this.collect();
    this.placedCount = this.order.length;
    this.measure(stackLengths);
    this.builder = new SubLayoutBuilder(ctx, this.order);
  }

  private collect(): void {
    const { ctx, root, depth, order, subs, extents } = this;
    const { childStart, childList } = ctx.index;
    const stack = [root];
    while (stack.length > 0) {
      const node = stack.pop()!;
      order.push(node);
      for (let i = childStart[node + 1]! - 1; i >= childStart[node]!; i--) {
        const child = childList[i]!;
        const spec = enterChild(ctx, node, child, root, depth);
        if (spec) {
          const sub = nestChild(ctx, child, spec, depth);
          subs.set(child, sub);
          extents[child] = this.vertical ? sub.height : sub.width;
        } else {
          stack.push(child);
        }
      }
    }
  }

  private measure(stackLengths: Float64Array | undefined): void {
    const { ctx, root, depth, order, extents, gap } = this;
    const { childStart, childList } = ctx.index;
    const ownSize = this.vertical ? ctx.index.height : ctx.index.width;
    const axis: StackAxis = this.vertical ? 'vertical' : 'horizontal';
    for (let o = order.length - 1; o >= 0; o--) {
      const node = order[o]!;
      const first = childStart[node]!;
      const count = childStart[node + 1]! - first;
      if (count === 0) {
        extents[node] = ownSize[node]!;
        continue;
      }
      // Frames round the end children reserve room except at the top-level root, where nothing
      // follows the stack; children following their parent keep the start room there too.
      const outer = node !== root || depth > 0;
      const spacing = stackSpacing(ctx, node, axis);
      let length = gap * (count - 1);
      if (this.follow || outer) length += spaceBefore(spacing, 0) + (outer ? spaceAfter(spacing, count - 1) : 0);
      for (let i = 0; i < count; i++) {
        length += extents[childList[first + i]!]!;
        if (i + 1 < count) length += spaceBetween(spacing, i, i + 1);
      }
      if (this.follow) {
        extents[node] = ownSize[node]! + gap + length;
      } else {
        if (stackLengths) stackLengths[node] = length;
        extents[node] = Math.max(ownSize[node]!, length);
      }
    }
  }

  /**
   * Lays out `parent`'s children one after another from `start` along the axis, each against the
   * line `anchor` across it. Nested boxes are merged into the builder, their rects recorded in
   * `boxes` when given.
   */
  place(parent: number, start: number, anchor: number, boxes?: Map<number, Rect>): void {
    const { ctx, extents, gap, vertical, centred, forward, meta, subs, builder } = this;
    const { childStart, childList, width, height } = ctx.index;
    const first = childStart[parent]!;
    const count = childStart[parent + 1]! - first;
    const outer = parent !== this.root || this.depth > 0;
    const spacing = stackSpacing(ctx, parent, vertical ? 'vertical' : 'horizontal');
    let position = start + (this.follow || outer ? spaceBefore(spacing, 0) : 0);
    for (let i = 0; i < count; i++) {
      const child = childList[first + i]!;
      const sub = subs.get(child);
      if (sub) {
        const across = forward ? anchor : anchor - (vertical ? sub.width : sub.height);
        const x = vertical ? across : position;
        const y = vertical ? position : across;
        builder.merge(sub, x, y);
        boxes?.set(child, { x, y, width: sub.width, height: sub.height });
      } else {
        const alongSize = vertical ? height[child]! : width[child]!;
        const along = centred ? position + (extents[child]! - alongSize) / 2 : position;
        const across = forward ? anchor : anchor - (vertical ? width[child]! : height[child]!);
        placeNode(ctx, child, vertical ? across : along, vertical ? along : across, meta);
      }
      position += extents[child]! + gap + (i + 1 < count ? spaceBetween(spacing, i, i + 1) : 0);
    }
  }
}
