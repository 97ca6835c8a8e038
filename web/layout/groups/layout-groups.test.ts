import { describe, expect, it } from 'vitest';
import type { Boundary, Summary } from '../../model/index';
import type { CollapseFlow, LayoutStructure, NodeLayoutMeta, Rect } from '../structures/index';
import { boundsWithGroups, layoutGroups } from './layout-groups';
import type { LayoutGroupsInput } from './group-types';

const box = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });
const meta = (structure: LayoutStructure, direction: NodeLayoutMeta['direction'], collapseFlow: CollapseFlow): NodeLayoutMeta => ({
  structure,
  direction,
  collapseFlow,
  collapseInside: false,
  tableCell: false,
  tableHeader: false,
  tableDepth: 0,
});
const NO_BUTTONS = new Set<string>();

function input(
  tree: [string, string | null, Rect, NodeLayoutMeta?][],
  groups: { boundaries?: Boundary[]; summaries?: Summary[] },
  extra: Partial<LayoutGroupsInput> = {},
): LayoutGroupsInput {
  return {
    nodes: tree.map(([id, parentId]) => ({ id, parentId })),
    rects: new Map(tree.filter(([, , r]) => r.width > 0).map(([id, , r]) => [id, r])),
    nodeMeta: new Map(tree.filter((t) => t[3]).map(([id, , , m]) => [id, m!])),
    groups: { boundaries: groups.boundaries ?? [], summaries: groups.summaries ?? [] },
    buttonNodeIds: NO_BUTTONS,
    ...extra,
  };
}

// A two-sided mind map: a and c on the right, b and d on the left.
const MINDMAP: [string, string | null, Rect, NodeLayoutMeta][] = [
  ['r', null, box(0, 60, 100, 40), meta('mindmap', 'both', 'right')],
  ['a', 'r', box(148, 0, 100, 40), meta('mindmap', 'right', 'right')],
  ['b', 'r', box(-148, 0, 100, 40), meta('mindmap', 'left', 'left')],
  ['c', 'r', box(148, 120, 100, 40), meta('mindmap', 'right', 'right')],
  ['d', 'r', box(-148, 120, 100, 40), meta('mindmap', 'left', 'left')],
];

// An org chart: r above a and b.
const ORG: [string, string | null, Rect, NodeLayoutMeta][] = [
  ['r', null, box(58, 0, 100, 40), meta('orgchart', 'down', 'down')],
  ['a', 'r', box(0, 88, 100, 40), meta('orgchart', 'down', 'down')],
  ['b', 'r', box(116, 88, 100, 40), meta('orgchart', 'down', 'down')],
];

describe('boundaries', () => {
  it.each([
    ['ends on different sides keep every sibling between them', 'a', 'b', ['a', 'b']],
    ['ends both on the left keep only left-side siblings', 'b', 'd', ['b', 'd']],
    ['ends in either order on one side keep that side', 'c', 'a', ['a', 'c']],
  ])('on a two-sided mind map, %s', (_name, start, end, covered) => {
    const out = layoutGroups(input(MINDMAP, { boundaries: [{ id: 'g', parentId: 'r', startNodeId: start, endNodeId: end }] }));
    expect(out.boundaries[0]!.nodeIds).toEqual(covered);
  });

  it('frames the content with 16 at the sides, 14 above and below, and a titled plate 36 above', () => {
    const out = layoutGroups(
      input(ORG, {
        boundaries: [
          { id: 'plain', parentId: 'r', startNodeId: 'a', endNodeId: 'a', shape: 'dashed' },
          { id: 'titled', parentId: 'r', startNodeId: 'b', endNodeId: 'b', title: 'Risks', color: '#112233' },
          { id: 'wide', parentId: 'r', startNodeId: 'b', endNodeId: 'b', title: '一二三四五六七八九十' },
        ],
      }),
    );
    expect(out.boundaries[0]).toEqual({ id: 'plain', parentId: 'r', nodeIds: ['a'], rect: box(-16, 74, 132, 68), shape: 'dashed' });
    // "Risks": 16 + 5 · 7.5 = 53.5 wide, 20 high.
    expect(out.boundaries[1]).toEqual({
      id: 'titled',
      parentId: 'r',
      nodeIds: ['b'],
      rect: box(100, 52, 132, 90),
      shape: 'rounded',
      title: 'Risks',
      titleRect: box(112, 58, 53.5, 20),
      color: '#112233',
    });
    // Ten wide characters: 16 + 125 = 141, so the frame is 141 + 24 wide.
    expect(out.boundaries[2]!.rect).toEqual(box(100, 52, 165, 90));
  });

  it('grows a frame round a frame inside it, 8 to spare and 26 above its own title, in stored order', () => {
    const out = layoutGroups(
      input(ORG, {
        boundaries: [
          { id: 'outer', parentId: 'r', startNodeId: 'a', endNodeId: 'b', title: 'All' },
          { id: 'inner', parentId: 'r', startNodeId: 'a', endNodeId: 'a', title: 'One' },
        ],
      }),
    );
    const [outer, inner] = out.boundaries;
    expect(inner!.rect).toEqual(box(-16, 52, 132, 90));
    // Own frame (−16, 52, 248, 90) grown to the inner one: left −24, top 52 − 26, bottom 142 + 8.
    expect(outer!.rect).toEqual(box(-24, 26, 256, 124));
    expect(outer!.titleRect).toEqual(box(-12, 32, 40, 20));
  });

  it('frames a collapsed topic with its collapse button but not its hidden children', () => {
    const out = layoutGroups(
      input(
        [
          ['r', null, box(0, 28, 100, 40), meta('logic', 'right', 'right')],
          ['a', 'r', box(148, 0, 100, 40), meta('logic', 'right', 'right')],
          ['a1', 'a', box(0, 0, 0, 0)],
          ['b', 'r', box(148, 56, 100, 40), meta('logic', 'right', 'right')],
        ],
        { boundaries: [{ id: 'g', parentId: 'r', startNodeId: 'a', endNodeId: 'b' }] },
        { collapsedIds: new Set(['a']), buttonNodeIds: new Set(['a']) },
      ),
    );
    // a's button sits at (256, 8, 24, 24): the content reaches x = 280.
    expect(out.boundaries[0]).toMatchObject({ nodeIds: ['a', 'b'], rect: box(132, -14, 164, 124) });
  });

  it('frames a topic and what hangs below it when the boundary has no parent, and skips empty ones', () => {
    const out = layoutGroups(
      input(ORG, {
        boundaries: [
          { id: 'root', parentId: null, startNodeId: 'r', endNodeId: 'r' },
          { id: 'gone', parentId: 'r', startNodeId: 'a', endNodeId: 'missing' },
        ],
      }),
    );
    expect(out.boundaries.map((b) => [b.id, b.nodeIds])).toEqual([['root', ['r', 'a', 'b']]]);
  });
});

