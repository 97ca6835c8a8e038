import { describe, expect, it } from 'vitest';
import { readCanvasOffset } from './canvas-offset';
import { readGroups } from './groups';
import { checkImageLayout, readImageLayout } from './image-layout';
import { effectiveSheetLayout, readLayoutSpec, describeStructure, basicDirectionOf } from './layout-spec';
import { checkRelationCurve, readRelationCurve, reverseRelationCurve } from './relation-curve';
import type { Extensions, JsonValue } from './types';

const ext = (key: string, value: JsonValue): Extensions => JSON.parse(JSON.stringify({ [key]: value })) as Extensions;

describe('org.nodera.layout', () => {
  it.each<[JsonValue, unknown]>([
    [{ structure: 'orgchart', direction: 'up' }, { structure: 'orgchart', direction: 'up' }],
    [{ structure: 'mindmap', direction: 'right' }, undefined],
    [{ structure: 'radar', direction: 'right' }, undefined],
    [['logic', 'right'], undefined],
    ['logic', undefined],
  ])('reads %j as %j', (payload, expected) => {
    expect(readLayoutSpec(ext('org.nodera.layout', payload))).toEqual(expected);
  });

  it('derives the effective structure from the basic layout when the extension is unusable', () => {
    const cases: [string, string, string][] = [
      ['both', 'mindmap', 'both'],
      ['down', 'orgchart', 'down'],
      ['left', 'logic', 'left'],
      ['right', 'logic', 'right'],
    ];
    for (const [direction, structure, expected] of cases) {
      const sheet = {
        layout: { type: 'mindmap' as const, direction: direction as 'right' },
        extensions: ext('org.nodera.layout', { structure: 'nope', direction: 'x' }),
      };
      expect(effectiveSheetLayout(sheet)).toEqual({ structure, direction: expected });
    }
    expect(describeStructure('unknown').structure).toBe('logic');
    expect(['up', 'down', 'left', 'both', 'right', 'sideways'].map(basicDirectionOf)).toEqual([
      'down', 'down', 'left', 'both', 'right', 'right',
    ]);
  });
});

describe('org.nodera.groups', () => {
  it('keeps well-shaped entries, drops the rest and keeps the first of a repeated id', () => {
    const groups = readGroups(
      ext('org.nodera.groups', {
        boundaries: [
          { id: 'b1', parentId: null, startNodeId: 'r', endNodeId: 'r', title: '', shape: 'dashed' },
          { id: 'b1', parentId: 'p', startNodeId: 'a', endNodeId: 'b' },
          { id: 'b2', parentId: 'p', startNodeId: 'a', endNodeId: 'b', color: '#abc' },
          { id: 'b3', parentId: 'p', startNodeId: '', endNodeId: 'b' },
          { id: 'b4', parentId: 'p', startNodeId: 'a', endNodeId: 'b', shape: 'wavy' },
          'junk',
        ],
        summaries: [
          { id: 's1', parentId: 'p', startNodeId: 'a', endNodeId: 'b', title: '', color: '#A0B0C0', extra: 1 },
          { id: 's2', parentId: null, startNodeId: 'a', endNodeId: 'b', title: 'x' },
          { id: 's3', parentId: 'p', startNodeId: 'a', endNodeId: 'b' },
        ],
      }),
    );
    expect(groups.boundaries).toEqual([{ id: 'b1', parentId: null, startNodeId: 'r', endNodeId: 'r', shape: 'dashed' }]);
    expect(groups.summaries).toEqual([{ id: 's1', parentId: 'p', startNodeId: 'a', endNodeId: 'b', title: '', color: '#A0B0C0' }]);
  });

  it.each<JsonValue>([null, [], 'x', { boundaries: 'x' }])('treats %j as no groups', (payload) => {
    expect(readGroups(ext('org.nodera.groups', payload))).toEqual({ boundaries: [], summaries: [] });
  });
});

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
