// Moving dragged topics (with their subtrees) by their stored offsets, then pushing the moved
// subtrees clear of each other and of the rest of the map.

import type { BasicDirection, Point } from '../../model/index';
import { connectorSegments, shiftSegment } from '../structures/index';
import type { ConnectorFlow, CubicSegment, LayoutResult, LineShape, NodeLayoutMeta, Rect } from '../structures/index';
import { resolveOffsetOverlaps } from './resolve-offset-overlaps';

/** What offset resolution needs besides the boxes: direction, meta and collapse buttons. */
export interface ManualOffsetOptions {
  direction?: BasicDirection;
  nodeMeta?: ReadonlyMap<string, NodeLayoutMeta>;
  /** Topics that show a collapse button; without it, the topics with children. */
  buttonNodeIds?: ReadonlySet<string>;
}

/** Topic boxes after manual offsets, with their union. */
export interface OffsetRects {
  rects: ReadonlyMap<string, Rect>;
  bounds: Rect;
}

/** Each topic's parent id (null or absent for the root). */
export type Parents = ReadonlyMap<string, string | null | undefined>;

function isOffset(p: Point | undefined): p is Point {
  return p !== undefined && Number.isFinite(p.x) && Number.isFinite(p.y) && (p.x !== 0 || p.y !== 0);
}

/** Union of boxes; {0, 0, 0, 0} when there are none. */
export function unionOfRects(rects: Iterable<Rect>): Rect {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const r of rects) {
    x0 = Math.min(x0, r.x);
    y0 = Math.min(y0, r.y);
    x1 = Math.max(x1, r.x + r.width);
    y1 = Math.max(y1, r.y + r.height);
  }
  return x0 > x1 ? { x: 0, y: 0, width: 0, height: 0 } : { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
}

/**
 * Each topic's displacement (its own offset plus those of all its ancestors) and its anchor
 * (the nearest ancestor-or-self with an offset of its own). Walks up each parent chain once,
 * remembering what it found; a cycle in the chain ends the walk.
 */
export function offsetDisplacements(
  ids: Iterable<string>,
  parents: Parents,
  offsets: ReadonlyMap<string, Point>,
): { displacement: Map<string, Point>; anchors: Map<string, string> } {
  const ZERO: Point = { x: 0, y: 0 };
  const displacement = new Map<string, Point>();
  const anchors = new Map<string, string>();
  const chain: string[] = [];
  let limit = 0;
  for (const _ of parents) limit++;
  for (const start of ids) {
    if (displacement.has(start)) continue;
    chain.length = 0;
    let id: string | null | undefined = start;
    while (id !== null && id !== undefined && !displacement.has(id)) {
      chain.push(id);
      id = parents.get(id);
      if (chain.length > limit + 1) {
        // Longer than the parent table: a cycle. The walk ends where the chain first repeats.
        const seen = new Set<string>();
        let k = 0;
        while (!seen.has(chain[k]!)) seen.add(chain[k++]!);
        chain.length = k;
        id = undefined;
        break;
      }
    }
    const known = id !== null && id !== undefined;
    let base = known ? displacement.get(id!)! : ZERO;
    let anchor = known ? anchors.get(id!) : undefined;
    for (let k = chain.length - 1; k >= 0; k--) {
      const c = chain[k]!;
      const own = offsets.get(c);
      if (isOffset(own)) {
        base = { x: base.x + own.x, y: base.y + own.y };
        anchor = c;
      }
      displacement.set(c, base);
      if (anchor !== undefined) anchors.set(c, anchor);
    }
  }
  return { displacement, anchors };
}

/**
 * Topic boxes with the stored offsets applied: every box moves with its own and its ancestors'
 * offsets, then the moved subtrees are pushed apart. Without any offset the boxes are returned
 * as they are.
 */
export function applyManualOffsets(
  rects: ReadonlyMap<string, Rect>,
  parents: Parents,
  offsets: ReadonlyMap<string, Point>,
  options: ManualOffsetOptions = {},
): OffsetRects {
  let any = false;
  for (const [id, p] of offsets) if (rects.has(id) && isOffset(p)) any = true;
  if (!any) return { rects, bounds: unionOfRects(rects.values()) };

  const { displacement, anchors } = offsetDisplacements(rects.keys(), parents, offsets);
  const moved = new Map<string, Rect>();
  for (const [id, r] of rects) {
    const d = displacement.get(id)!;
    moved.set(id, d.x === 0 && d.y === 0 ? r : { x: r.x + d.x, y: r.y + d.y, width: r.width, height: r.height });
  }
  const resolved = resolveOffsetOverlaps({ rects: moved, parents, anchors, ...options });
  return { rects: resolved.rects, bounds: unionOfRects(resolved.rects.values()) };
}

