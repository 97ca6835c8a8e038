// Small geometry helpers of the scene: moving primitives and growing extents.

import type { CubicSegment, Rect } from '../structures/index';

export function shiftRect(r: Rect, dx: number, dy: number): Rect {
  return { x: r.x + dx, y: r.y + dy, width: r.width, height: r.height };
}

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

/** A running box over points and rects; empty until something is added. */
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

  toRect(): Rect {
    if (this.empty) return { x: 0, y: 0, width: 0, height: 0 };
    return { x: this.minX, y: this.minY, width: this.maxX - this.minX, height: this.maxY - this.minY };
  }
}
