import type { CubicSegment, Rect } from './types';

/** A cubic piece from its ends and control points. */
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

/** Moves pieces in place. */
export function translateSegments(segments: readonly CubicSegment[], dx: number, dy: number): void {
  for (const segment of segments) {
    segment.x1 += dx;
    segment.c1x += dx;
    segment.c2x += dx;
    segment.x2 += dx;
    segment.y1 += dy;
    segment.c1y += dy;
    segment.c2y += dy;
    segment.y2 += dy;
  }
}

/** A moved copy of a rect. */
export function shiftRect(rect: Rect, dx: number, dy: number): Rect {
  return { x: rect.x + dx, y: rect.y + dy, width: rect.width, height: rect.height };
}

/** A moved copy of a piece; `translateSegments` moves pieces in place instead. */
export function shiftSegment(segment: CubicSegment, dx: number, dy: number): CubicSegment {
  return {
    x1: segment.x1 + dx,
    y1: segment.y1 + dy,
    c1x: segment.c1x + dx,
    c1y: segment.c1y + dy,
    c2x: segment.c2x + dx,
    c2y: segment.c2y + dy,
    x2: segment.x2 + dx,
    y2: segment.y2 + dy,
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

  addRect(rect: Rect, grow = 0): void {
    this.addPoint(rect.x - grow, rect.y - grow);
    this.addPoint(rect.x + rect.width + grow, rect.y + rect.height + grow);
  }

  addSegment(segment: CubicSegment): void {
    this.addPoint(segment.x1, segment.y1);
    this.addPoint(segment.c1x, segment.c1y);
    this.addPoint(segment.c2x, segment.c2y);
    this.addPoint(segment.x2, segment.y2);
  }

  addSegments(segments: readonly CubicSegment[]): void {
    for (const segment of segments) this.addSegment(segment);
  }

  toRect(): Rect {
    if (this.empty) return { x: 0, y: 0, width: 0, height: 0 };
    return { x: this.minX, y: this.minY, width: this.maxX - this.minX, height: this.maxY - this.minY };
  }
}
