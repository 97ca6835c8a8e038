import { describe, expect, it } from 'vitest';
import { readCanvasOffset } from './canvas-offset';
import type { Extensions, JsonValue } from './types';

const ext = (key: string, value: JsonValue): Extensions => JSON.parse(JSON.stringify({ [key]: value })) as Extensions;

describe('org.nodera.canvas', () => {
  it.each<[JsonValue, unknown]>([
    [{ x: 10, y: -4.5 }, { x: 10, y: -4.5 }],
    [{ x: '10', y: 0 }, undefined],
    [{ x: 1 }, undefined],
    [[1, 2], undefined],
  ])('reads %j as %j', (payload, expected) => {
    expect(readCanvasOffset(ext('org.nodera.canvas', payload))).toEqual(expected);
  });
});
