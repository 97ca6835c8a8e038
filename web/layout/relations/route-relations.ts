// Routing every relation of a sheet together: sides taken by connectors, slots for relations
// sharing a side, and lanes for loops that would otherwise lie on top of each other.

import type { BasicDirection, RelationCurve } from '../../model/index';
import type { CubicSegment, Rect } from '../structures/index';
import { cubicPoint } from './cubic';
import { type RoutedCurve, type RouteParams, routeWithParams } from './route-relation';
import { type AttachSide, isHorizontalSide, sideBit } from './sides';
import { readStoredCurve } from './stored-curve';
import { TopicBoxes } from './topic-boxes';

/** One relation to route: its ends and its stored curve, if any. */
export interface RelationRouteInput {
  id: string;
  from: string;
  to: string;
  curve?: RelationCurve;
}

/** One routed relation: its curve and the sides it uses. */
export interface RoutedRelation {
  id: string;
  cubic: CubicSegment;
  fromSide: AttachSide;
  toSide: AttachSide;
  fromSlot: number;
  toSlot: number;
  /** The relation has a stored curve. */
  isCustom: boolean;
}

/** Options of routing many relations at once. */
export interface RouteRelationsOptions {
  /** Prepared boxes of the same rects, to share with label placement. */
  boxes?: TopicBoxes;
}

interface Pending {
  input: RelationRouteInput;
  curve: RelationCurve | undefined;
  from: Rect;
  to: Rect;
  fcx: number;
  fcy: number;
  tcx: number;
  tcy: number;
  distance: number;
  first: RoutedCurve | null;
  fromSlot: number;
  toSlot: number;
  lane: number;
  /** Side of the lane group the relation's first-pass loop belongs to. */
  loopSide: AttachSide | undefined;
  spanLo: number;
  spanHi: number;
}

interface PlacedLoop {
  lane: number;
  spanLo: number;
  spanHi: number;
  apex: number;
}

const compareIds = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);

/** Orders by a number where differences of at most `tolerance` count as equal, then by key. */
function byTolerance(a: number, b: number, tolerance: number, ka: string, kb: string): number {
  return Math.abs(a - b) <= tolerance ? compareIds(ka, kb) : a - b;
}

function preferredOuter(direction: BasicDirection | undefined): AttachSide | null {
  return direction === 'right' ? 'right' : direction === 'left' ? 'left' : direction === 'down' ? 'bottom' : null;
}

/** The two spans come within 8 of each other. */
function spansNear(aLo: number, aHi: number, bLo: number, bHi: number): boolean {
  return Math.max(aLo, bLo) - Math.min(aHi, bHi) <= 8;
}

/** Sides of each topic taken by the connector to its parent and to its children. */
function occupiedSides(rects: ReadonlyMap<string, Rect>, parents: ReadonlyMap<string, string | null | undefined>, wanted: ReadonlySet<string>): Map<string, number> {
  const occupied = new Map<string, number>();
  const mark = (id: string, side: AttachSide): void => {
    occupied.set(id, (occupied.get(id) ?? 0) | sideBit(side));
  };
  for (const [child, parent] of parents) {
    if (parent === null || parent === undefined) continue;
    // Only the ends of relations need their sides.
    if (!wanted.has(child) && !wanted.has(parent)) continue;
    const c = rects.get(child);
    const p = rects.get(parent);
    if (!c || !p) continue;
    const dx = c.x + c.width / 2 - (p.x + p.width / 2);
    const dy = c.y + c.height / 2 - (p.y + p.height / 2);
    if (Math.abs(dx) >= Math.abs(dy)) {
      mark(parent, dx >= 0 ? 'right' : 'left');
      mark(child, dx >= 0 ? 'left' : 'right');
    } else {
      mark(parent, dy >= 0 ? 'bottom' : 'top');
      mark(child, dy >= 0 ? 'top' : 'bottom');
    }
  }
  return occupied;
}

