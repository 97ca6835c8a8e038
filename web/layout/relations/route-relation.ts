// Routing one relation: pinned parts of a stored curve, quick paths, and the search over all
// side pairs for the shortest curve that crosses the fewest other topics.

import type { RelationCurve } from '../../model/index';
import { connectorSegments } from '../structures/index';
import type { CubicSegment, Rect } from '../structures/index';
import { anchorPoint, sideOfPoint } from './anchors';
import { cubicLength, cubicLengthBound, cutsTopic } from './cubic';
import { type AttachSide, SIDE_ORDER, isHorizontalSide, oppositeSide, sideBit, sideNormal, sidesMask } from './sides';
import { type ScoredCandidate, lowestScore } from './lowest-score';
import { isCompleteCurve } from './stored-curve';
import { TopicBoxes } from './topic-boxes';

/** Sides already taken at each end (by parent–child connectors). */
export interface OccupiedSides {
  from?: readonly AttachSide[];
  to?: readonly AttachSide[];
}

/** How one relation is routed: stored curve, anchor slots, taken sides, lane and loop limits. */
export interface RouteRelationOptions {
  curve?: RelationCurve;
  fromSlot?: number;
  toSlot?: number;
  occupiedSides?: OccupiedSides;
  laneIndex?: number;
  /** Loops must bulge at least this far (a maximum for `left` and `top` loops). */
  minArchApex?: number;
  /** The side whose loops `minArchApex` limits; without it the limit holds for loops on every side. */
  archSide?: AttachSide;
  preferredOuterSide?: AttachSide | null;
}

/** A routed relation curve and the sides it leaves and enters by. */
export interface RoutedCurve {
  cubic: CubicSegment;
  fromSide: AttachSide;
  toSide: AttachSide;
}

/** Topic boxes given as a prepared set (built once and shared by many calls), a map by topic id, or a list. */
export type RelationBoxes = TopicBoxes | ReadonlyMap<string, Rect> | readonly Rect[];

/** The prepared box set of any form of topic boxes, built only when not given prepared. */
export function topicBoxesOf(rects: RelationBoxes): TopicBoxes {
  if (rects instanceof TopicBoxes) return rects;
  return new TopicBoxes(rects instanceof Map ? rects.values() : (rects as readonly Rect[]));
}

/** Everything the router needs, resolved once per relation. */
export interface RouteParams {
  fromSlot: number;
  toSlot: number;
  occupiedFrom: number;
  occupiedTo: number;
  lane: number;
  minArchApex: number | undefined;
  archSide: AttachSide | undefined;
  preferredOuterSide: AttachSide | null;
}


interface Candidate extends RoutedCurve, ScoredCandidate {
  /** The side pair's penalty, part of the score. */
  penalty: number;
}
const LOOP_STEPS = [0, 16, 32, 56, 84, 128, 192];
const PERPENDICULAR_EXTRA = [0, 28, 64];

function cubic(ax: number, ay: number, c1x: number, c1y: number, c2x: number, c2y: number, bx: number, by: number): CubicSegment {
  return { x1: ax, y1: ay, c1x, c1y, c2x, c2y, x2: bx, y2: by };
}

/** From the from-box's right-edge middle round to the to-box's right-edge middle. */
function rightLoop(from: Rect, to: Rect): CubicSegment {
  const x = Math.max(from.x + from.width, to.x + to.width) + 28;
  const y1 = from.y + from.height / 2;
  const y2 = to.y + to.height / 2;
  return cubic(from.x + from.width, y1, x, y1, x, y2, to.x + to.width, y2);
}

function horizontalOverlap(a: Rect, b: Rect): number {
  return Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
}

/** Penalty of a side pair before any curve is drawn. */
function pairPenalty(fs: AttachSide, ts: AttachSide, ax: number, ay: number, bx: number, by: number, p: RouteParams): number {
  let penalty = 0;
  if (p.occupiedFrom & sideBit(fs)) penalty += 140;
  if (p.occupiedTo & sideBit(ts)) penalty += 140;
  if (p.preferredOuterSide) {
    const away = oppositeSide(p.preferredOuterSide);
    if (fs === away) penalty += 40;
    if (ts === away) penalty += 40;
  }
  if (fs !== ts && oppositeSide(fs) === ts) {
    const dx = Math.abs(bx - ax);
    const dy = Math.abs(by - ay);
    if (isHorizontalSide(fs)) {
      if (dx < 40 && dy > 1.5 * dx) penalty += 260;
      else if (dx < 80 && dy > 1.4 * dx) penalty += 160;
    } else {
      if (dy < 36 && dx > 1.5 * dy) penalty += 260;
      else if (dy < 60 && dx > 1.4 * dy) penalty += 160;
    }
  }
  return penalty;
}

