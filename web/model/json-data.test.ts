import { describe, expect, it } from 'vitest';
import { cloneJson, isJsonData, isWellFormedText, jsonEqual } from './json-data';

function nested(depth: number): unknown {
  let value: unknown = 1;
  for (let i = 0; i < depth; i += 1) value = i % 2 === 0 ? [value] : { k: value };
  return value;
}

describe('isJsonData', () => {
  const shared = { x: 1 };
  const cyclic: Record<string, unknown> = { a: 1 };
  cyclic.self = cyclic;

  it.each<[string, unknown, boolean]>([
    ['null, booleans, strings', [null, true, 'x'], true],
    ['64 nested containers', nested(64), true],
    ['65 nested containers', nested(65), false],
    ['the same object on two paths', { a: shared, b: [shared] }, true],
    ['an object reached twice on one path', cyclic, false],
    ['NaN', { a: Number.NaN }, false],
    ['Infinity', [Number.POSITIVE_INFINITY], false],
    ['undefined', { a: undefined }, false],
    ['a hole in an array', [1, , 3], false],
    ['a Date', { when: new Date(0) }, false],
    ['a Map', new Map(), false],
    ['a function', () => 1, false],
    ['a null-prototype object', Object.create(null) as object, true],
  ])('%s → %s', (_name, value, expected) => {
    expect(isJsonData(value)).toBe(expected);
  });

  it('copes with a 100,000-deep value without overflowing the stack', () => {
    expect(isJsonData(nested(100_000), Number.POSITIVE_INFINITY)).toBe(true);
    expect(jsonEqual(nested(100_000), nested(100_000))).toBe(true);
    expect(jsonEqual(cloneJson(nested(100_000)), nested(100_000))).toBe(true);
  });
});

describe('cloneJson and jsonEqual', () => {
  it('copy "__proto__" as an own key and compare regardless of key order', () => {
    const source = JSON.parse('{"__proto__": {"x": 1}, "b": [1, {"c": 2}]}') as Record<string, unknown>;
    const copy = cloneJson(source) as Record<string, unknown>;
    expect(Object.getPrototypeOf(copy)).toBe(Object.prototype);
    expect(Object.keys(copy)).toEqual(['__proto__', 'b']);
    expect(jsonEqual(copy, source)).toBe(true);
    expect(copy.b).not.toBe(source.b);
    expect(jsonEqual({ a: 1, b: 2 }, { b: 2, a: 1 })).toBe(true);
    expect(jsonEqual({ a: 1 }, { a: 1, b: undefined })).toBe(false);
    expect(jsonEqual([1, 2], { 0: 1, 1: 2 })).toBe(false);
  });
});

describe('isWellFormedText', () => {
  it.each<[unknown, boolean]>([
    ['plain 文本 😀', true],
    ['\uD83D', false],
    ['\uDE00 then text', false],
    [{ ['ok']: ['\uD800'] }, false],
    [{ ['\uDBFF']: 'value' }, false],
  ])('%j → %s', (value, expected) => {
    expect(isWellFormedText(value)).toBe(expected);
  });
});
