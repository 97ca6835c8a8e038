import { describe, expect, it } from 'vitest';
import { STRUCTURE_CATALOGUE } from './catalogue';
import { randomLayoutNodes, seededRandom } from '../../test-fixtures/random-tree';
import { run } from '../../test-fixtures/test-trees';
import type { LayoutNode, LayoutResult, LayoutSpec, Rect } from './types';

const ALL_SPECS: LayoutSpec[] = STRUCTURE_CATALOGUE.flatMap((e) => e.directions.map((d) => ({ structure: e.structure, direction: d.direction })));
const SIZES = [2, 7, 60, 400, 2000];

/** Pairs of topic boxes whose interiors overlap (touching edges do not count). */
function overlaps(result: LayoutResult): [string, string][] {
  const boxes = [...result.rects.entries()].sort((a, b) => a[1].x - b[1].x);
  const found: [string, string][] = [];
  const eps = 1e-6;
  for (let i = 0; i < boxes.length; i++) {
    const [ida, a] = boxes[i]!;
    for (let j = i + 1; j < boxes.length && boxes[j]![1].x < a.x + a.width - eps; j++) {
      const [idb, b] = boxes[j]!;
      if (b.y < a.y + a.height - eps && a.y < b.y + b.height - eps) found.push([ida, idb]);
    }
  }
  return found;
}

function allFinite(result: LayoutResult): boolean {
  const rects: Rect[] = [...result.rects.values(), result.bounds];
  for (const d of result.decorations ?? []) if (d.rect) rects.push(d.rect);
  const numbers = rects.flatMap((r) => [r.x, r.y, r.width, r.height]);
  for (const s of [...(result.edges ?? []), ...(result.decorations ?? [])].flatMap((e) => e.segments)) {
    numbers.push(s.x1, s.y1, s.c1x, s.c1y, s.c2x, s.c2y, s.x2, s.y2);
  }
  return numbers.every(Number.isFinite);
}

function withOverridesAndFrames(nodes: LayoutNode[], seed: number) {
  const random = seededRandom(seed);
  const nodeLayouts: Record<string, LayoutSpec> = {};
  for (const n of nodes.slice(1)) if (random() < 0.04) nodeLayouts[n.id] = ALL_SPECS[Math.floor(random() * ALL_SPECS.length)]!;
  const children = new Map<string, string[]>();
  for (const n of nodes) if (n.parentId) children.set(n.parentId, [...(children.get(n.parentId) ?? []), n.id]);
  const boundaries = [...children].flatMap(([parentId, kids], i) =>
    random() < 0.1
      ? [{ id: `bnd-${i}`, parentId, startNodeId: kids[Math.floor(random() * kids.length)]!, endNodeId: kids[Math.floor(random() * kids.length)]!, ...(random() < 0.5 ? { title: '范围' } : {}) }]
      : [],
  );
  return { nodeLayouts, groups: { boundaries, summaries: [] } };
}

describe.each(ALL_SPECS)('random trees in $structure/$direction', (spec) => {
  it('places every topic once, without overlaps, normalised to the origin, with finite numbers', () => {
    SIZES.forEach((count, k) => {
      const nodes = randomLayoutNodes(1000 + k, count);
      const result = run(nodes, spec, k % 2 === 0 ? 'curve' : 'orthogonal');
      expect(result.rects.size).toBe(count);
      expect(allFinite(result)).toBe(true);
      expect(result.bounds.x).toBeCloseTo(0, 9);
      expect(result.bounds.y).toBeCloseTo(0, 9);
      expect(overlaps(result)).toEqual([]);
      if (spec.structure !== 'treetable') expect(new Set(result.edges!.map((e) => e.childId)).size).toBe(count - 1);
    });
  });

  it('keeps these properties with nested structures and frames, and gives the same result twice', () => {
    SIZES.forEach((count, k) => {
      const nodes = randomLayoutNodes(2000 + k, count);
      const extra = withOverridesAndFrames(nodes, 3000 + k);
      const first = run(nodes, spec, 'straight', extra);
      const second = run(nodes.map((n) => ({ ...n })), spec, 'straight', withOverridesAndFrames(nodes, 3000 + k));
      expect(first.rects.size).toBe(count);
      expect(allFinite(first)).toBe(true);
      expect(first.bounds.x).toBeCloseTo(0, 9);
      expect(first.bounds.y).toBeCloseTo(0, 9);
      expect(overlaps(first)).toEqual([]);
      expect(JSON.stringify([...second.rects])).toBe(JSON.stringify([...first.rects]));
      expect(JSON.stringify(second.edges)).toBe(JSON.stringify(first.edges));
      expect(JSON.stringify(second.decorations)).toBe(JSON.stringify(first.decorations));
      expect(JSON.stringify([...second.nodeMeta!])).toBe(JSON.stringify([...first.nodeMeta!]));
    });
  });
});
