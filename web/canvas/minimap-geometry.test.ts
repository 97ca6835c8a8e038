import { describe, expect, it } from 'vitest';
import { minimapAutoVisible, minimapGeometry, minimapLens } from './minimap-geometry';

describe('minimap', () => {
  it.each([
    ['30 topics on a 2500-wide stage', 1200, 30, 2500, 800, true],
    ['17 topics on a huge stage', 1200, 17, 9000, 9000, false],
    ['18 topics on a 1600-high stage', 1200, 18, 800, 1600, true],
    ['40 topics on a small stage', 1200, 40, 400, 300, true],
    ['a narrow layout', 599, 400, 9000, 9000, false],
  ])('shows by itself: %s', (_n, layout, count, w, h, want) => {
    expect(minimapAutoVisible(layout, count, w, h)).toBe(want);
  });
  it('sizes wide and tall content within the limits and centres it', () => {
    const wide = minimapGeometry(4000, 1000);
    expect([wide.width, wide.height]).toEqual([224, 112]);
    expect(wide.scale).toBeCloseTo(208 / 4000);
    const tall = minimapGeometry(500, 4000);
    expect([tall.width, tall.height]).toEqual([148, 176]);
    expect(tall.offsetX).toBeCloseTo((148 - 500 * tall.scale) / 2);
    expect(minimapGeometry(0, -5)).toMatchObject({ contentWidth: 320, contentHeight: 200 });
  });
  it('enlarges a tiny lens, keeps it inside and flags full views', () => {
    const g = minimapGeometry(4000, 1000);
    const micro = minimapLens(g, { x: 4200, y: 990, width: 50, height: 50 });
    expect(micro.micro).toBe(true);
    expect(micro.rect.width).toBe(20);
    expect(micro.rect.x + micro.rect.width).toBeLessThanOrEqual(g.width);
    expect(micro.offScreen).toBe(true);
    expect(minimapLens(g, { x: -2, y: 0, width: 4003, height: 1001 }).fullView).toBe(true);
    expect(minimapLens(g, { x: 100, y: 0, width: 3900, height: 1000 }).fullView).toBe(false);
  });
});
