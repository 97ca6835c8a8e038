// Viewport culling for large maps: only what lies near the viewport is drawn.

import type { Rect } from '../layout/index';
import type { StageSize } from './view-geometry';

/** Maps with more topics than this are culled. */
export const CULLING_THRESHOLD = 200;

const viewportScale = (scale: number) => Math.max(0.05, scale);

function grow(r: Rect, by: number): Rect {
  return { x: r.x - by, y: r.y - by, width: r.width + 2 * by, height: r.height + 2 * by };
}

/**
 * The window drawn around a viewport (both in stage units): the viewport widened by
 * max(560, 760/s), snapped outwards to a grid of 256 (512 below a scale of 0.45), clipped to the stage.
 */
export function renderWindow(viewport: Rect, scale: number, stage: StageSize): Rect {
  const s = viewportScale(scale);
  const wide = grow(viewport, Math.max(560, 760 / s));
  const grid = s < 0.45 ? 512 : 256;
  const x0 = Math.max(0, Math.floor(wide.x / grid) * grid);
  const y0 = Math.max(0, Math.floor(wide.y / grid) * grid);
  const x1 = Math.min(stage.width, Math.ceil((wide.x + wide.width) / grid) * grid);
  const y1 = Math.min(stage.height, Math.ceil((wide.y + wide.height) / grid) * grid);
  return { x: x0, y: y0, width: Math.max(0, x1 - x0), height: Math.max(0, y1 - y0) };
}

function contains(outer: Rect, inner: Rect): boolean {
  return (
    inner.x >= outer.x &&
    inner.y >= outer.y &&
    inner.x + inner.width <= outer.x + outer.width &&
    inner.y + inner.height <= outer.y + outer.height
  );
}

function clip(r: Rect, stage: StageSize): Rect {
  const x0 = Math.max(0, r.x);
  const y0 = Math.max(0, r.y);
  const x1 = Math.min(stage.width, r.x + r.width);
  const y1 = Math.min(stage.height, r.y + r.height);
  return { x: x0, y: y0, width: Math.max(0, x1 - x0), height: Math.max(0, y1 - y0) };
}

/**
 * Whether the window must be recomputed: the viewport widened by max(180, 240/s) (clipped to the
 * stage) has left it, or, when the view has settled, the window is more than 1.9 times the area a
 * fresh one would have.
 */
export function windowStale(window: Rect, viewport: Rect, scale: number, stage: StageSize, settled: boolean): boolean {
  const s = viewportScale(scale);
  if (!contains(window, clip(grow(viewport, Math.max(180, 240 / s)), stage))) return true;
  if (!settled) return false;
  const fresh = renderWindow(viewport, scale, stage);
  return window.width * window.height > 1.9 * fresh.width * fresh.height;
}

/** Whether two rects touch or overlap. */
export function intersects(a: Rect, b: Rect): boolean {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}