function translated(segments: readonly CubicSegment[], dx: number, dy: number): CubicSegment[] {
  return segments.map((s) => shiftSegment(s, dx, dy));
}

/** What applying offsets to a structured layout needs besides the layout. */
export interface LayoutOffsetOptions {
  direction?: BasicDirection;
  buttonNodeIds?: ReadonlySet<string>;
  lineShape?: LineShape;
}

/**
 * A structured layout with the stored offsets applied: moved boxes; connectors translated when
 * both ends moved alike and drawn afresh otherwise; ornaments moved with their branch (with the
 * layout root when they belong to none); bounds over boxes, connectors and ornaments.
 */
export function applyManualOffsetsToLayout(
  layout: LayoutResult,
  parents: Parents,
  offsets: ReadonlyMap<string, Point>,
  options: LayoutOffsetOptions = {},
): LayoutResult {
  const moved = applyManualOffsets(layout.rects, parents, offsets, {
    ...(options.direction !== undefined ? { direction: options.direction } : {}),
    ...(layout.nodeMeta !== undefined ? { nodeMeta: layout.nodeMeta } : {}),
    ...(options.buttonNodeIds !== undefined ? { buttonNodeIds: options.buttonNodeIds } : {}),
  });
  if (moved.rects === layout.rects) return layout;

  const shift = (id: string | undefined): Point => {
    const before = id === undefined ? undefined : layout.rects.get(id);
    const after = id === undefined ? undefined : moved.rects.get(id);
    return before && after ? { x: after.x - before.x, y: after.y - before.y } : { x: 0, y: 0 };
  };
  let root: string | undefined;
  for (const id of layout.rects.keys()) {
    const p = parents.get(id);
    if (p === null || p === undefined || !layout.rects.has(p)) {
      root = id;
      break;
    }
  }

  const shape = options.lineShape ?? 'curve';
  const edges = layout.edges?.map((e) => {
    const a = shift(e.parentId);
    const b = shift(e.childId);
    if (a.x === b.x && a.y === b.y) return a.x === 0 && a.y === 0 ? e : { ...e, segments: translated(e.segments, a.x, a.y) };
    const parentFlow = layout.nodeMeta?.get(e.parentId)?.collapseFlow;
    const flow: ConnectorFlow = parentFlow === 'left' ? 'left' : parentFlow === 'down' ? 'down' : 'facing';
    return { ...e, segments: connectorSegments(moved.rects.get(e.parentId)!, moved.rects.get(e.childId)!, flow, shape) };
  });
  const decorations = layout.decorations?.map((d) => {
    const s = shift(d.branchRootId ?? root);
    if (s.x === 0 && s.y === 0) return d;
    return {
      ...d,
      segments: translated(d.segments, s.x, s.y),
      ...(d.rect ? { rect: { ...d.rect, x: d.rect.x + s.x, y: d.rect.y + s.y } } : {}),
    };
  });

  const extent: Rect[] = [...moved.rects.values()];
  const addSegments = (segments: readonly CubicSegment[]): void => {
    for (const s of segments) {
      const x0 = Math.min(s.x1, s.c1x, s.c2x, s.x2);
      const y0 = Math.min(s.y1, s.c1y, s.c2y, s.y2);
      extent.push({ x: x0, y: y0, width: Math.max(s.x1, s.c1x, s.c2x, s.x2) - x0, height: Math.max(s.y1, s.c1y, s.c2y, s.y2) - y0 });
    }
  };
  for (const e of edges ?? []) addSegments(e.segments);
  for (const d of decorations ?? []) {
    addSegments(d.segments);
    if (d.rect) extent.push(d.rect);
  }
  return {
    ...layout,
    rects: moved.rects,
    bounds: unionOfRects(extent),
    ...(edges ? { edges } : {}),
    ...(decorations ? { decorations } : {}),
  };
}
