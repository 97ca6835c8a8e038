// Point, length and inside tests on one cubic Bezier piece.

import type { CubicSegment, Rect } from '../structures/index';
import type { Vector } from './sides';

/** The point at parameter t on a cubic piece. */
export function cubicPoint(c: CubicSegment, t: number): Vector {
  const u = 1 - t;
  const a = u * u * u;
  const b = 3 * u * u * t;
  const d = 3 * u * t * t;
  const e = t * t * t;
  return { x: a * c.x1 + b * c.c1x + d * c.c2x + e * c.x2, y: a * c.y1 + b * c.c1y + d * c.c2y + e * c.y2 };
}

/** Length of the polyline through the curve's points at t = 0, 1/pieces, …, 1. */
function polylineLength(c: CubicSegment, pieces: number): number {
  let length = 0;
  let px = c.x1;
  let py = c.y1;
  for (let i = 1; i <= pieces; i++) {
    const t = i / pieces;
    const u = 1 - t;
    const a = u * u * u;
    const b = 3 * u * u * t;
    const d = 3 * u * t * t;
    const e = t * t * t;
    const x = a * c.x1 + b * c.c1x + d * c.c2x + e * c.x2;
    const y = a * c.y1 + b * c.c1y + d * c.c2y + e * c.y2;
    length += Math.hypot(x - px, y - py);
    px = x;
    py = y;
  }
  return length;
}

/** Length of the 24-piece polyline through the curve. */
export function cubicLength(c: CubicSegment): number {
  return polylineLength(c, 24);
}

/**
 * A lower bound of `cubicLength` at a sixth of its cost: the 4-piece polyline through t = 0, 1/4,
 * 1/2, 3/4, 1, points of the 24-piece one and so no longer than it, shrunk by far more than
 * either sum can round by.
 */
export function cubicLengthBound(c: CubicSegment): number {
  return polylineLength(c, 4) * (1 - 1e-9);
}

/**
 * True when the curve runs through a topic's own box: one of the points at sixteenths
 * (ends excluded) lies strictly inside the box shrunk by 2 on each side longer than 6.
 */
export function cutsTopic(c: CubicSegment, rect: Rect): boolean {
  const sx = rect.width > 6 ? 2 : 0;
  const sy = rect.height > 6 ? 2 : 0;
  const minX = rect.x + sx;
  const maxX = rect.x + rect.width - sx;
  const minY = rect.y + sy;
  const maxY = rect.y + rect.height - sy;
  // The curve lies in the hull of its control points; a hull outside the box cannot cut it.
  if (Math.max(c.x1, c.c1x, c.c2x, c.x2) <= minX || Math.min(c.x1, c.c1x, c.c2x, c.x2) >= maxX) return false;
  if (Math.max(c.y1, c.c1y, c.c2y, c.y2) <= minY || Math.min(c.y1, c.c1y, c.c2y, c.y2) >= maxY) return false;
  for (let i = 1; i < 16; i++) {
    const t = i / 16;
    const u = 1 - t;
    const a = u * u * u;
    const b = 3 * u * u * t;
    const d = 3 * u * t * t;
    const e = t * t * t;
    const x = a * c.x1 + b * c.c1x + d * c.c2x + e * c.x2;
    const y = a * c.y1 + b * c.c1y + d * c.c2y + e * c.y2;
    if (x > minX && x < maxX && y > minY && y < maxY) return true;
  }
  return false;
}