/** Control points (c1x, c1y, c2x, c2y, …) of the loops bulging out on one side. */
function loopControls(
  side: AttachSide,
  ax: number,
  ay: number,
  bx: number,
  by: number,
  from: Rect,
  to: Rect,
  boxes: TopicBoxes,
  reach: number,
  p: RouteParams,
): number[] {
  const horizontal = isHorizontalSide(side);
  const sign = side === 'right' || side === 'bottom' ? 1 : -1;
  const am = horizontal ? ax : ay;
  const bm = horizontal ? bx : by;
  const ac = horizontal ? ay : ax;
  const bc = horizontal ? by : bx;
  const base = sign > 0 ? Math.max(am, bm) : Math.min(am, bm);
  const inner = sign > 0 ? Math.min(am, bm) : Math.max(am, bm);
  const farEdge = boxes.farEdge(side, Math.min(ac, bc) - 16, Math.max(ac, bc) + 16, inner, from, to);
  const far = farEdge !== undefined && sign * farEdge > sign * base ? farEdge : undefined;
  const d = 20 * p.lane;
  const limit = p.minArchApex !== undefined && (p.archSide === undefined || p.archSide === side) ? p.minArchApex : undefined;
  const floor = base + sign * (28 + d);
  const out: number[] = [];
  const add = (apex: number): void => {
    const bounded = limit === undefined ? apex : sign > 0 ? Math.max(apex, limit) : Math.min(apex, limit);
    let control = (bounded - 0.125 * (am + bm)) / 0.75;
    control = sign > 0 ? Math.max(control, floor) : Math.min(control, floor);
    if (horizontal) out.push(control, ay, control, by);
    else out.push(ax, control, bx, control);
  };
  for (const e of LOOP_STEPS) {
    add(base + sign * Math.min(reach, 28 + e + d));
    if (far !== undefined) add(far + sign * (24 + e + d));
    if (limit !== undefined) add(limit + sign * e);
  }
  return out;
}

/** Control points of the candidates for one side pair. */
function pairControls(
  fs: AttachSide,
  ts: AttachSide,
  ax: number,
  ay: number,
  bx: number,
  by: number,
  from: Rect,
  to: Rect,
  boxes: TopicBoxes,
  reach: number,
  p: RouteParams,
): number[] {
  if (fs === ts) return loopControls(fs, ax, ay, bx, by, from, to, boxes, reach, p);
  const na = sideNormal(fs);
  const nb = sideNormal(ts);
  if (oppositeSide(fs) === ts) {
    if ((bx - ax) * na.x + (by - ay) * na.y < 16) return [];
    if (isHorizontalSide(fs)) {
      const mx = (ax + bx) / 2;
      return [mx, ay, mx, by];
    }
    const my = (ay + by) / 2;
    return [ax, my, bx, my];
  }
  if ((bx - ax) * na.x + (by - ay) * na.y < -8) return [];
  if ((ax - bx) * nb.x + (ay - by) * nb.y < -8) return [];
  const da = Math.max(36, 0.62 * Math.abs(isHorizontalSide(fs) ? bx - ax : by - ay));
  const db = Math.max(36, 0.62 * Math.abs(isHorizontalSide(ts) ? bx - ax : by - ay));
  const out: number[] = [];
  for (const extra of PERPENDICULAR_EXTRA) {
    out.push(ax + na.x * (da + extra), ay + na.y * (da + extra), bx + nb.x * (db + extra), by + nb.y * (db + extra));
  }
  return out;
}

/** True when the four control numbers at k equal those of an earlier candidate of the same pair. */
function repeatsEarlier(controls: readonly number[], k: number): boolean {
  for (let j = 0; j < k; j += 4) {
    if (controls[j] === controls[k] && controls[j + 1] === controls[k + 1] && controls[j + 2] === controls[k + 2] && controls[j + 3] === controls[k + 3]) return true;
  }
  return false;
}

