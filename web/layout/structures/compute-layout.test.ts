import { describe, expect, it } from 'vitest';
import { STRUCTURE_CATALOGUE } from './catalogue';
import { computeLayout, isLayoutCurrent, layoutSheet } from './compute-layout';
import { MAX_OVERRIDE_NESTING } from './context';
import { layoutInput, line, run, topics } from '../../test-fixtures/test-trees';
import type { LayoutNode, LayoutSpec, Rect } from './types';

const ALL_SPECS: LayoutSpec[] = STRUCTURE_CATALOGUE.flatMap((e) => e.directions.map((d) => ({ structure: e.structure, direction: d.direction })));

const centre = (r: Rect) => ({ x: r.x + r.width / 2, y: r.y + r.height / 2 });

describe('computeLayout', () => {
  it('returns empty rects and zero bounds for an empty list, on both paths', () => {
    for (const spec of [undefined, { structure: 'logic', direction: 'right' } as LayoutSpec]) {
      const r = run([], spec);
      expect(r.rects.size).toBe(0);
      expect(r.bounds).toEqual({ x: 0, y: 0, width: 0, height: 0 });
    }
  });

  it.each(ALL_SPECS)('lays out a single topic as one rect at the origin ($structure/$direction)', (spec) => {
    const r = run(topics('R - 100x40'), spec);
    expect(r.rects.size).toBe(1);
    const rect = r.rects.get('R')!;
    expect(r.bounds.x).toBe(0);
    expect(r.bounds.y).toBe(0);
    // Only the fishbone draws its spine and tail round a lone head.
    if (spec.structure !== 'fishbone') expect([rect.x, rect.y]).toEqual([0, 0]);
    expect(rect.x + rect.width).toBeLessThanOrEqual(r.bounds.width);
  });

  it('reports only the topics it placed, once each, on both paths', () => {
    const nodes = topics('r - 100x40', 'a r 60x30', 'x y 10x10', 'y x 10x10', 'a r 99x99');
    for (const spec of [undefined, { structure: 'tree', direction: 'right' } as LayoutSpec]) {
      const r = run(nodes, spec);
      expect(r.rects.size).toBe(2);
      expect([...r.rects.keys()]).toEqual(['r', 'a']);
      expect(r.rects.has('x')).toBe(false);
      expect(r.rects.get('a')!.width).toBe(60);
      const seen: string[] = [];
      r.rects.forEach((_rect, id) => seen.push(id));
      expect(seen).toEqual(['r', 'a']);
    }
  });

  it('echoes the versions and tells current results from stale ones', () => {
    const r = computeLayout(layoutInput(topics('R - 10x10'), undefined, { documentVersion: 4, visibleSetVersion: 2, measurementVersion: 7 }));
    expect(r.sheetId).toBe('sheet');
    expect(isLayoutCurrent(r, { documentVersion: 4, visibleSetVersion: 2, measurementVersion: 7 })).toBe(true);
    expect(isLayoutCurrent(r, { documentVersion: 5, visibleSetVersion: 2, measurementVersion: 7 })).toBe(false);
    expect(isLayoutCurrent(r, { documentVersion: 4, visibleSetVersion: 3, measurementVersion: 7 })).toBe(false);
    expect(isLayoutCurrent(r, { documentVersion: 4, visibleSetVersion: 2, measurementVersion: 1 })).toBe(false);
  });

  it('fills the default gaps in layoutSheet', () => {
    const nodes = topics('R - 100x40', 'A R 60x30', 'B R 60x30');
    const { gap: _gap, ...withoutGap } = layoutInput(nodes, { structure: 'logic', direction: 'right' });
    const r = layoutSheet(withoutGap);
    expect(r.rects.get('A')!.x).toBe(148);
    expect(r.rects.get('B')!.y - r.rects.get('A')!.y).toBe(30 + 16);
  });

  it('takes the structured path for per-topic structures alone, mapping the basic direction', () => {
    const nodes = topics('R - 100x40', 'A R 60x30', 'B R 60x30');
    const r = computeLayout(layoutInput(nodes, undefined, { direction: 'down', nodeLayouts: { B: { structure: 'logic', direction: 'right' } } }));
    expect(r.nodeMeta!.get('R')!.structure).toBe('orgchart');
    expect(r.nodeMeta!.get('B')!.structure).toBe('logic');
    expect(r.edges!.length).toBe(2);
  });

  it('falls back to the basic direction for an invalid sheet layout and ignores invalid per-topic layouts', () => {
    const nodes = topics('R - 100x40', 'A R 60x30', 'A1 A 50x20');
    const bad = { structure: 'mindmap', direction: 'left' } as LayoutSpec;
    const r = computeLayout(layoutInput(nodes, bad, { direction: 'left', nodeLayouts: { A: { structure: 'nope', direction: 'up' } as unknown as LayoutSpec } }));
    expect(r.nodeMeta!.get('R')).toMatchObject({ structure: 'logic', direction: 'left' });
    expect(r.nodeMeta!.get('A1')).toMatchObject({ structure: 'logic', direction: 'left' });
  });

  it('draws a focused branch with its own structure', () => {
    const nodes = topics('B - 100x40', 'B1 B 60x30');
    const r = computeLayout(layoutInput(nodes, { structure: 'logic', direction: 'right' }, { nodeLayouts: { B: { structure: 'orgchart', direction: 'down' } } }));
    expect(r.nodeMeta!.get('B')!.structure).toBe('orgchart');
    expect(r.rects.get('B1')!.y).toBeGreaterThan(40);
  });

  it('records levels and first-level branch roots on every edge', () => {
    const nodes = topics('R - 100x40', 'A R 60x30', 'A1 A 50x20', 'A11 A1 50x20', 'B R 60x30');
    const r = run(nodes, { structure: 'logic', direction: 'right' });
    const byId = new Map(r.edges!.map((e) => [e.id, e]));
    expect(byId.get('R:A')).toMatchObject({ parentId: 'R', childId: 'A', level: 1, branchRootId: 'A', kind: 'branch' });
    expect(byId.get('A1:A11')).toMatchObject({ level: 3, branchRootId: 'A' });
    expect(byId.get('R:B')).toMatchObject({ level: 1, branchRootId: 'B' });
  });
});

