// Lines on the raster: one-pixel Bresenham lines between whole pixels, and cubic strokes walked
// in short steps with dashes measured along the curve and thickness made of shifted copies.

import type { CubicSegment } from '../layout';
import { blendPixel, type Raster, type Rgba } from './raster-pixels';

/** A one-pixel line between the rounded end points, both ends included. */
export function paintLine(raster: Raster, fromX: number, fromY: number, toX: number, toY: number, colour: Rgba): void {
  let x = Math.round(fromX);
  let y = Math.round(fromY);
  const x1 = Math.round(toX);
  const y1 = Math.round(toY);
  const dx = Math.abs(x1 - x);
  const dy = -Math.abs(y1 - y);
  const sx = x < x1 ? 1 : -1;
  const sy = y < y1 ? 1 : -1;
  let error = dx + dy;
  for (;;) {
    blendPixel(raster, x, y, colour, colour.a);
    if (x === x1 && y === y1) return;
    const twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

function pointAt(c: CubicSegment, t: number): [number, number] {
  const u = 1 - t;
  const a = u * u * u;
  const b = 3 * u * u * t;
  const d = 3 * u * t * t;
  const e = t * t * t;
  return [a * c.x1 + b * c.c1x + d * c.c2x + e * c.x2, a * c.y1 + b * c.c1y + d * c.c2y + e * c.y2];
}

/** How a stroke is drawn: width and the dash and gap lengths (both 0 for solid). */
export interface StrokeStyle {
  colour: Rgba;
  width: number;
  dash: number;
  gap: number;
}

/** Dash and gap lengths of a scene dash list: empty is solid, one length is dash and gap alike. */
export function dashPair(dash: readonly number[]): { dash: number; gap: number } {
  const d = dash[0] ?? 0;
  return { dash: d, gap: dash[1] ?? d };
}

/**
 * A cubic stroke: max(12, ceil(2 · length)) steps, each a Bresenham line, drawn when the distance
 * travelled before it falls on a dash. A width w draws, for k = ceil(w) − 2 ≥ 1, copies shifted
 * right and down by every whole pixel 1…k, so a thick stroke is solid rather than two hairlines.
 */
export function paintCurve(raster: Raster, cubic: CubicSegment, style: StrokeStyle): void {
  let estimate = 0;
  let [px, py] = pointAt(cubic, 0);
  for (let i = 1; i <= 16; i += 1) {
    const [x, y] = pointAt(cubic, i / 16);
    estimate += Math.hypot(x - px, y - py);
    px = x;
    py = y;
  }
  const steps = Math.max(12, Math.ceil(2 * estimate));
  const period = style.dash + style.gap;
  const shifts = Math.max(0, Math.ceil(style.width) - 2);
  let travelled = 0;
  [px, py] = pointAt(cubic, 0);
  for (let i = 1; i <= steps; i += 1) {
    const [x, y] = pointAt(cubic, i / steps);
    if (period <= 0 || travelled % period < style.dash) {
      paintLine(raster, px, py, x, y, style.colour);
      for (let k = 1; k <= shifts; k += 1) {
        paintLine(raster, px + k, py, x + k, y, style.colour);
        paintLine(raster, px, py + k, x, y + k, style.colour);
      }
    }
    travelled += Math.hypot(x - px, y - py);
    px = x;
    py = y;
  }
}
