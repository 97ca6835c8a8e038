import { describe, expect, it } from 'vitest';
import { readGroups } from './groups';
import type { Extensions, JsonValue } from './types';

const ext = (key: string, value: JsonValue): Extensions => JSON.parse(JSON.stringify({ [key]: value })) as Extensions;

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