describe('structure rules', () => {
  it('puts the 1st and 3rd children of a two-sided mind map right and the 2nd and 4th left, whatever their sizes', () => {
    const nodes = topics('R - 100x40', 'A R 60x30', 'B R 400x300', 'C R 60x30', 'D R 60x30');
    const r = run(nodes, { structure: 'mindmap', direction: 'both' });
    const root = centre(r.rects.get('R')!);
    expect(centre(r.rects.get('A')!).x).toBeGreaterThan(root.x);
    expect(centre(r.rects.get('C')!).x).toBeGreaterThan(root.x);
    expect(centre(r.rects.get('B')!).x).toBeLessThan(root.x);
    expect(centre(r.rects.get('D')!).x).toBeLessThan(root.x);
    expect(r.nodeMeta!.get('B')).toMatchObject({ structure: 'mindmap', direction: 'left', collapseFlow: 'left' });
    expect(r.nodeMeta!.get('R')).toMatchObject({ structure: 'mindmap', direction: 'both', collapseFlow: 'right' });
  });

  it('hangs the first two of five children left of a two-sided tree chart and the last three right', () => {
    const nodes = topics('R - 100x40', 'A R 60x30', 'B R 60x30', 'C R 60x30', 'D R 60x30', 'E R 60x30');
    const r = run(nodes, { structure: 'tree', direction: 'both' });
    const root = centre(r.rects.get('R')!);
    const side = (id: string) => (centre(r.rects.get(id)!).x < root.x ? 'left' : 'right');
    expect(['A', 'B', 'C', 'D', 'E'].map(side)).toEqual(['left', 'left', 'right', 'right', 'right']);
    expect(side('A')).toBe('left');
    expect(r.rects.get('B')!.y).toBeGreaterThan(r.rects.get('A')!.y);
  });

  it('gives a brace map parent ordinary connectors when its children are less than 24 apart', () => {
    const nodes = topics('R - 100x40', 'A R 60x10', 'B R 60x10');
    const r = run(nodes, { structure: 'brace', direction: 'right' }, 'curve', { gap: { x: 48, y: 2 } });
    // Centres 5 and 17: ordinary curves from the parent's right edge, level gap 68.
    const a = r.edges!.find((e) => e.id === 'R:A')!;
    expect(a.segments).toHaveLength(1);
    expect(a.segments[0]).toMatchObject({ x1: 100, y1: 20, x2: 168, y2: 5, c1x: 134, c2x: 134 });
  });

  it('joins an org chart child exactly below its parent with one straight piece even for curves', () => {
    const r = run(topics('R - 100x40', 'A R 60x30'), { structure: 'orgchart', direction: 'down' }, 'curve');
    expect(r.rects.get('A')).toEqual({ x: 20, y: 88, width: 60, height: 30 });
    expect(r.edges![0]!.segments).toEqual(line(50, 40, 50, 88));
  });

  it('grows the last child row of a tree table when its parent is taller than its children', () => {
    const r = run(topics('R - 100x200', 'A R 60x30', 'B R 60x30'), { structure: 'treetable', direction: 'right' });
    expect(r.rects.get('R')).toEqual({ x: 0, y: 0, width: 134, height: 208 });
    expect(r.rects.get('A')).toEqual({ x: 134, y: 0, width: 76, height: 44 });
    expect(r.rects.get('B')).toEqual({ x: 134, y: 44, width: 76, height: 164 });
    expect(r.nodeMeta!.get('A')).toMatchObject({ tableCell: true, tableHeader: true, collapseInside: true, tableDepth: 1, collapseFlow: 'right' });
  });

  it('shares the surplus of a wide vertical tree table header among its columns', () => {
    const r = run(topics('R - 300x40', 'A R 60x30', 'B R 60x30'), { structure: 'treetable', direction: 'down' });
    expect(r.rects.get('R')).toEqual({ x: 0, y: 0, width: 340, height: 52 });
    expect(r.rects.get('A')).toEqual({ x: 0, y: 52, width: 170, height: 44 });
    expect(r.rects.get('B')).toEqual({ x: 170, y: 52, width: 170, height: 44 });
    expect(r.nodeMeta!.get('B')).toMatchObject({ tableHeader: true, collapseFlow: 'down', tableDepth: 1 });
  });

  it('marks timeline items above and below the spine and fishbone bones by their side', () => {
    const nodes = topics('R - 100x40', 'A R 60x30', 'B R 60x30');
    const t = run(nodes, { structure: 'timeline', direction: 'right' });
    expect(t.nodeMeta!.get('A')!.collapseFlow).toBe('up');
    expect(t.nodeMeta!.get('B')!.collapseFlow).toBe('down');
    expect(t.edges!.every((e) => e.kind === 'spine')).toBe(true);
    const f = run(nodes, { structure: 'fishbone', direction: 'right' });
    expect(f.nodeMeta!.get('R')!.collapseFlow).toBe('left');
    expect(f.nodeMeta!.get('A')!.collapseFlow).toBe('up');
    expect(f.nodeMeta!.get('B')!.collapseFlow).toBe('down');
  });
});

