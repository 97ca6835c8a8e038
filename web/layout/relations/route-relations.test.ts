import { describe, expect, it } from 'vitest';
import { computeLayout } from '../structures/index';
import type { LayoutSpec, Rect } from '../structures/index';
import { crowdedRelations, routesDigest } from '../../test-fixtures/crowded-relations';
import { randomLayoutNodes, seededRandom } from '../../test-fixtures/random-tree';
import { anchorPoint } from './anchors';
import { cubicPoint } from './cubic';
import { type RelationRouteInput, routeRelations } from './route-relations';
import type { Vector } from './sides';

const box = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });
const rectsOf = (entries: Record<string, Rect>): Map<string, Rect> => new Map(Object.entries(entries));
const NO_PARENTS = new Map<string, string>();

describe('routeRelations', () => {
  it('keeps the input order and leaves out relations to themselves or to topics without boxes', () => {
    const rects = rectsOf({ a: box(0, 0, 100, 40), b: box(200, 0, 100, 40), c: box(0, 200, 100, 40) });
    const routed = routeRelations(
      [
        { id: 'r3', from: 'a', to: 'c' },
        { id: 'self', from: 'a', to: 'a' },
        { id: 'ghost', from: 'a', to: 'missing' },
        { id: 'r1', from: 'a', to: 'b', curve: { fromSide: 'top' } },
      ],
      rects,
      NO_PARENTS,
    );
    expect([...routed.keys()]).toEqual(['r3', 'r1']);
    expect(routed.get('r1')).toMatchObject({ fromSide: 'top', isCustom: true });
    expect(routed.get('r3')!.isCustom).toBe(false);
    expect(routeRelations([{ id: 'x', from: 'a', to: 'a' }], rects, NO_PARENTS).size).toBe(0);
  });

  it('spreads two relations leaving the same side to slots −0.65 and +0.65', () => {
    // Both relations leave the hub's right edge; the one whose other end lies higher gets −0.65.
    const rects = rectsOf({ hub: box(0, 0, 200, 100), up: box(400, -60, 100, 40), down: box(400, 120, 100, 40) });
    const routed = routeRelations(
      [
        { id: 'r-down', from: 'hub', to: 'down' },
        { id: 'r-up', from: 'hub', to: 'up' },
      ],
      rects,
      NO_PARENTS,
    );
    const up = routed.get('r-up')!;
    const down = routed.get('r-down')!;
    expect([up.fromSide, down.fromSide]).toEqual(['right', 'right']);
    expect([up.fromSlot, down.fromSlot]).toEqual([-0.65, 0.65]);
    expect([up.toSlot, down.toSlot]).toEqual([0, 0]);
    expect({ x: up.cubic.x1, y: up.cubic.y1 }).toEqual({ x: 200, y: 43.5 });
    expect({ x: down.cubic.x1, y: down.cubic.y1 }).toEqual({ x: 200, y: 56.5 });
  });

  it('stacks same-side loops with overlapping spans in lanes, the outer at least 22 beyond the inner', () => {
    const rects = rectsOf({ a: box(0, 0, 100, 40), b: box(0, 300, 100, 40), c: box(0, 100, 100, 40), d: box(0, 200, 100, 40) });
    const routed = routeRelations(
      [
        { id: 'outer', from: 'a', to: 'b' },
        { id: 'inner', from: 'c', to: 'd' },
      ],
      rects,
      NO_PARENTS,
    );
    const inner = routed.get('inner')!;
    const outer = routed.get('outer')!;
    expect(inner).toMatchObject({ fromSide: 'right', toSide: 'right' });
    expect(outer).toMatchObject({ fromSide: 'right', toSide: 'right' });
    // The inner loop keeps its quick path (apex 121); the outer one is pushed to 121 + 22.
    expect(inner.cubic).toEqual({ x1: 100, y1: 120, c1x: 128, c1y: 120, c2x: 128, c2y: 220, x2: 100, y2: 220 });
    expect(cubicPoint(outer.cubic, 0.5).x).toBeCloseTo(143, 9);
  });

  it('avoids the sides taken by a parent–child connector when another way is free', () => {
    const rects = rectsOf({ p: box(0, 0, 100, 40), q: box(0, 100, 100, 40), wall: box(112, -20, 60, 180) });
    const routed = routeRelations([{ id: 'r', from: 'p', to: 'q' }], rects, new Map([['q', 'p'], ['wall', 'p']]))!.get('r')!;
    expect(routed.fromSide).not.toBe('bottom');
    expect(routed.toSide).not.toBe('top');
  });

  it('reads the stored curve field by field: an invalid control point does not lose a pinned side', () => {
    const rects = rectsOf({ a: box(0, 0, 100, 40), b: box(300, 0, 100, 40) });
    const curve = { fromSide: 'bottom', c1: { x: Number.NaN, y: 0 } } as unknown as RelationRouteInput['curve'];
    const routed = routeRelations([{ id: 'r', from: 'a', to: 'b', curve }], rects, NO_PARENTS).get('r')!;
    expect(routed).toMatchObject({ fromSide: 'bottom', isCustom: true });
    expect(Number.isFinite(routed.cubic.c1y)).toBe(true);
  });

  it('prefers the outer side of a one-sided layout when two loops are otherwise equal', () => {
    // Walls on both sides of a column block the quick loop; the two outer loops mirror each other.
    const rects = rectsOf({
      a: box(0, 0, 100, 40),
      c: box(0, 60, 100, 40),
      b: box(0, 120, 100, 40),
      east: box(104, 36, 20, 88),
      west: box(-24, 36, 20, 88),
    });
    const sides = (direction: 'left' | 'right' | 'both'): string[] => {
      const r = routeRelations([{ id: 'r', from: 'a', to: 'b' }], rects, NO_PARENTS, direction).get('r')!;
      return [r.fromSide, r.toSide];
    };
    expect(sides('left')).toEqual(['left', 'left']);
    expect(sides('right')).toEqual(['right', 'right']);
    // Without a preference the earlier side in the order top, right, bottom, left wins the tie.
    expect(sides('both')).toEqual(['right', 'right']);
  });
});

