// SVG path text for cubic pieces, written compactly for large maps.

import type { CubicSegment } from '../structures/index';

const n = (v: number) => String(Math.round(v * 100) / 100);

/** One subpath per run of joined pieces; straight pieces are written as lines. */
export function segmentsPath(segments: readonly CubicSegment[]): string {
  let d = '';
  let lastX = NaN;
  let lastY = NaN;
  for (const s of segments) {
    if (s.x1 !== lastX || s.y1 !== lastY) d += `M${n(s.x1)} ${n(s.y1)}`;
    const straight = s.c1x === s.x1 && s.c1y === s.y1 && s.c2x === s.x2 && s.c2y === s.y2;
    d += straight ? `L${n(s.x2)} ${n(s.y2)}` : `C${n(s.c1x)} ${n(s.c1y)} ${n(s.c2x)} ${n(s.c2y)} ${n(s.x2)} ${n(s.y2)}`;
    lastX = s.x2;
    lastY = s.y2;
  }
  return d;
}

export function segmentsBox(segments: readonly CubicSegment[]): { x: number; y: number; width: number; height: number } {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const s of segments) {
    for (const [x, y] of [
      [s.x1, s.y1],
      [s.c1x, s.c1y],
      [s.c2x, s.c2y],
      [s.x2, s.y2],
    ] as const) {
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
  }
  if (minX > maxX) return { x: 0, y: 0, width: 0, height: 0 };
  return { x: minX, y: minY, width: maxX - minX, height: maxY - minY };
}
