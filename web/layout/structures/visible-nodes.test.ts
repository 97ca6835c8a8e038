import { describe, expect, it } from 'vitest';
import type { Node, Sheet } from '../../model/index';
import { collectNodeLayouts, visibleLayoutNodes } from './visible-nodes';

const node = (id: string, children: string[] = [], extensions?: Node['extensions']): Node => ({ id, title: id, children, ...(extensions ? { extensions } : {}) });

const sheet: Pick<Sheet, 'rootNodeId' | 'nodes'> = {
  rootNodeId: 'r',
  nodes: [
    node('r', ['a', 'b', 'ghost']),
    node('a', ['a1', 'a2'], { 'org.nodera.layout': { structure: 'orgchart', direction: 'up' } }),
    node('a1', ['a11']),
    node('a11'),
    node('a2'),
    node('b', [], { 'org.nodera.layout': { structure: 'orgchart', direction: 'left' } }),
  ],
};

const measure = (topic: Node, level: number) => ({ width: topic.id.length * 10 + level, height: 20 + level });

describe('visibleLayoutNodes', () => {
  it('lists topics in preorder with their levels, skipping unknown children', () => {
    const list = visibleLayoutNodes(sheet, null, new Set(), measure);
    expect(list.map((n) => [n.id, n.parentId, n.height])).toEqual([
      ['r', null, 20],
      ['a', 'r', 21],
      ['a1', 'a', 22],
      ['a11', 'a1', 23],
      ['a2', 'a', 22],
      ['b', 'r', 21],
    ]);
  });

  it('leaves out the children of collapsed topics but keeps the topics themselves', () => {
    const list = visibleLayoutNodes(sheet, undefined, new Set(['a1', 'b']), measure);
    expect(list.map((n) => n.id)).toEqual(['r', 'a', 'a1', 'a2', 'b']);
  });

  it('starts at a focused branch with no parent and level 0, or at the root when the focus is unknown', () => {
    const focused = visibleLayoutNodes(sheet, 'a1', new Set(), measure);
    expect(focused.map((n) => [n.id, n.parentId, n.width])).toEqual([
      ['a1', null, 20],
      ['a11', 'a1', 31],
    ]);
    expect(visibleLayoutNodes(sheet, 'missing', new Set(), measure)[0]!.id).toBe('r');
  });

  it('shows a topic listed under two parents once and stops at cycles', () => {
    const damaged = { rootNodeId: 'r', nodes: [node('r', ['a', 'b']), node('a', ['c']), node('b', ['c']), node('c', ['a'])] };
    expect(visibleLayoutNodes(damaged, null, new Set(), measure).map((n) => n.id)).toEqual(['r', 'a', 'c', 'b']);
  });
});

describe('collectNodeLayouts', () => {
  it('keeps the valid per-topic structures', () => {
    expect([...collectNodeLayouts(sheet)]).toEqual([['a', { structure: 'orgchart', direction: 'up' }]]);
  });
});
