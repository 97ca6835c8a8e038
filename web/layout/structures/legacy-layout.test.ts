import { describe, expect, it } from 'vitest';
import { run, topics } from '../../test-fixtures/test-trees';
import type { BasicDirection } from './types';

const nodes = topics('R - 100x40', 'A R 60x30', 'A1 A 50x20', 'B R 60x30', 'C R 60x30');

describe('legacy layout', () => {
  it.each([
    // A child block shorter than its parent starts at the parent's block top (A1 beside A).
    ['right', { R: [0, 41, 100, 40], A: [148, 0, 60, 30], A1: [256, 0, 50, 20], B: [148, 46, 60, 30], C: [148, 92, 60, 30] }],
    ['left', { R: [-100, 41, 100, 40], A: [-208, 0, 60, 30], A1: [-306, 0, 50, 20], B: [-208, 46, 60, 30], C: [-208, 92, 60, 30] }],
    ['both', { R: [0, 18, 100, 40], A: [148, 0, 60, 30], A1: [256, 0, 50, 20], C: [148, 46, 60, 30], B: [-108, 18, 60, 30] }],
    ['down', { R: [56, 0, 100, 40], A: [0, 88, 60, 30], A1: [0, 166, 50, 20], B: [76, 88, 60, 30], C: [152, 88, 60, 30] }],
  ] as [BasicDirection, Record<string, number[]>][])('places topics %s of the root, returning only rects and bounds', (direction, expected) => {
    const r = run(nodes, undefined, 'curve', { direction });
    for (const [id, [x, y, width, height]] of Object.entries(expected)) expect(r.rects.get(id), id).toEqual({ x, y, width, height });
    expect(r.nodeMeta).toBeUndefined();
    expect(r.edges).toBeUndefined();
    const xs = [...r.rects.values()];
    expect(r.bounds.x).toBe(Math.min(...xs.map((b) => b.x)));
    expect(r.bounds.width).toBe(Math.max(...xs.map((b) => b.x + b.width)) - r.bounds.x);
  });

  it('puts children below their parent with at least 40 between levels and 16 between siblings when downwards', () => {
    const r = run(topics('R - 100x40', 'A R 60x30', 'B R 90x50'), undefined, 'curve', { direction: 'down', gap: { x: 10, y: 16 } });
    const [root, a, b] = ['R', 'A', 'B'].map((id) => r.rects.get(id)!) as [typeof r.bounds, typeof r.bounds, typeof r.bounds];
    expect(a.y - (root.y + root.height)).toBe(40);
    expect(b.y - (root.y + root.height)).toBe(40);
    expect(b.x - (a.x + a.width)).toBe(16);
  });
});