/**
 * Routes the relations of one sheet over its topic boxes. Relations whose two ends are the same
 * topic or lack a box are left out; the result keeps the input order.
 */
export function routeRelations(
  relations: readonly RelationRouteInput[],
  rects: ReadonlyMap<string, Rect>,
  parents: ReadonlyMap<string, string | null | undefined>,
  direction?: BasicDirection,
  options: RouteRelationsOptions = {},
): Map<string, RoutedRelation> {
  const result = new Map<string, RoutedRelation>();
  const kept: Pending[] = [];
  const seen = new Set<string>();
  for (const input of relations) {
    if (input.from === input.to || seen.has(input.id)) continue;
    const from = rects.get(input.from);
    const to = rects.get(input.to);
    if (!from || !to) continue;
    seen.add(input.id);
    const fcx = from.x + from.width / 2;
    const fcy = from.y + from.height / 2;
    const tcx = to.x + to.width / 2;
    const tcy = to.y + to.height / 2;
    kept.push({
      input,
      curve: input.curve === undefined ? undefined : readStoredCurve(input.curve),
      from,
      to,
      fcx,
      fcy,
      tcx,
      tcy,
      distance: Math.hypot(tcx - fcx, tcy - fcy),
      first: null,
      fromSlot: 0,
      toSlot: 0,
      lane: 0,
      loopSide: undefined,
      spanLo: 0,
      spanHi: 0,
    });
  }
  if (kept.length === 0) return result;

  const boxes = options.boxes ?? new TopicBoxes(rects.values());
  const ends = new Set<string>();
  for (const r of kept) ends.add(r.input.from).add(r.input.to);
  const occupied = occupiedSides(rects, parents, ends);
  const preferred = preferredOuter(direction);
  const params = (r: Pending, fromSlot: number, toSlot: number, lane: number, minArchApex?: number): RouteParams => ({
    fromSlot,
    toSlot,
    occupiedFrom: occupied.get(r.input.from) ?? 0,
    occupiedTo: occupied.get(r.input.to) ?? 0,
    lane,
    minArchApex,
    archSide: r.loopSide,
    preferredOuterSide: preferred,
  });

  // First pass, shortest relations first, to learn which sides each relation uses.
  const byDistance = [...kept].sort((a, b) => byTolerance(a.distance, b.distance, 0.5, a.input.id, b.input.id));
  for (const r of byDistance) r.first = routeWithParams(r.from, r.to, boxes, params(r, 0, 0, 0), r.curve);

  // Slots: ends sharing a topic side spread along it, ordered by where their other ends lie.
  interface End {
    relation: Pending;
    isFrom: boolean;
    along: number;
    key: string;
  }
  const groups = new Map<string, End[]>();
  for (const r of kept) {
    const first = r.first!;
    const sides: [boolean, string, AttachSide][] = [
      [true, r.input.from, first.fromSide],
      [false, r.input.to, first.toSide],
    ];
    for (const [isFrom, topic, side] of sides) {
      const along = isHorizontalSide(side) ? (isFrom ? r.tcy : r.fcy) : isFrom ? r.tcx : r.fcx;
      const key = `${topic}\u0000${side}`;
      let list = groups.get(key);
      if (!list) groups.set(key, (list = []));
      list.push({ relation: r, isFrom, along, key: `${r.input.id}:${isFrom ? 'from' : 'to'}` });
    }
  }
  for (const list of groups.values()) {
    if (list.length < 2) continue;
    list.sort((a, b) => byTolerance(a.along, b.along, 0.5, a.key, b.key));
    list.forEach((end, i) => {
      const slot = list.length === 2 ? (i === 0 ? -0.65 : 0.65) : i - (list.length - 1) / 2;
      if (end.isFrom) end.relation.fromSlot = slot;
      else end.relation.toSlot = slot;
    });
  }

  // Lanes: same-side loops whose spans meet at a similar depth stack outwards.
  const loopGroups = new Map<AttachSide, { r: Pending; depth: number }[]>();
  for (const r of kept) {
    const first = r.first!;
    if (r.curve !== undefined || first.fromSide !== first.toSide) continue;
    const side = first.fromSide;
    const horizontal = isHorizontalSide(side);
    r.loopSide = side;
    r.spanLo = horizontal ? Math.min(r.fcy, r.tcy) : Math.min(r.fcx, r.tcx);
    r.spanHi = horizontal ? Math.max(r.fcy, r.tcy) : Math.max(r.fcx, r.tcx);
    const depth = horizontal ? Math.max(r.from.x + r.from.width, r.to.x + r.to.width) : Math.max(r.from.y + r.from.height, r.to.y + r.to.height);
    let list = loopGroups.get(side);
    if (!list) loopGroups.set(side, (list = []));
    list.push({ r, depth });
  }
  for (const list of loopGroups.values()) {
    list.sort((a, b) => byTolerance(a.r.spanHi - a.r.spanLo, b.r.spanHi - b.r.spanLo, 1, a.r.input.id, b.r.input.id));
    const lanes: { r: Pending; depth: number }[][] = [];
    for (const item of list) {
      let lane = 0;
      for (; lane < lanes.length; lane++) {
        const clash = lanes[lane]!.some(
          (m) => spansNear(m.r.spanLo, m.r.spanHi, item.r.spanLo, item.r.spanHi) && Math.abs(m.depth - item.depth) <= 140,
        );
        if (!clash) break;
      }
      if (lane === lanes.length) lanes.push([]);
      lanes[lane]!.push(item);
      item.r.lane = lane;
    }
  }

  // Final pass, lane by lane: outer lanes clear the loops already placed inside them.
  const placed = new Map<AttachSide, PlacedLoop[]>();
  const final = new Map<Pending, RoutedCurve>();
  const byLane = [...kept].sort((a, b) => a.lane - b.lane || compareIds(a.input.id, b.input.id));
  for (const r of byLane) {
    let minApex: number | undefined;
    if (r.lane > 0 && r.loopSide !== undefined) {
      const sign = r.loopSide === 'right' || r.loopSide === 'bottom' ? 1 : -1;
      for (const loop of placed.get(r.loopSide) ?? []) {
        if (loop.lane >= r.lane || !spansNear(loop.spanLo, loop.spanHi, r.spanLo, r.spanHi)) continue;
        const limit = loop.apex + sign * 22;
        minApex = minApex === undefined ? limit : sign > 0 ? Math.max(minApex, limit) : Math.min(minApex, limit);
      }
    }
    const routed =
      r.fromSlot === 0 && r.toSlot === 0 && r.lane === 0 && minApex === undefined
        ? r.first!
        : routeWithParams(r.from, r.to, boxes, params(r, r.fromSlot, r.toSlot, r.lane, minApex), r.curve);
    final.set(r, routed);
    if (r.curve === undefined && routed.fromSide === routed.toSide) {
      const side = routed.fromSide;
      const horizontal = isHorizontalSide(side);
      const mid = cubicPoint(routed.cubic, 0.5);
      let list = placed.get(side);
      if (!list) placed.set(side, (list = []));
      list.push({
        lane: r.lane,
        spanLo: horizontal ? Math.min(r.fcy, r.tcy) : Math.min(r.fcx, r.tcx),
        spanHi: horizontal ? Math.max(r.fcy, r.tcy) : Math.max(r.fcx, r.tcx),
        apex: horizontal ? mid.x : mid.y,
      });
    }
  }

  for (const r of kept) {
    const routed = final.get(r)!;
    result.set(r.input.id, {
      id: r.input.id,
      cubic: routed.cubic,
      fromSide: routed.fromSide,
      toSide: routed.toSide,
      fromSlot: r.fromSlot,
      toSlot: r.toSlot,
      isCustom: r.curve !== undefined,
    });
  }
  return result;
}
