import { describe, expect, it } from 'vitest';
import type { BranchRegion } from './canvas-model';
import { minimapTitle } from './minimap-title';

const region = (branchId: string, title: string, x: number, y: number, w: number, h: number): BranchRegion => ({
  branchId,
  title,
  slot: 1,
  colour: '#000000',
  bounds: { x, y, width: w, height: h },
  head: { x, y, width: 20, height: 10 },
  count: 1,
});

const root = { rect: { x: 500, y: 500, width: 100, height: 40 }, title: '中心' };
const regions = [region('big', '大分支', 0, 0, 400, 400), region('small', '', 100, 100, 50, 50), region('far', '远处', 1000, 0, 100, 100)];

describe('minimapTitle', () => {
  it.each([
    ['the whole map in view', 120, 120, true, '全局总览'],
    ['within 8 of the root', 495, 505, false, '中心'],
    ['inside nested regions: the smallest, untitled', 120, 120, false, '无标题'],
    ['inside one region', 300, 300, false, '大分支'],
    ['outside every region, nearest region', 1000, 150, false, '远处'],
    ['outside every region, the root nearer', 560, 600, false, '中心'],
  ])('%s', (_name, x, y, full, want) => {
    expect(minimapTitle(x, y, full, root, regions)).toBe(want);
  });
  it('falls back to the navigation title with nothing to name', () => {
    expect(minimapTitle(10, 10, false, undefined, [])).toBe('导航地图');
  });
});