/** The automatic route: quick paths, then the scored search, then the fallback. */
function routeAutomatically(from: Rect, to: Rect, boxes: TopicBoxes, p: RouteParams): RoutedCurve {
  const fcx = from.x + from.width / 2;
  const fcy = from.y + from.height / 2;
  const tcx = to.x + to.width / 2;
  const tcy = to.y + to.height / 2;
  const dx = tcx - fcx;
  const dy = tcy - fcy;
  const overlapX = horizontalOverlap(from, to);
  const loopFits = Math.abs(dy) >= Math.abs(dx) && overlapX > 8;

  if (p.fromSlot === 0 && p.toSlot === 0 && p.lane === 0) {
    const right = sideBit('right');
    if (loopFits && !(p.occupiedFrom & right) && !(p.occupiedTo & right)) {
      const loop = rightLoop(from, to);
      if (boxes.countHits(loop, from, to, 1) === 0) return { cubic: loop, fromSide: 'right', toSide: 'right' };
    }
    if (Math.abs(dy) <= Math.min(from.height, to.height) / 2) {
      const toRight = to.x - (from.x + from.width) > 12;
      const toLeft = from.x - (to.x + to.width) > 12;
      if (toRight || toLeft) {
        const facing = connectorSegments(from, to, toRight ? 'right' : 'left', 'curve')[0]!;
        if (boxes.countHits(facing, from, to, 1) === 0) {
          return { cubic: facing, fromSide: toRight ? 'right' : 'left', toSide: toRight ? 'left' : 'right' };
        }
      }
    }
  }

  const reach = boxes.reach(from, to);
  const centreDistance = Math.hypot(dx, dy);
  // The score before hits: the length, a surcharge on detours, and the side pair's penalty.
  const score = (length: number, penalty: number): number => length + 0.65 * Math.max(0, length - 2.4 * centreDistance) + penalty;
  const candidates: Candidate[] = [];
  for (const fs of SIDE_ORDER) {
    const a = anchorPoint(from, fs, p.fromSlot);
    for (const ts of SIDE_ORDER) {
      const b = anchorPoint(to, ts, p.toSlot);
      const controls = pairControls(fs, ts, a.x, a.y, b.x, b.y, from, to, boxes, reach, p);
      if (controls.length === 0) continue;
      const penalty = pairPenalty(fs, ts, a.x, a.y, b.x, b.y, p);
      for (let k = 0; k < controls.length; k += 4) {
        // Loops whose bulge is raised to the same floor repeat a curve; a repeat can only tie
        // with the earlier one, which wins ties, so it is not scored again.
        if (repeatsEarlier(controls, k)) continue;
        const c = cubic(a.x, a.y, controls[k]!, controls[k + 1]!, controls[k + 2]!, controls[k + 3]!, b.x, b.y);
        if (cutsTopic(c, from) || cutsTopic(c, to)) continue;
        // A bound for now: most candidates lose by their hits alone and never need the length.
        candidates.push({ cubic: c, fromSide: fs, toSide: ts, s: score(cubicLengthBound(c), penalty), order: candidates.length, penalty });
      }
    }
  }
  boxes.beginCounts(
    candidates.map((c) => c.cubic),
    from,
    to,
  );
  const chosen = lowestScore(
    candidates,
    (c, limit) => boxes.countOn(c.order, limit),
    (c) => score(cubicLength(c.cubic), c.penalty),
  );
  if (chosen) return { cubic: chosen.cubic, fromSide: chosen.fromSide, toSide: chosen.toSide };

  const fallback = loopFits ? rightLoop(from, to) : connectorSegments(from, to, 'facing', 'curve')[0]!;
  return {
    cubic: fallback,
    fromSide: sideOfPoint(from, { x: fallback.c1x, y: fallback.c1y }),
    toSide: sideOfPoint(to, { x: fallback.c2x, y: fallback.c2y }),
  };
}

/** Routes with a stored curve: used as it is when complete, otherwise the pinned parts are kept. */
export function routeWithParams(from: Rect, to: Rect, boxes: TopicBoxes, p: RouteParams, curve: RelationCurve | undefined): RoutedCurve {
  if (isCompleteCurve(curve)) {
    const a = anchorPoint(from, curve.fromSide, p.fromSlot);
    const b = anchorPoint(to, curve.toSide, p.toSlot);
    return {
      cubic: cubic(a.x, a.y, a.x + curve.c1.x, a.y + curve.c1.y, b.x + curve.c2.x, b.y + curve.c2.y, b.x, b.y),
      fromSide: curve.fromSide,
      toSide: curve.toSide,
    };
  }
  const auto = routeAutomatically(from, to, boxes, p);
  if (curve === undefined) return auto;

  const fromSide = curve.fromSide ?? auto.fromSide;
  const toSide = curve.toSide ?? auto.toSide;
  const a = anchorPoint(from, fromSide, p.fromSlot);
  const b = anchorPoint(to, toSide, p.toSlot);
  const spread = Math.max(44, Math.min(140, 0.4 * Math.hypot(b.x - a.x, b.y - a.y)));
  const ac = auto.cubic;
  const na = sideNormal(fromSide);
  const nb = sideNormal(toSide);
  const o1 = curve.c1 ?? (fromSide === auto.fromSide ? { x: ac.c1x - ac.x1, y: ac.c1y - ac.y1 } : { x: na.x * spread, y: na.y * spread });
  const o2 = curve.c2 ?? (toSide === auto.toSide ? { x: ac.c2x - ac.x2, y: ac.c2y - ac.y2 } : { x: nb.x * spread, y: nb.y * spread });
  return { cubic: cubic(a.x, a.y, a.x + o1.x, a.y + o1.y, b.x + o2.x, b.y + o2.y, b.x, b.y), fromSide, toSide };
}

/** The routing parameters of an options record, with the defaults filled in. */
function routeParams(options: RouteRelationOptions): RouteParams {
  return {
    fromSlot: options.fromSlot ?? 0,
    toSlot: options.toSlot ?? 0,
    occupiedFrom: sidesMask(options.occupiedSides?.from),
    occupiedTo: sidesMask(options.occupiedSides?.to),
    lane: options.laneIndex ?? 0,
    minArchApex: options.minArchApex,
    archSide: options.archSide,
    preferredOuterSide: options.preferredOuterSide ?? null,
  };
}

/**
 * One relation routed on its own over the given topic boxes: the curve and the sides it leaves
 * and enters by.
 */
export function routeRelation(from: Rect, to: Rect, rects: RelationBoxes, options: RouteRelationOptions = {}): RoutedCurve {
  return routeWithParams(from, to, topicBoxesOf(rects), routeParams(options), options.curve);
}
