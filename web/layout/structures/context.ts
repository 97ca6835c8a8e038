import { boundaryGap, boundarySpans, type StackAxis, type StackSpacing } from './boundary-spacing';
import type { Boundary } from '../../model/index';
import type { KeptPlacement } from './kept-placement';
import type { TreeIndex } from './tree-index';
import type {
  CollapseFlow,
  CubicSegment,
  LayoutDirection,
  LayoutEdge,
  LayoutEdgeKind,
  LayoutGap,
  LayoutSpec,
  LayoutStructure,
  LineShape,
  NodeLayoutMeta,
  Rect,
  SubLayout,
} from './types';

/**
 * How deeply per-topic override boxes may nest. Nested boxes are the only place where the
 * engine recurses; an override below this depth is ignored (the topic follows its parent's
 * structure), so a crafted document cannot exhaust the stack.
 */
export const MAX_OVERRIDE_NESTING = 48;

/** Lays out a child's subtree as a nested box with its own structure. */
export type NestLayout = (ctx: LayoutContext, root: number, spec: LayoutSpec, depth: number, branchRoot: number) => SubLayout;

/** State of one layout run. Placement arrays are indexed like the tree index. */
export interface LayoutContext {
  readonly index: TreeIndex;
  readonly gap: LayoutGap;
  readonly lineShape: LineShape;
  /** Valid per-topic specs by node index. */
  readonly overrides: ReadonlyArray<LayoutSpec | undefined>;
  readonly boundariesByParent: ReadonlyMap<string, readonly Boundary[]>;
  readonly x: Float64Array;
  readonly y: Float64Array;
  readonly w: Float64Array;
  readonly h: Float64Array;
  readonly meta: (NodeLayoutMeta | undefined)[];
  /** Branch root (first-level topic) of each placed node, −1 for none. */
  readonly branch: Int32Array;
  /** Per-node working values; each node is handled by exactly one structure run. */
  readonly scratch: Float64Array;
  readonly scratch2: Float64Array;
  readonly metaCache: Map<string, NodeLayoutMeta>;
  readonly nest: NestLayout;
  /** What the previous run of a kept layouter left, or null for a run on its own. */
  readonly kept: KeptPlacement | null;
}

/** Fresh state for one layout run over an indexed tree. */
export function createContext(
  index: TreeIndex,
  gap: LayoutGap,
  lineShape: LineShape,
  overrides: ReadonlyArray<LayoutSpec | undefined>,
  boundaries: readonly Boundary[],
  nest: NestLayout,
  kept: KeptPlacement | null = null,
): LayoutContext {
  const count = index.count;
  const boundariesByParent = new Map<string, Boundary[]>();
  for (const boundary of boundaries) {
    if (boundary.parentId === null) continue;
    let list = boundariesByParent.get(boundary.parentId);
    if (list === undefined) boundariesByParent.set(boundary.parentId, (list = []));
    list.push(boundary);
  }
  return {
    index,
    gap,
    lineShape,
    overrides,
    boundariesByParent,
    x: new Float64Array(count),
    y: new Float64Array(count),
    w: new Float64Array(count),
    h: new Float64Array(count),
    meta: new Array<NodeLayoutMeta | undefined>(count),
    branch: new Int32Array(count).fill(-1),
    scratch: new Float64Array(count),
    scratch2: new Float64Array(count),
    metaCache: new Map(),
    nest,
    kept,
  };
}

/**
 * Enters `child` of `parent` inside the structure rooted at `root` (a box at nesting `depth`):
 * records its branch root, a child of the depth-0 root being its own and every other topic
 * taking its parent's, and answers the structure the child heads a nested box with, if any.
 */
export function enterChild(ctx: LayoutContext, parent: number, child: number, root: number, depth: number): LayoutSpec | undefined {
  ctx.branch[child] = depth === 0 && parent === root ? child : ctx.branch[parent]!;
  return depth + 1 > MAX_OVERRIDE_NESTING ? undefined : ctx.overrides[child];
}

