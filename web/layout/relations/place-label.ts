// Finding a free spot for a relation label near the middle of its curve.

import type { CubicSegment, Rect } from '../structures/index';
import { cubicPoint } from './cubic';
import { relationLabelSize } from './label-size';
import { type RelationBoxes, routeRelation, topicBoxesOf } from './route-relation';
import type { Vector } from './sides';

/** What label placement works from: the curve, the topic boxes and the frames already taken. */
export interface PlaceRelationLabelOptions {
  /** The relation's routed curve; routed here when absent. */
  cubic?: CubicSegment;
  /** All topic boxes of the sheet; a prepared `TopicBoxes` saves building the tree for every label. */
  nodes: RelationBoxes;
  /** Frames already taken: labels placed earlier and, on the canvas, collapse buttons. */
  occupied?: readonly Rect[];
  /** The frame is at least this wide (a label being edited). */
  minWidth?: number;
}

const MARGIN = 6;
const SEARCH = 240;
const STEP = 4;
const FALLBACK_POINTS = [0.35, 0.65, 0.25, 0.75, 0.15, 0.85];

interface Remembered {
  frame: Rect;
  area: number;
  step: number;
}

function frameAt(p: Vector, width: number, height: number): Rect {
  return { x: p.x - width / 2, y: p.y - height / 2, width, height };
}

/** Prefer frames moved upwards, then rightwards, when two directions need the same step. */
function directionBias(d: Vector): number {
  return d.y < -0.2 ? 0 : d.x > 0.2 ? 1 : 2;
}

function unit(x: number, y: number): Vector | null {
  const length = Math.hypot(x, y);
  return length > 1e-9 ? { x: x / length, y: y / length } : null;
}

/**
 * The frame of a relation label: centred on the curve's middle when that is free of topics and
 * other labels, else the nearest free frame found by stepping away from the middle, else a frame
 * at another point of the curve, else the least-covered frame tried. Null for a blank label.
 */
export function placeRelationLabel(from: Rect, to: Rect, text: string, options: PlaceRelationLabelOptions): Rect | null {
  const size = relationLabelSize(text);
  if (size === null) return null;
  const width = Math.max(size.width, options.minWidth ?? 0);
  const height = size.height;
  const curve = options.cubic ?? routeRelation(from, to, options.nodes).cubic;
  const middle = cubicPoint(curve, 0.5);
  const first = frameAt(middle, width, height);
  const points = FALLBACK_POINTS.map((t) => cubicPoint(curve, t));

  // Only obstacles that a tried frame could reach.
  let x0 = first.x;
  let y0 = first.y;
  let x1 = first.x + width;
  let y1 = first.y + height;
  for (const p of points) {
    x0 = Math.min(x0, p.x - width / 2);
    y0 = Math.min(y0, p.y - height / 2);
    x1 = Math.max(x1, p.x + width / 2);
    y1 = Math.max(y1, p.y + height / 2);
  }
  x0 -= SEARCH;
  y0 -= SEARCH;
  x1 += SEARCH;
  y1 += SEARCH;
  const obstacles: Rect[] = [];
  const add = (r: Rect): void => {
    if (r.x - MARGIN < x1 && x0 < r.x + r.width + MARGIN && r.y - MARGIN < y1 && y0 < r.y + r.height + MARGIN) {
      obstacles.push({ x: r.x - MARGIN, y: r.y - MARGIN, width: r.width + 2 * MARGIN, height: r.height + 2 * MARGIN });
    }
  };
  const same = (a: Rect, b: Rect): boolean => a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
  add(from);
  if (!same(from, to)) add(to);
  topicBoxesOf(options.nodes).forEachNear(x0, y0, x1, y1, MARGIN, (r) => {
    if (!same(r, from) && !same(r, to)) add(r);
  });
  for (const r of options.occupied ?? []) add(r);

  /** Total area of the frame covered by obstacles (0 when free). */
  const covered = (f: Rect): number => {
    let area = 0;
    for (const o of obstacles) {
      const w = Math.min(f.x + f.width, o.x + o.width) - Math.max(f.x, o.x);
      const h = Math.min(f.y + f.height, o.y + o.height) - Math.max(f.y, o.y);
      if (w > 0 && h > 0) area += w * h;
    }
    return area;
  };

  if (covered(first) === 0) return first;

  let remembered: Remembered | undefined;
  const remember = (frame: Rect, area: number, step: number): void => {
    if (!remembered || area < remembered.area || (area === remembered.area && step < remembered.step)) {
      remembered = { frame, area, step };
    }
  };

  const fc = { x: from.x + from.width / 2, y: from.y + from.height / 2 };
  const tc = { x: to.x + to.width / 2, y: to.y + to.height / 2 };
  const directions: Vector[] = [];
  const away = unit(middle.x - (fc.x + tc.x) / 2, middle.y - (fc.y + tc.y) / 2);
  if (away) directions.push(away);
  const along = unit(tc.x - fc.x, tc.y - fc.y);
  if (along) directions.push({ x: -along.y, y: along.x }, { x: along.y, y: -along.x });

  let found: { frame: Rect; step: number; bias: number } | undefined;
  for (const d of directions) {
    for (let step = STEP; step <= SEARCH; step += STEP) {
      const frame = frameAt({ x: middle.x + d.x * step, y: middle.y + d.y * step }, width, height);
      const area = covered(frame);
      if (area === 0) {
        const bias = directionBias(d);
        if (!found || step < found.step || (step === found.step && bias < found.bias)) found = { frame, step, bias };
        break;
      }
      remember(frame, area, step);
      // A farther free frame in this direction cannot beat one already found.
      if (found && step >= found.step) break;
    }
  }
  if (found) return found.frame;

  for (let i = 0; i < points.length; i++) {
    const frame = frameAt(points[i]!, width, height);
    const area = covered(frame);
    if (area === 0) return frame;
    remember(frame, area, Math.round(Math.abs(FALLBACK_POINTS[i]! - 0.5) * 400));
  }
  return remembered ? remembered.frame : first;
}