describe('routed relations start and end only in their own boxes', () => {
  const specs: LayoutSpec[] = [
    { structure: 'mindmap', direction: 'both' },
    { structure: 'orgchart', direction: 'down' },
    { structure: 'tree', direction: 'right' },
    { structure: 'fishbone', direction: 'left' },
  ];
  const insideOther = (p: Vector, rects: Map<string, Rect>, own: Rect[]): string | undefined => {
    for (const [id, r] of rects) {
      if (own.includes(r)) continue;
      if (p.x > r.x && p.x < r.x + r.width && p.y > r.y && p.y < r.y + r.height) return id;
    }
    return undefined;
  };
  const onEdge = (p: Vector, r: Rect): boolean =>
    p.x >= r.x - 1e-9 && p.x <= r.x + r.width + 1e-9 && p.y >= r.y - 1e-9 && p.y <= r.y + r.height + 1e-9 &&
    (Math.abs(p.x - r.x) < 1e-9 || Math.abs(p.x - r.x - r.width) < 1e-9 || Math.abs(p.y - r.y) < 1e-9 || Math.abs(p.y - r.y - r.height) < 1e-9);

  it.each(specs.map((s, i) => [`${s.structure} ${s.direction}`, s, i] as const))('on random %s layouts', (_name, spec, i) => {
    for (let round = 0; round < 3; round++) {
      const seed = 100 * i + round + 1;
      const nodes = randomLayoutNodes(seed, 60 + 40 * round);
      const layout = computeLayout({ sheetId: 's', direction: 'right', spec, nodes, documentVersion: 1, visibleSetVersion: 1, measurementVersion: 1 });
      const rects = new Map(layout.rects);
      const parents = new Map(nodes.filter((n) => n.parentId !== null).map((n) => [n.id, n.parentId!] as [string, string]));
      const random = seededRandom(seed * 31);
      const relations: RelationRouteInput[] = [];
      for (let k = 0; k < 40; k++) {
        const from = nodes[Math.floor(random() * nodes.length)]!.id;
        const to = nodes[Math.floor(random() * nodes.length)]!.id;
        const curve = random() < 0.2 ? { toSide: (['top', 'right', 'bottom', 'left'] as const)[k % 4] } : undefined;
        relations.push({ id: `r${k}`, from, to, ...(curve ? { curve } : {}) });
      }
      const routed = routeRelations(relations, rects, parents, 'right');
      for (const rel of relations) {
        const r = routed.get(rel.id);
        if (rel.from === rel.to) {
          expect(r).toBeUndefined();
          continue;
        }
        const from = rects.get(rel.from)!;
        const to = rects.get(rel.to)!;
        const start = { x: r!.cubic.x1, y: r!.cubic.y1 };
        const end = { x: r!.cubic.x2, y: r!.cubic.y2 };
        expect(insideOther(start, rects, [from, to]), `${rel.id} starts inside`).toBeUndefined();
        expect(insideOther(end, rects, [from, to]), `${rel.id} ends inside`).toBeUndefined();
        expect(onEdge(start, from) && onEdge(end, to)).toBe(true);
        // The ends sit at the anchors of the reported sides and slots.
        expect(anchorPoint(from, r!.fromSide, r!.fromSlot)).toEqual(start);
        expect(anchorPoint(to, r!.toSide, r!.toSlot)).toEqual(end);
      }
    }
  });
});

describe('routes on crowded maps', () => {
  // Digests of every route as first written; work on the router's speed must leave them unchanged.
  it.each([
    ['mixed, both sides', 11, 1500, 150, 'mixed', 'both', '3fbe8f07'],
    ['near, right', 12, 1500, 150, 'near', 'right', 'e59e646f'],
    ['mixed, left', 13, 400, 120, 'mixed', 'left', 'f5186412'],
    ['small, no direction', 14, 60, 40, 'mixed', undefined, '8d407c99'],
  ] as const)('are unchanged: %s', (_name, seed, topics, relations, mix, direction, digest) => {
    const crowd = crowdedRelations(seed, topics, relations, mix);
    expect(routesDigest(routeRelations(crowd.relations, crowd.rects, crowd.parents, direction))).toBe(digest);
  });
});
