import { describe, expect, it } from 'vitest';
import { boundaryGap, boundarySpans } from './boundary-spacing';

const b = (startNodeId: string, endNodeId: string, title?: string) => ({ startNodeId, endNodeId, ...(title === undefined ? {} : { title }) });

describe('boundarySpans', () => {
  it('keeps frames whose ends are both siblings, in either order, and reads blank titles as untitled', () => {
    const spans = boundarySpans([b('c', 'a', '目标'), b('b', 'b', '   '), b('a', 'zz'), b('d', 'd')], ['a', 'b', 'c', 'd']);
    expect(spans).toEqual([
      { lo: 0, hi: 2, titled: true },
      { lo: 1, hi: 1, titled: false },
      { lo: 3, hi: 3, titled: false },
    ]);
  });
});

describe('boundaryGap', () => {
  const spans = [
    { lo: 0, hi: 2, titled: true },
    { lo: 0, hi: 0, titled: false },
    { lo: 1, hi: 2, titled: true },
  ];
  it('reserves 14 + 22 per titled frame + 8 per extra frame at starts and 14 + 8 per extra at ends of a column', () => {
    const g = boundaryGap(spans, 3, 'vertical');
    expect([...g.before]).toEqual([14 + 22 + 8, 14 + 22, 0]);
    expect([...g.after]).toEqual([14, 0, 14 + 8]);
  });
  it('reserves 16 + 8 per extra frame in a row', () => {
    const g = boundaryGap(spans, 3, 'horizontal');
    expect([...g.before]).toEqual([24, 16, 0]);
    expect([...g.after]).toEqual([16, 0, 24]);
  });
});
