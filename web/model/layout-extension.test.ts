import { describe, expect, it } from 'vitest';
import { basicDirectionOf, describeStructure, effectiveSheetLayout, readLayoutSpec } from './layout-extension';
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