describe('boundary spacing in layouts', () => {
  const nodes = topics('R - 100x40', 'A R 60x30', 'B R 60x30', 'C R 60x30');
  const boundary = (startNodeId: string, endNodeId: string, title?: string, parentId: string | null = 'R') => ({
    id: `bnd-${startNodeId}${endNodeId}`,
    parentId,
    startNodeId,
    endNodeId,
    ...(title ? { title } : {}),
  });
  const groups = (...boundaries: ReturnType<typeof boundary>[]) => ({ boundaries, summaries: [] });

  it('opens the gaps between framed runs of siblings but not round the top-level root', () => {
    const spec: LayoutSpec = { structure: 'logic', direction: 'right' };
    const plain = run(nodes, spec);
    const framed = run(nodes, spec, 'curve', { groups: groups(boundary('B', 'A')) });
    const titled = run(nodes, spec, 'curve', { groups: groups(boundary('B', 'C', '阶段')) });
    const y = (r: typeof plain, id: string) => r.rects.get(id)!.y;
    expect(y(framed, 'B') - y(framed, 'A')).toBe(y(plain, 'B') - y(plain, 'A'));
    expect(y(framed, 'C') - y(framed, 'B')).toBe(46 + 14);
    expect(y(titled, 'B') - y(titled, 'A')).toBe(46 + 36);
    expect(y(titled, 'C') - y(titled, 'B')).toBe(46);
  });

  it('spaces org chart columns by 16 per frame and ignores frames round the root', () => {
    const spec: LayoutSpec = { structure: 'orgchart', direction: 'down' };
    const r = run(nodes, spec, 'curve', { groups: groups(boundary('A', 'B'), boundary('R', 'R', undefined, null)) });
    expect(r.rects.get('B')!.x - r.rects.get('A')!.x).toBe(76);
    expect(r.rects.get('C')!.x - r.rects.get('B')!.x).toBe(76 + 16);
  });

  it('keeps the outer spaces inside a branch', () => {
    const deep = topics('R - 100x40', 'A R 60x30', 'A1 A 50x20', 'A2 A 50x20', 'B R 60x30', 'B1 B 50x20');
    const spec: LayoutSpec = { structure: 'logic', direction: 'right' };
    const plain = run(deep, spec);
    const framed = run(deep, spec, 'curve', { groups: groups(boundary('A2', 'A1', undefined, 'A'), boundary('B1', 'B1', 'x', 'B')) });
    const gapBelow = (r: typeof plain, upper: string, lower: string) => r.rects.get(lower)!.y - (r.rects.get(upper)!.y + r.rects.get(upper)!.height);
    // A's block ends 14 below A2; B's block starts 14 + 22 (titled) above B1 and ends 14 below it,
    // and B is centred on its taller block.
    expect(gapBelow(plain, 'A2', 'B')).toBe(16);
    expect(gapBelow(framed, 'A2', 'B')).toBe(16 + 14 + (36 + 14 + 20 - 30) / 2);
    expect(gapBelow(plain, 'A2', 'B1')).toBe(16);
    expect(gapBelow(framed, 'A2', 'B1')).toBe(16 + 14 + 36);
  });
});

