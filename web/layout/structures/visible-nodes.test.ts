import { describe, expect, it } from 'vitest';
import type { Node, Sheet } from '../../model/index';
import { collectNodeLayouts, listedVisibleNodes, visibleLayoutNodes } from './visible-nodes';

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

describe('listedVisibleNodes', () => {
  const clean = { rootNodeId: 'r', nodes: sheet.nodes.map((n) => (n.id === 'r' ? node('r', ['a', 'b']) : n)) };
  // The same tree listed out of preorder, which only the walk by id can read.
  const shuffled = { rootNodeId: 'r', nodes: [clean.nodes[0]!, ...clean.nodes.slice(1).reverse()] };

  it.each([
    ['everything', null, []],
    ['collapsed topics', null, ['a1', 'b']],
    ['a collapsed first level', null, ['a']],
    ['the root as focus', 'r', ['a']],
    ['a focused branch', 'a1', []],
    ['an unknown focus', 'missing', []],
  ] as const)('reads %s off a preorder list exactly as the walk finds them', (_name, focus, collapsed) => {
    const set = new Set<string>(collapsed);
    expect(listedVisibleNodes(shuffled, focus, set, measure)).toBeNull();
    expect(visibleLayoutNodes(clean, focus, set, measure)).toEqual(visibleLayoutNodes(shuffled, focus, set, measure));
    if (focus === null || focus === 'r') expect(listedVisibleNodes(clean, focus, set, measure)).not.toBeNull();
  });

  it.each([
    ['a child that is not listed', [node('r', ['a', 'x']), node('a')]],
    ['a child listed twice', [node('r', ['a', 'a']), node('a'), node('a')]],
    ['a cycle', [node('r', ['a']), node('a', ['r']), node('r', ['a'])]],
    ['another first topic', [node('a'), node('r', ['a'])]],
    ['an empty list', []],
  ] as const)('declines %s without measuring anything', (_name, nodes) => {
    let measured = 0;
    const counting = (topic: Node, level: number) => {
      measured++;
      return measure(topic, level);
    };
    expect(listedVisibleNodes({ rootNodeId: 'r', nodes: [...nodes] }, null, new Set(), counting)).toBeNull();
    expect(measured).toBe(0);
  });
});

describe('collectNodeLayouts', () => {
  it('keeps the valid per-topic structures', () => {
    expect([...collectNodeLayouts(sheet)]).toEqual([['a', { structure: 'orgchart', direction: 'up' }]]);
  });
});
