import { describe, expect, it } from 'vitest';
import { checkImageLayout, readImageLayout, withImageOffset, withoutImageOffsets } from './image-layout';
import type { ImageLayout } from './types';
import type { Extensions, JsonValue } from './types';

const ext = (key: string, value: JsonValue): Extensions => JSON.parse(JSON.stringify({ [key]: value })) as Extensions;

describe('org.nodera.image-layout', () => {
  it.each<[JsonValue, string | null]>([
    [{ position: 'top', size: 48 }, null],
    [{ position: 'left', size: 200, x: -2000, y: 2000, insets: { top: 0, right: 1, bottom: 2, left: 2000 } }, null],
    [{ position: 'middle', size: 100 }, '图片位置或大小无效'],
    [{ position: 'top', size: 47 }, '图片位置或大小无效'],
    [{ position: 'top', size: 100.5 }, '图片位置或大小无效'],
    [{ position: 'top', size: 100, x: 2001 }, '图片位置或大小无效'],
    [{ position: 'top', size: 100, items: [] }, '图片布局无效'],
    [{ position: 'top', size: 100, items: { a: { x: 1, y: 2.5 } } }, '图片位置无效'],
    [{ position: 'top', size: 100, items: { ['k'.repeat(129)]: { x: 1, y: 2 } } }, '图片位置无效'],
    [{ position: 'top', size: 100, insets: { top: 0, right: 0, bottom: 0 } }, '图片容器范围无效'],
    [{ position: 'top', size: 100, insets: { top: -1, right: 0, bottom: 0, left: 0 } }, '图片容器范围无效'],
    [null, '图片位置或大小无效'],
  ])('%j → %s', (payload, message) => {
    const checked = checkImageLayout(payload);
    expect(checked.ok ? null : checked.message).toBe(message);
    expect(readImageLayout(ext('org.nodera.image-layout', payload)) === undefined).toBe(message !== null);
  });

  it('refuses more than 100 items and keeps "__proto__" as a plain key', () => {
    const many: Record<string, JsonValue> = {};
    for (let i = 0; i < 101; i += 1) many[`k${i}`] = { x: 0, y: 0 };
    expect(checkImageLayout({ position: 'top', size: 50, items: many })).toEqual({ ok: false, message: '图片布局无效' });
    const payload = JSON.parse('{"position":"top","size":50,"items":{"__proto__":{"x":3,"y":4}},"extra":1}') as JsonValue;
    const layout = readImageLayout(ext('org.nodera.image-layout', payload))!;
    expect(Object.keys(layout)).toEqual(['position', 'size', 'items']);
    expect(Object.getPrototypeOf(layout.items)).toBe(Object.prototype);
    expect(Object.getOwnPropertyDescriptor(layout.items, '__proto__')?.value).toEqual({ x: 3, y: 4 });
  });
});

describe('picture offsets of a layout', () => {
  const placed: ImageLayout = { position: 'right', size: 64, items: { b: { x: 5, y: 6 } } };

  it.each<[string, string | null, 'x' | 'y', number, ImageLayout]>([
    ['the strip across', null, 'x', 30, { ...placed, x: 30 }],
    ['a picture without an offset of its own', 'a', 'y', -12, { ...placed, items: { b: { x: 5, y: 6 }, a: { x: 0, y: -12 } } }],
    ['a picture with one, keeping its other axis', 'b', 'x', 40, { ...placed, items: { b: { x: 40, y: 6 } } }],
  ])('sets %s', (_, imageId, axis, value, expected) => {
    expect(withImageOffset(placed, imageId, axis, value)).toEqual(expected);
    expect(placed.items).toEqual({ b: { x: 5, y: 6 } });
  });

  it('keeps a picture keyed "__proto__" as its own entry, and a value out of range for the check to refuse', () => {
    const moved = withImageOffset(placed, '__proto__', 'x', 1);
    expect(Object.getOwnPropertyDescriptor(moved.items, '__proto__')?.value).toEqual({ x: 1, y: 0 });
    expect(checkImageLayout(withImageOffset(placed, null, 'y', 2001))).toEqual({ ok: false, message: '图片位置或大小无效' });
  });

  it('puts every picture back in place and keeps size, position and insets', () => {
    const insets = { top: 1, right: 2, bottom: 3, left: 4 };
    expect(withoutImageOffsets({ ...placed, x: 3, y: 4, insets })).toEqual({ position: 'right', size: 64, insets });
  });
});
