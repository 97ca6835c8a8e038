// Filled rounded boxes on the raster: plates (a fill with an optional stroke ring) and topic boxes
// (a border ring, an optional inner ring of a double border, dashes measured along the outline).
// Whether a pixel belongs to a shape is decided at its centre, so the same box always covers the
// same pixels.

import type { Rect } from '../layout';
import { blendPixel, type Raster, type Rgba } from './raster-pixels';

/** A box rounded to whole pixels, with its corner radius limited to half of each side. */
interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
  r: number;
}

function roundedBox(rect: Rect, radius: number): Box {
  const w = Math.round(rect.width);
  const h = Math.round(rect.height);
  return { x: Math.round(rect.x), y: Math.round(rect.y), w, h, r: Math.min(Math.max(0, radius), w / 2, h / 2) };
}

/** Whether the point lies inside the box shrunk by `inset` on every side, corners included. */
function insideAt(box: Box, cx: number, cy: number, inset: number): boolean {
  const left = box.x + inset;
  const top = box.y + inset;
  const right = box.x + box.w - inset;
  const bottom = box.y + box.h - inset;
  if (cx < left || cx > right || cy < top || cy > bottom) return false;
  const radius = Math.max(0, box.r - inset);
  if (radius === 0) return true;
  const u = Math.max(0, left + radius - cx, cx - (right - radius));
  const v = Math.max(0, top + radius - cy, cy - (bottom - radius));
  return u * u + v * v <= radius * radius;
}

/**
 * Where the point (x, y) lies along the outline of a w × h box with corner radius a, measured
 * clockwise from (a, 0): on a corner by its angle, elsewhere by the nearest straight side.
 */
export function perimeterPosition(x: number, y: number, w: number, h: number, radius: number): number {
  const a = Math.max(0, Math.min(radius, w / 2, h / 2));
  const L = w - 2 * a;
  const H = h - 2 * a;
  const q = (Math.PI * a) / 2;
  const right = x > w - a;
  const lower = y > h - a;
  if (a > 0) {
    if (right && y < a) return L + a * (Math.atan2(y - a, x - (w - a)) + Math.PI / 2);
    if (right && lower) return L + q + H + a * Math.atan2(y - (h - a), x - (w - a));
    if (x < a && lower) return 2 * L + 2 * q + H + a * (Math.atan2(y - (h - a), x - a) - Math.PI / 2);
    if (x < a && y < a) return 2 * L + 3 * q + 2 * H + a * (Math.atan2(y - a, x - a) + Math.PI);
  }
  const nearest = Math.min(y, w - x, h - y, x);
  if (nearest === y) return x - a;
  if (nearest === w - x) return L + q + y - a;
  if (nearest === h - y) return L + 2 * q + H + w - a - x;
  return 2 * L + 3 * q + H + h - a - y;
}

/** Calls `paint` for every raster pixel whose centre lies inside the box (at inset 0). */
function eachInside(raster: Raster, box: Box, paint: (px: number, py: number, cx: number, cy: number) => void): void {
  const x0 = Math.max(0, box.x);
  const y0 = Math.max(0, box.y);
  const x1 = Math.min(raster.width, box.x + box.w);
  const y1 = Math.min(raster.height, box.y + box.h);
  for (let py = y0; py < y1; py += 1) {
    const cy = py + 0.5;
    for (let px = x0; px < x1; px += 1) {
      const cx = px + 0.5;
      if (insideAt(box, cx, cy, 0)) paint(px, py, cx, cy);
    }
  }
}

/** A rounded plate: the fill, ringed by `strokeWidth` pixels of the stroke colour when that is positive. */
export function paintPlate(raster: Raster, rect: Rect, radius: number, fill: Rgba, stroke: Rgba, strokeWidth: number): void {
  const box = roundedBox(rect, radius);
  eachInside(raster, box, (px, py, cx, cy) => {
    const ring = strokeWidth > 0 && !insideAt(box, cx, cy, strokeWidth);
    const colour = ring ? stroke : fill;
    blendPixel(raster, px, py, colour, colour.a);
  });
}

/** How a topic-style box is drawn: corner, fill, border ring(s) and dashes. */
export interface BoxStyle {
  radius: number;
  fill: Rgba;
  border: Rgba;
  borderWidth: number;
  /** 0, or the inset of the inner line of a double border. */
  borderInset: number;
  /** Dash and gap lengths along the outline; both 0 for a solid border. */
  dash: number;
  gap: number;
}

/** A topic-style box: border pixels (dashed along the rounded outline) take the border colour, the rest the fill. */
export function paintBox(raster: Raster, rect: Rect, style: BoxStyle): void {
  const box = roundedBox(rect, style.radius);
  const { borderWidth: b, dash, gap } = style;
  const insets = style.borderInset > 0 ? [0, style.borderInset] : [0];
  eachInside(raster, box, (px, py, cx, cy) => {
    let border = false;
    if (b > 0) {
      for (const k of insets) {
        if (!insideAt(box, cx, cy, k) || insideAt(box, cx, cy, k + b)) continue;
        if (dash + gap <= 0) border = true;
        else {
          const at = perimeterPosition(cx - (box.x + k), cy - (box.y + k), box.w - 2 * k, box.h - 2 * k, box.r - k);
          border = ((at % (dash + gap)) + (dash + gap)) % (dash + gap) < dash;
        }
        if (border) break;
      }
    }
    const colour = border ? style.border : style.fill;
    blendPixel(raster, px, py, colour, colour.a);
  });
}
