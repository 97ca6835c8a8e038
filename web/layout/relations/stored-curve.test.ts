import { describe, expect, it } from 'vitest';
import { CURVE_EXTENSION } from '../../model/index';
import { isCompleteCurve, readStoredCurve, relationCurveOf } from './stored-curve';

describe('readStoredCurve', () => {
  it.each([
    ['keeps valid fields and rounds control points', { c1: { x: 1.4, y: -2.6 }, toSide: 'left' }, { c1: { x: 1, y: -3 }, toSide: 'left' }],
    ['drops a control point beyond ±10000 but keeps the sides', { c2: { x: 10001, y: 0 }, fromSide: 'top', toSide: 'bottom' }, { fromSide: 'top', toSide: 'bottom' }],
    ['drops a non-finite point and an unknown side', { c1: { x: Number.POSITIVE_INFINITY, y: 0 }, fromSide: 'up', c2: { x: 3, y: 4 } }, { c2: { x: 3, y: 4 } }],
    ['drops a point that is not an object with x and y', { c1: [1, 2], c2: { x: 1 } }, undefined],
    ['gives nothing for an empty curve', {}, undefined],
    ['gives nothing for something that is not an object', 'curve', undefined],
  ])('%s', (_name, value, expected) => {
    expect(readStoredCurve(value)).toEqual(expected);
  });

  it('reads the curve from a relation’s extensions', () => {
    expect(relationCurveOf({ [CURVE_EXTENSION]: { fromSide: 'right' } })).toEqual({ fromSide: 'right' });
    expect(relationCurveOf({ other: 1 })).toBeUndefined();
    expect(relationCurveOf(undefined)).toBeUndefined();
  });

  it('tells a complete curve from a partial one', () => {
    expect(isCompleteCurve({ c1: { x: 0, y: 0 }, c2: { x: 0, y: 0 }, fromSide: 'top', toSide: 'top' })).toBe(true);
    expect(isCompleteCurve({ c1: { x: 0, y: 0 }, fromSide: 'top', toSide: 'top' })).toBe(false);
    expect(isCompleteCurve(undefined)).toBe(false);
  });
});
