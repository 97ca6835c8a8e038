import { describe, expect, it } from 'vitest';
import { shiftSegment, type CubicSegment } from '../layout/index';
import { segmentsBox, segmentsPath } from './svg-path';

const seg = (x1: number, y1: number, c1x: number, c1y: number, c2x: number, c2y: number, x2: number, y2: number): CubicSegment => ({
  x1,
  y1,
  c1x,
  c1y,
  c2x,
  c2y,
  x2,
  y2,
});

describe('segmentsPath and segmentsBox moved by an offset', () => {
  it.each<[string, CubicSegment[], number, number]>([
    ['a curve', [seg(0, 0, 10, -5, 20, 25, 30, 20)], 48.25, 12.5],
    ['a straight piece', [seg(1.111, 2, 1.111, 2, 7.5, 9, 7.5, 9)], -3.3, 0.1],
    // Joined pieces share one subpath; a gap starts a new one.
    ['joined then apart', [seg(0, 0, 0, 0, 5, 5, 5, 5), seg(5, 5, 6, 7, 8, 9, 10, 10), seg(20, 20, 20, 20, 30, 30, 30, 30)], 0.3, 0.7],
  ])('write %s as a moved copy would', (_, segments, dx, dy) => {
    const moved = segments.map((s) => shiftSegment(s, dx, dy));
    expect(segmentsPath(segments, dx, dy)).toBe(segmentsPath(moved));
    expect(segmentsBox(segments, dx, dy)).toEqual(segmentsBox(moved));
  });

  it('writes joined pieces as one subpath and bounds control points', () => {
    const segments = [seg(0, 0, 0, 0, 5, 5, 5, 5), seg(5, 5, 6, -7, 8, 9, 10, 10)];
    expect(segmentsPath(segments)).toBe('M0 0L5 5C6 -7 8 9 10 10');
    expect(segmentsBox(segments)).toEqual({ x: 0, y: -7, width: 10, height: 17 });
    expect(segmentsBox([])).toEqual({ x: 0, y: 0, width: 0, height: 0 });
  });
});
