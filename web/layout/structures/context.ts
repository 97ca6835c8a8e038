import { boundaryGap, boundarySpans, type StackAxis, type StackSpacing } from './boundary-spacing';
import type { Boundary } from '../../model/index';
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
}

export function createContext(
  index: TreeIndex,
  gap: LayoutGap,
  lineShape: LineShape,
  overrides: ReadonlyArray<LayoutSpec | undefined>,
  boundaries: readonly Boundary[],
  nest: NestLayout,
): LayoutContext {
  const n = index.count;
  const boundariesByParent = new Map<string, Boundary[]>();
  for (const b of boundaries) {
    if (b.parentId === null) continue;
    let list = boundariesByParent.get(b.parentId);
    if (list === undefined) boundariesByParent.set(b.parentId, (list = []));
    list.push(b);
  }
  return {
    index,
    gap,
    lineShape,
    overrides,
    boundariesByParent,
    x: new Float64Array(n),
    y: new Float64Array(n),
    w: new Float64Array(n),
    h: new Float64Array(n),
    meta: new Array<NodeLayoutMeta | undefined>(n),
    branch: new Int32Array(n).fill(-1),
    scratch: new Float64Array(n),
    scratch2: new Float64Array(n),
    metaCache: new Map(),
    nest,
  };
}

/** The structure and direction of a child that heads its own nested box inside a structure at `depth`, if any. */
export function overrideOf(ctx: LayoutContext, node: number, depth: number): LayoutSpec | undefined {
  if (depth + 1 > MAX_OVERRIDE_NESTING) return undefined;
  return ctx.overrides[node];
}

/**
 * The branch root a child inherits: a child of the depth-0 root is its own branch root,
 * every other topic takes its parent's.
 */
export function branchFor(ctx: LayoutContext, parent: number, child: number, root: number, depth: number): number {
  return depth === 0 && parent === root ? child : ctx.branch[parent]!;
}

/** Start/end frame spaces of a parent's stack of children, or null when no frame touches it. */
export function stackSpacing(ctx: LayoutContext, parent: number, axis: StackAxis): StackSpacing | null {
  if (ctx.boundariesByParent.size === 0) return null;
  const list = ctx.boundariesByParent.get(ctx.index.ids[parent]!);
  if (list === undefined) return null;
  const { childStart, childList, ids } = ctx.index;
  const childIds: string[] = [];
  for (let k = childStart[parent]!; k < childStart[parent + 1]!; k++) childIds.push(ids[childList[k]!]!);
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

export function rectOf(ctx: LayoutContext, node: number): Rect {
  return { x: ctx.x[node]!, y: ctx.y[node]!, width: ctx.w[node]!, height: ctx.h[node]! };
}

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
  const b = ctx.branch[child]!;
  return {
    id: `${parentId}:${childId}`,
    parentId,
    childId,
    level: ctx.index.depth[child]!,
    branchRootId: b >= 0 ? ids[b]! : childId,
    kind,
    segments,
  };
}

/** Branch root recorded on a structure's ornaments: absent for the top-level structure. */
export function decorationBranch(ctx: LayoutContext, root: number, depth: number): string | undefined {
  const b = ctx.branch[root]!;
  return depth > 0 && b >= 0 ? ctx.index.ids[b] : undefined;
}

/**
 * Preorder of the topics a structure places itself. Children with a structure of their own are
 * laid out as nested boxes (kept in `subs`) and their extent along the stacking axis is written to
 * `extent`; their topics are not visited.
 */
export function placedPreorder(
  ctx: LayoutContext,
  root: number,
  depth: number,
  axis: 'width' | 'height',
  extent: Float64Array,
): { order: number[]; subs: Map<number, SubLayout> } {
  const { childStart, childList } = ctx.index;
  const subs = new Map<number, SubLayout>();
  const order: number[] = [];
  const stack = [root];
  while (stack.length > 0) {
    const n = stack.pop()!;
    order.push(n);
    for (let k = childStart[n + 1]! - 1; k >= childStart[n]!; k--) {
      const c = childList[k]!;
      ctx.branch[c] = branchFor(ctx, n, c, root, depth);
      const spec = overrideOf(ctx, c, depth);
      if (spec) {
        const sub = ctx.nest(ctx, c, spec, depth + 1, ctx.branch[c]!);
        subs.set(c, sub);
        extent[c] = sub[axis];
      } else {
        stack.push(c);
      }
    }
  }
  return { order, subs };
}
