// Filled rounded boxes on the raster: plates (a fill with an optional stroke ring) and topic boxes
// (a border ring, an optional inner ring of a double border, dashes measured along the outline).
// Whether a pixel belongs to a shape is decided at its centre, so the same box always covers the
// same pixels.

import type { Rect } from '../layout';
import { blendPixel, blendRun, type Raster, type Rgba } from './raster-pixels';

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

/** The first and last pixel columns of row `py` whose centres lie inside the box at `inset`, or null. */
function rowSpan(box: Box, py: number, inset: number): [number, number] | null {
  const cy = py + 0.5;
  const top = box.y + inset;
  const bottom = box.y + box.h - inset;
  if (cy < top || cy > bottom) return null;
  const radius = Math.max(0, box.r - inset);
  const v = Math.max(0, top + radius - cy, cy - (bottom - radius));
  if (v > radius) return null;
  const reach = radius === 0 ? 0 : Math.sqrt(radius * radius - v * v);
  // An estimate from the circle, settled against the exact test so both always agree.
  let first = Math.ceil(box.x + inset + radius - reach - 0.5);
  let last = Math.floor(box.x + box.w - inset - radius + reach - 0.5);
  while (first <= last && !insideAt(box, first + 0.5, cy, inset)) first += 1;
  while (first > box.x && insideAt(box, first - 0.5, cy, inset)) first -= 1;
  while (last >= first && !insideAt(box, last + 0.5, cy, inset)) last -= 1;
  while (last < box.x + box.w && insideAt(box, last + 1.5, cy, inset)) last += 1;
  return first <= last ? [first, last] : null;
}

/** The rows of the box on the raster, each with the columns inside it at inset 0 (clipped to the raster). */
function eachRow(raster: Raster, box: Box, visit: (py: number, first: number, last: number) => void): void {
  const y1 = Math.min(raster.height, box.y + box.h);
  for (let py = Math.max(0, box.y); py < y1; py += 1) {
    const span = rowSpan(box, py, 0);
    if (span) visit(py, span[0], span[1]);
  }
}

/**
 * Splits a row's inside columns into the ring between `inset` and `inset + width` and the rest:
 * calls `ring` for each ring column and answers the columns inside the ring's inner edge (or null).
 */
function ringColumns(box: Box, py: number, first: number, last: number, inset: number, width: number, ring: (px: number) => void): [number, number] | null {
  const outer = rowSpan(box, py, inset);
  if (!outer) return [first, last];
  const inner = rowSpan(box, py, inset + width);
  const [from, to] = [Math.max(first, outer[0]), Math.min(last, outer[1])];
  if (!inner) {
    for (let px = from; px <= to; px += 1) ring(px);
    return null;
  }
  for (let px = from; px < inner[0]; px += 1) ring(px);
  for (let px = inner[1] + 1; px <= to; px += 1) ring(px);
  return inner;
}

/** A rounded plate: the fill, ringed by `strokeWidth` pixels of the stroke colour when that is positive. */
export function paintPlate(raster: Raster, rect: Rect, radius: number, fill: Rgba, stroke: Rgba, strokeWidth: number): void {
  const box = roundedBox(rect, radius);
  eachRow(raster, box, (py, first, last) => {
    if (!(strokeWidth > 0)) return blendRun(raster, py, first, last, fill);
    const inner = ringColumns(box, py, first, last, 0, strokeWidth, (px) => blendPixel(raster, px, py, stroke, stroke.a));
    if (inner) blendRun(raster, py, inner[0], inner[1], fill);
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
  const { borderWidth: b, dash, gap, fill, border } = style;
  const period = dash + gap;
  const lines = b > 0 ? (style.borderInset > 0 ? [0, style.borderInset] : [0]) : [];
  // Which pixels of the row a line's ring has claimed, so that the fill leaves them be.
  let claimed = new Uint8Array(0);
  eachRow(raster, box, (py, first, last) => {
    if (lines.length === 0) return blendRun(raster, py, first, last, fill);
    if (claimed.length < last - first + 1) claimed = new Uint8Array(last - first + 1);
    claimed.fill(0, 0, last - first + 1);
    const cy = py + 0.5;
    for (const k of lines) {
      ringColumns(box, py, first, last, k, b, (px) => {
        if (claimed[px - first]) return;
        if (period > 0) {
          const at = perimeterPosition(px + 0.5 - (box.x + k), cy - (box.y + k), box.w - 2 * k, box.h - 2 * k, box.r - k);
          if (((at % period) + period) % period >= dash) return;
        }
        claimed[px - first] = 1;
        blendPixel(raster, px, py, border, border.a);
      });
    }
    // The fill in runs between the claimed pixels.
    let run = first;
    for (let px = first; px <= last + 1; px += 1) {
      if (px <= last && !claimed[px - first]) continue;
      if (px > run) blendRun(raster, py, run, px - 1, fill);
      run = px + 1;
    }
  });
}
