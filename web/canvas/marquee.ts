// A marquee drag on empty canvas: a rectangle from the press to the pointer, selecting every
// drawn or culled topic whose box it touches when the button is let go.

import type { Point } from '../model/index';
import type { Rect } from '../layout/index';
import type { CanvasModel } from './canvas-model';

/** The rectangle spanned by two stage points. */
export function spanRect(a: Point, b: Point): Rect {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(a.x - b.x), height: Math.abs(a.y - b.y) };
}

/** The topics whose boxes the rectangle touches, in the model's order. */
export function topicsTouching(model: CanvasModel, r: Rect): string[] {
  const out: string[] = [];
  for (const t of model.topics) {
    const b = t.rect;
    if (b.x <= r.x + r.width && b.x + b.width >= r.x && b.y <= r.y + r.height && b.y + b.height >= r.y) out.push(t.id);
  }
  return out;
}

/** The rectangle drawn while a marquee drag runs. */
export class Marquee {
  private readonly box: HTMLDivElement;
  private end: Point;

  constructor(
    doc: Document,
    layer: HTMLElement,
    private readonly start: Point,
  ) {
    this.end = start;
    this.box = doc.createElement('div');
    this.box.className = 'map-marquee';
    layer.appendChild(this.box);
    this.move(start);
  }

  move(p: Point): void {
    this.end = p;
    const r = spanRect(this.start, p);
    const s = this.box.style;
    s.left = `${r.x}px`;
    s.top = `${r.y}px`;
    s.width = `${r.width}px`;
    s.height = `${r.height}px`;
  }

  /** Ends the marquee; the answer is the topics it touched. */
  finish(model: CanvasModel): string[] {
    this.cancel();
    return topicsTouching(model, spanRect(this.start, this.end));
  }

  cancel(): void {
    this.box.remove();
  }
}
