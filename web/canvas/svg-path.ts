// SVG path text for cubic pieces, written compactly for large maps.

import type { CubicSegment } from '../layout/index';

const n = (v: number) => String(Math.round(v * 100) / 100);

/**
 * One subpath per run of joined pieces; straight pieces are written as lines. The pieces are
 * written moved by (dx, dy), which spares large maps a moved copy of every connector.
 */
export function segmentsPath(segments: readonly CubicSegment[], dx = 0, dy = 0): string {
  let d = '';
  let lastX = NaN;
  let lastY = NaN;
  for (const s of segments) {
    const x1 = s.x1 + dx;
    const y1 = s.y1 + dy;
    const c1x = s.c1x + dx;
    const c1y = s.c1y + dy;
    const c2x = s.c2x + dx;
    const c2y = s.c2y + dy;
    const x2 = s.x2 + dx;
    const y2 = s.y2 + dy;
    if (x1 !== lastX || y1 !== lastY) d += `M${n(x1)} ${n(y1)}`;
    const straight = c1x === x1 && c1y === y1 && c2x === x2 && c2y === y2;
    d += straight ? `L${n(x2)} ${n(y2)}` : `C${n(c1x)} ${n(c1y)} ${n(c2x)} ${n(c2y)} ${n(x2)} ${n(y2)}`;
    lastX = x2;
    lastY = y2;
  }
  return d;
}

/** The box round every point of the pieces, moved by (dx, dy). */
export function segmentsBox(segments: readonly CubicSegment[], dx = 0, dy = 0): { x: number; y: number; width: number; height: number } {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const s of segments) {
    minX = Math.min(minX, s.x1 + dx, s.c1x + dx, s.c2x + dx, s.x2 + dx);
    maxX = Math.max(maxX, s.x1 + dx, s.c1x + dx, s.c2x + dx, s.x2 + dx);
    minY = Math.min(minY, s.y1 + dy, s.c1y + dy, s.c2y + dy, s.y2 + dy);
    maxY = Math.max(maxY, s.y1 + dy, s.c1y + dy, s.c2y + dy, s.y2 + dy);
  }
  if (minX > maxX) return { x: 0, y: 0, width: 0, height: 0 };
  return { x: minX, y: minY, width: maxX - minX, height: maxY - minY };
}
