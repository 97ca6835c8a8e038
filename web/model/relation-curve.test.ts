import { describe, expect, it } from 'vitest';
import { checkRelationCurve, readRelationCurve, reverseRelationCurve } from './relation-curve';
import type { Extensions, JsonValue } from './types';

const ext = (key: string, value: JsonValue): Extensions => JSON.parse(JSON.stringify({ [key]: value })) as Extensions;

describe('org.nodera.curve', () => {
  it.each<[JsonValue, string | null]>([
    [{ c1: { x: 1.4, y: -2.6 } }, null],
    [{ fromSide: 'top' }, null],
    [{}, '关系曲线至少需要包含一个控制点或附着边'],
    ['curve', '关系曲线数据无效'],
    [{ c1: [1, 2] }, '起点控制点必须是包含 x 和 y 坐标的对象'],
    [{ c2: { x: 'a', y: 1 } }, '终点控制点坐标必须是有限数字'],
    [{ c1: { x: 10001, y: 0 } }, '起点控制点坐标超出画布允许范围'],
    [{ fromSide: 'middle' }, '起点附着边无效'],
    [{ toSide: 3 }, '终点附着边无效'],
  ])('%j → %s', (payload, message) => {
    const checked = checkRelationCurve(payload);
    expect(checked.ok ? null : checked.message).toBe(message);
  });

  it('rounds control points when read and swaps ends when reversed', () => {
    const curve = readRelationCurve(ext('org.nodera.curve', { c1: { x: 1.4, y: -0.4 }, toSide: 'left' }))!;
    expect(curve).toEqual({ c1: { x: 1, y: 0 }, toSide: 'left' });
    expect(Object.is(curve.c1!.y, 0)).toBe(true);
    expect(reverseRelationCurve(curve)).toEqual({ c2: { x: 1, y: 0 }, fromSide: 'left' });
  });
});
