import type { CubicSegment, Rect } from './types';

export function cubicSegment(
  x1: number,
  y1: number,
  c1x: number,
  c1y: number,
  c2x: number,
  c2y: number,
  x2: number,
  y2: number,
): CubicSegment {
  return { x1, y1, c1x, c1y, c2x, c2y, x2, y2 };
}

/** A straight piece from (x1, y1) to (x2, y2), stored with its control points at its ends. */
export function straightSegment(x1: number, y1: number, x2: number, y2: number): CubicSegment {
  return { x1, y1, c1x: x1, c1y: y1, c2x: x2, c2y: y2, x2, y2 };
}

/** Straight pieces through the given points, in order (x0, y0, x1, y1, …). */
export function polyline(points: readonly number[]): CubicSegment[] {
  const out: CubicSegment[] = [];
  for (let i = 2; i + 1 < points.length; i += 2) {
    out.push(straightSegment(points[i - 2]!, points[i - 1]!, points[i]!, points[i + 1]!));
  }
  return out;
}

export function translateSegments(segments: readonly CubicSegment[], dx: number, dy: number): void {
  for (const s of segments) {
    s.x1 += dx;
    s.c1x += dx;
    s.c2x += dx;
    s.x2 += dx;
    s.y1 += dy;
    s.c1y += dy;
    s.c2y += dy;
    s.y2 += dy;
  }
}

export function shiftRect(r: Rect, dx: number, dy: number): Rect {
  return { x: r.x + dx, y: r.y + dy, width: r.width, height: r.height };
}

/** A moved copy of a piece; `translateSegments` moves pieces in place instead. */
export function shiftSegment(s: CubicSegment, dx: number, dy: number): CubicSegment {
  return {
    x1: s.x1 + dx,
    y1: s.y1 + dy,
    c1x: s.c1x + dx,
    c1y: s.c1y + dy,
    c2x: s.c2x + dx,
    c2y: s.c2y + dy,
    x2: s.x2 + dx,
    y2: s.y2 + dy,
  };
}

/** A growing min/max box over points and rects; starts empty. */
export class Extent {
  minX = Infinity;
  minY = Infinity;
  maxX = -Infinity;
  maxY = -Infinity;

  get empty(): boolean {
    return this.minX > this.maxX;
  }

  addPoint(x: number, y: number): void {
    if (x < this.minX) this.minX = x;
    if (x > this.maxX) this.maxX = x;
    if (y < this.minY) this.minY = y;
    if (y > this.maxY) this.maxY = y;
  }

  addBox(x: number, y: number, width: number, height: number): void {
    this.addPoint(x, y);
    this.addPoint(x + width, y + height);
  }

  addRect(r: Rect, grow = 0): void {
    this.addPoint(r.x - grow, r.y - grow);
    this.addPoint(r.x + r.width + grow, r.y + r.height + grow);
  }

  addSegment(s: CubicSegment): void {
    this.addPoint(s.x1, s.y1);
    this.addPoint(s.c1x, s.c1y);
    this.addPoint(s.c2x, s.c2y);
    this.addPoint(s.x2, s.y2);
  }

  addSegments(segments: readonly CubicSegment[]): void {
    for (const s of segments) this.addSegment(s);
  }

  toRect(): Rect {
    if (this.empty) return { x: 0, y: 0, width: 0, height: 0 };
    return { x: this.minX, y: this.minY, width: this.maxX - this.minX, height: this.maxY - this.minY };
  }
}
