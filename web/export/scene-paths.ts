// SVG path text of the scene's shapes, shared by the SVG and PDF writers: connector curves, rounded
// rectangles and the bracket frame of a boundary.

import type { CubicSegment, Rect } from '../layout';
import { shortestNumber as n } from './shortest-number';

// The distance of a cubic's control points from a quarter circle's ends: 4/3 · (√2 − 1).
const KAPPA = 0.5522847498307936;

/** "M x1 y1 C c1x c1y, c2x c2y, x2 y2" for one cubic piece. */
export function cubicPath(c: CubicSegment): string {
  return `M ${n(c.x1)} ${n(c.y1)} C ${n(c.c1x)} ${n(c.c1y)}, ${n(c.c2x)} ${n(c.c2y)}, ${n(c.x2)} ${n(c.y2)}`;
}

/** A rectangle with quarter-circle corners of the radius (limited to half of each side). */
export function roundedRectPath(rect: Rect, radius: number): string {
  const { x, y, width: w, height: h } = rect;
  const r = Math.min(Math.max(0, radius), w / 2, h / 2);
  const k = KAPPA * r;
  return [
    `M ${n(x + r)} ${n(y)} H ${n(x + w - r)}`,
    `C ${n(x + w - r + k)} ${n(y)} ${n(x + w)} ${n(y + r - k)} ${n(x + w)} ${n(y + r)}`,
    `V ${n(y + h - r)}`,
    `C ${n(x + w)} ${n(y + h - r + k)} ${n(x + w - r + k)} ${n(y + h)} ${n(x + w - r)} ${n(y + h)}`,
    `H ${n(x + r)}`,
    `C ${n(x + r - k)} ${n(y + h)} ${n(x)} ${n(y + h - r + k)} ${n(x)} ${n(y + h - r)}`,
    `V ${n(y + r)}`,
    `C ${n(x)} ${n(y + r - k)} ${n(x + r - k)} ${n(y)} ${n(x + r)} ${n(y)} Z`,
  ].join(' ');
}

/** The two square brackets a `brackets` boundary is drawn with, arms min(12, max(6, round(0.08·w))) long. */
export function bracketPath(rect: Rect): string {
  const { x, y, width: w, height: h } = rect;
  const k = Math.min(12, Math.max(6, Math.round(0.08 * w)));
  return `M ${n(x + k)} ${n(y)} H ${n(x)} V ${n(y + h)} H ${n(x + k)} M ${n(x + w - k)} ${n(y)} H ${n(x + w)} V ${n(y + h)} H ${n(x + w - k)}`;
}
