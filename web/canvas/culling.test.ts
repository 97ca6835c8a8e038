import { describe, expect, it } from 'vitest';
import { renderWindow, windowStale } from './culling';

const stage = { width: 10000, height: 8000 };

describe('culling window', () => {
  it('widens the viewport and snaps it to the grid, clipped to the stage', () => {
    expect(renderWindow({ x: 2000, y: 1000, width: 800, height: 600 }, 1, stage)).toEqual({
      x: 1024,
      y: 0,
      width: 2560,
      height: 2560,
    });
    // Below 0.45 the widening is 760/s and the grid 512.
    const w = renderWindow({ x: 4000, y: 3000, width: 2000, height: 1500 }, 0.4, stage);
    expect(w).toEqual({ x: 2048, y: 1024, width: 6144, height: 5632 });
  });
  it('keeps the window while the viewport moves within the margin and renews it beyond', () => {
    const viewport = { x: 2000, y: 2000, width: 800, height: 600 };
    const w = renderWindow(viewport, 1, stage);
    expect(windowStale(w, viewport, 1, stage, false)).toBe(false);
    expect(windowStale(w, { ...viewport, x: viewport.x + 100 }, 1, stage, false)).toBe(false);
    expect(windowStale(w, { ...viewport, x: viewport.x + 600 }, 1, stage, false)).toBe(true);
  });
  it('renews an oversized window once the view settles', () => {
    const far = renderWindow({ x: 2000, y: 2000, width: 4000, height: 3000 }, 0.25, stage);
    const close = { x: 3000, y: 3000, width: 800, height: 600 };
    expect(windowStale(far, close, 1, stage, false)).toBe(false);
    expect(windowStale(far, close, 1, stage, true)).toBe(true);
  });
});
