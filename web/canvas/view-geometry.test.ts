import { describe, expect, it } from 'vitest';
import { fitZoom, stageSize } from './view-geometry';

describe('stage and fit', () => {
  it('adds 48 round the content with a floor of 320 × 200', () => {
    expect(stageSize({ x: 0, y: 0, width: 100, height: 50 })).toEqual({ width: 320, height: 200 });
    expect(stageSize({ x: 0, y: 0, width: 1000, height: 500 })).toEqual({ width: 1096, height: 596 });
  });
  it.each([
    ['a tiny map never zooms above 100%', 1200, 800, { width: 320, height: 200 }, 1],
    ['a wide map fits by its width', 1000, 800, { width: 4000, height: 400 }, 0.25],
    ['a huge map stops at 20%', 1000, 800, { width: 40000, height: 400 }, 0.2],
    ['a tiny frame counts as 120', 50, 50, { width: 600, height: 600 }, 0.2],
  ])('%s', (_name, w, h, stage, z) => {
    expect(fitZoom(w, h, stage)).toBe(z);
  });
});