describe('per-topic structures', () => {
  it('lays out an override branch as its own box and climbs over it to a root away from its near edge', () => {
    const nodes = topics('R - 100x40', 'A R 60x30', 'A1 A 50x20', 'A2 A 50x20', 'B R 60x30');
    const r = run(nodes, { structure: 'logic', direction: 'right' }, 'straight', { nodeLayouts: { A: { structure: 'orgchart', direction: 'down' } } });
    // Org chart box of A: 116 wide, A centred on top (x 28 in the box), children 78 below its top.
    expect(r.nodeMeta!.get('A')).toMatchObject({ structure: 'orgchart', direction: 'down', collapseFlow: 'down' });
    expect(r.nodeMeta!.get('A1')!.structure).toBe('orgchart');
    const a = r.rects.get('A')!;
    const a1 = r.rects.get('A1')!;
    expect(a1.y - a.y).toBe(78);
    const edge = r.edges!.find((e) => e.id === 'R:A')!;
    const root = r.rects.get('R')!;
    const boxTop = a.y;
    // Straight override connector: root edge → (xm, ys) → (xa, ys) → (xa, A top), ys above the box.
    const xm = (root.x + root.width + (a.x - 28)) / 2;
    const ys = Math.min(root.y + root.height / 2, boxTop - 16);
    expect(edge.segments).toEqual(line(root.x + root.width, root.y + root.height / 2, xm, ys, a.x + 30, ys, a.x + 30, a.y));
    expect(r.edges!.find((e) => e.id === 'A:A1')!.branchRootId).toBe('A');
  });

  it('keeps the first-level topic as the branch root inside a box nested deeper in a branch', () => {
    const nodes = topics('R - 100x40', 'A R 60x30', 'A1 A 50x20', 'A11 A1 50x20', 'A12 A1 50x20');
    const r = run(nodes, { structure: 'logic', direction: 'right' }, 'curve', { nodeLayouts: { A1: { structure: 'fishbone', direction: 'right' } } });
    expect(r.edges!.map((e) => [e.id, e.branchRootId])).toEqual(
      expect.arrayContaining([
        ['R:A', 'A'],
        ['A:A1', 'A'],
        ['A1:A11', 'A'],
        ['A1:A12', 'A'],
      ]),
    );
    expect(r.decorations!.map((d) => [d.kind, d.branchRootId])).toEqual([
      ['fishbone-spine', 'A'],
      ['fishbone-tail', 'A'],
    ]);
  });

  it('ignores overrides nested deeper than the bound instead of exhausting the stack', () => {
    const chain: LayoutNode[] = [];
    const nodeLayouts: Record<string, LayoutSpec> = {};
    const structures: LayoutSpec[] = [
      { structure: 'orgchart', direction: 'down' },
      { structure: 'logic', direction: 'right' },
    ];
    for (let i = 0; i < 400; i++) {
      chain.push({ id: `c${i}`, parentId: i === 0 ? null : `c${i - 1}`, width: 60, height: 30 });
      if (i > 0) nodeLayouts[`c${i}`] = structures[i % 2]!;
    }
    const r = run(chain, { structure: 'logic', direction: 'right' }, 'curve', { nodeLayouts });
    expect(r.rects.size).toBe(400);
    expect(r.nodeMeta!.get(`c${MAX_OVERRIDE_NESTING}`)!.structure).toBe(structures[MAX_OVERRIDE_NESTING % 2]!.structure);
    // Past the bound the chain follows the structure of the deepest box.
    const last = structures[MAX_OVERRIDE_NESTING % 2]!.structure;
    expect(r.nodeMeta!.get('c399')!.structure).toBe(last);
    expect(r.nodeMeta!.get(`c${MAX_OVERRIDE_NESTING + 1}`)!.structure).toBe(last);
  });
});

describe('a 100,000-deep chain', () => {
  const chain: LayoutNode[] = [];
  for (let i = 0; i < 100_000; i++) chain.push({ id: `c${i}`, parentId: i === 0 ? null : `c${i - 1}`, width: 80, height: 30 });
  it.each([...ALL_SPECS, undefined])('lays out without overflowing the stack (%o)', (spec) => {
    const r = run(chain, spec);
    expect(r.rects.size).toBe(100_000);
    expect(Number.isFinite(r.bounds.width) && Number.isFinite(r.bounds.height)).toBe(true);
  });
});