/** Lays out an entered child's subtree in the given layout as a box of its own, one nesting level below `depth`. */
export function nestChild(ctx: LayoutContext, child: number, spec: LayoutSpec, depth: number): SubLayout {
  return ctx.nest(ctx, child, spec, depth + 1, ctx.branch[child]!);
}

/** Start/end frame spaces of a parent's stack of children, or null when no frame touches it. */
export function stackSpacing(ctx: LayoutContext, parent: number, axis: StackAxis): StackSpacing | null {
  if (ctx.boundariesByParent.size === 0) return null;
  const list = ctx.boundariesByParent.get(ctx.index.ids[parent]!);
  if (list === undefined) return null;
  const { childStart, childList, ids } = ctx.index;
  const childIds: string[] = [];
  for (let i = childStart[parent]!; i < childStart[parent + 1]!; i++) childIds.push(ids[childList[i]!]!);
  const spans = boundarySpans(list, childIds);
  return spans.length === 0 ? null : boundaryGap(spans, childIds.length, axis);
}

interface MetaOptions {
  collapseInside?: boolean;
  tableCell?: boolean;
  tableHeader?: boolean;
  tableDepth?: number;
}

/** Meta records are shared between topics with equal values (they are never mutated). */
export function metaFor(
  ctx: LayoutContext,
  structure: LayoutStructure,
  direction: LayoutDirection,
  collapseFlow: CollapseFlow,
  table?: MetaOptions,
): NodeLayoutMeta {
  const collapseInside = table?.collapseInside ?? false;
  const tableCell = table?.tableCell ?? false;
  const tableHeader = table?.tableHeader ?? false;
  const tableDepth = table?.tableDepth ?? 0;
  const key = `${structure}|${direction}|${collapseFlow}|${+collapseInside}${+tableCell}${+tableHeader}|${tableDepth}`;
  let meta = ctx.metaCache.get(key);
  if (meta === undefined) {
    meta = Object.freeze({ structure, direction, collapseFlow, collapseInside, tableCell, tableHeader, tableDepth });
    ctx.metaCache.set(key, meta);
  }
  return meta;
}

/** Records a topic's box and meta (its measured size unless given). */
export function placeNode(
  ctx: LayoutContext,
  node: number,
  x: number,
  y: number,
  meta: NodeLayoutMeta,
  width = ctx.index.width[node]!,
  height = ctx.index.height[node]!,
): void {
  ctx.x[node] = x;
  ctx.y[node] = y;
  ctx.w[node] = width;
  ctx.h[node] = height;
  ctx.meta[node] = meta;
}

/** A placed topic's box as a rect. */
export function rectOf(ctx: LayoutContext, node: number): Rect {
  return { x: ctx.x[node]!, y: ctx.y[node]!, width: ctx.w[node]!, height: ctx.h[node]! };
}

/** The connector record from a placed parent to a placed child. */
export function makeEdge(
  ctx: LayoutContext,
  parent: number,
  child: number,
  segments: CubicSegment[],
  kind: LayoutEdgeKind = 'branch',
): LayoutEdge {
  const { ids } = ctx.index;
  const parentId = ids[parent]!;
  const childId = ids[child]!;
  const branchRoot = ctx.branch[child]!;
  return {
    id: `${parentId}:${childId}`,
    parentId,
    childId,
    level: ctx.index.depth[child]!,
    branchRootId: branchRoot >= 0 ? ids[branchRoot]! : childId,
    kind,
    segments,
  };
}

/** Branch root recorded on a structure's ornaments: absent for the top-level structure. */
export function decorationBranch(ctx: LayoutContext, root: number, depth: number): string | undefined {
  const branchRoot = ctx.branch[root]!;
  return depth > 0 && branchRoot >= 0 ? ctx.index.ids[branchRoot] : undefined;
}