describe('summaries', () => {
  const summary = (id: string, start = 'a', end = 'b', title = ''): Summary => ({ id, parentId: 'r', startNodeId: start, endNodeId: end, title });

  it('sits below the topics of an org chart with its box under the brace tip', () => {
    const out = layoutGroups(input(ORG, { summaries: [summary('s')] }));
    const s = out.summaries[0]!;
    expect(s.side).toBe('down');
    // Span 4..212 below the content bottom 128 + gap 10; "概要" measures 104 × 39.
    expect(s.braceSegments[0]).toEqual({ x1: 4, y1: 138, c1x: 4, c1y: 144.6, c2x: 4 + 8 / 3, c2y: 147.9, x2: 12, y2: 147.9 });
    expect(s.braceSegments[2]).toMatchObject({ x2: 108, y2: 156 });
    expect(s.braceSegments[5]).toMatchObject({ x2: 212, y2: 138 });
    expect(s.boxRect).toEqual(box(56, 166, 104, 39));
  });

  it('stacks two summaries of the same topics outwards, 12 beyond the first box plus the gap', () => {
    const out = layoutGroups(input(ORG, { summaries: [summary('first'), summary('second')] }));
    const [first, second] = out.summaries;
    expect(second!.braceSegments[0]!.y1).toBe(first!.boxRect.y + first!.boxRect.height + 12 + 10);
  });

  it('chooses its side from the layout: by collapse flow on a mind map, by position without meta', () => {
    const out = layoutGroups(input(MINDMAP, { summaries: [summary('left', 'b', 'd'), summary('right', 'a', 'c')] }));
    expect(out.summaries.map((s) => [s.id, s.side, s.nodeIds])).toEqual([
      ['left', 'left', ['b', 'd']],
      ['right', 'right', ['a', 'c']],
    ]);
    const bare = layoutGroups({ ...input(ORG, { summaries: [summary('s')] }), nodeMeta: undefined });
    expect(bare.summaries[0]!.side).toBe('down');
  });

  it('widens a short brace to 28 and takes in a boundary it covers whole', () => {
    const tree: [string, string | null, Rect, NodeLayoutMeta][] = [
      ['r', null, box(0, 0, 100, 10), meta('logic', 'right', 'right')],
      ['a', 'r', box(148, 0, 100, 12), meta('logic', 'right', 'right')],
    ];
    const alone = layoutGroups(input(tree, { summaries: [summary('s', 'a', 'a', 'Why')] })).summaries[0]!;
    // Span 4 .. 8 is shorter than 28: widened to 6 ± 14.
    expect(alone.braceSegments[0]).toMatchObject({ x1: 258, y1: -8 });
    expect(alone.braceSegments[5]).toMatchObject({ x2: 258, y2: 20 });

    const out = layoutGroups(
      input(tree, {
        summaries: [summary('s', 'a', 'a', 'Why')],
        boundaries: [{ id: 'g', parentId: 'r', startNodeId: 'a', endNodeId: 'a' }],
      }),
    );
    const s = out.summaries[0]!;
    // The boundary (132, −14, 132, 40) becomes the content: span −10 .. 22, brace at 264 + 10.
    expect(s.braceSegments[0]).toMatchObject({ x1: 274, y1: -10 });
    expect(s.braceSegments[5]).toMatchObject({ x2: 274, y2: 22 });
    // "Why" measures 104 × 39, 10 beyond the tip at 292.
    expect(s.boxRect).toEqual(box(302, -13.5, 104, 39));
    expect(boundsWithGroups(box(0, 0, 248, 12), out)).toEqual(box(0, -14, 406, 40));
  });
});
