import { describe, expect, it } from 'vitest';
import { clampZoom, wheelZoomFactor, zoomIn, zoomOut, zoomReadout } from './zoom';

describe('zoom', () => {
  it('stops at the limits and rounds to three decimals', () => {
    expect(zoomIn(3.95)).toBe(4);
    expect(zoomOut(0.25)).toBe(0.2);
    expect(clampZoom(1.23456)).toBe(1.235);
    expect(clampZoom(Number.NaN)).toBe(1);
  });
  it('reads out whole percents with the reset label', () => {
    expect(zoomReadout(1.234)).toEqual({ text: '123%', label: '缩放 123%，恢复原始大小' });
  });
  it.each([
    [0, 0, 1],
    [Number.NaN, 0, 1],
    [3, 1, Math.exp(-3 * 0.035)],
    [10, 1, Math.exp(-3 * 0.035)],
    [-1, 2, Math.exp(0.035)],
    [100, 0, Math.exp(-0.11)],
    [-240, 0, Math.exp(0.11 * 1.5)],
    [80, 0, Math.exp(-0.11 * 0.8)],
    [79, 0, Math.exp(-0.6)],
    [100.5, 0, Math.exp(-0.6)],
    [4.5, 0, Math.exp(-0.045)],
  ])('wheel delta %s in mode %s', (delta, mode, factor) => {
    expect(wheelZoomFactor(delta, mode)).toBeCloseTo(factor, 12);
  });
});
