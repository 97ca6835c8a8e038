import { describe, expect, it } from 'vitest';
import type { Point } from '../../model/index';
import { computeLayout } from '../structures/index';
import type { NodeLayoutMeta, Rect } from '../structures/index';
import { randomLayoutNodes, seededRandom } from '../../test-fixtures/random-tree';
import { applyManualOffsets, applyManualOffsetsToLayout, offsetDisplacements } from './apply-manual-offsets';
import { dropOffset } from './drop-offset';
import { resolveOffsetOverlapsReference } from '../../test-fixtures/offset-overlaps-reference';
import type { OffsetOverlapInput } from './overlap-model';
import { resolveOffsetOverlaps } from './resolve-offset-overlaps';

const box = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });
const map = <V>(entries: Record<string, V>): Map<string, V> => new Map(Object.entries(entries));

// A root with two children stacked on the right: a above b, 16 apart.
const RECTS = map({ r: box(0, 40, 100, 40), a: box(148, 0, 100, 40), b: box(148, 56, 100, 40) });
const PARENTS = map<string | null>({ r: null, a: 'r', b: 'r' });
const NO_BUTTONS = new Set<string>();

describe('applyManualOffsets', () => {
  it('returns the boxes unchanged when no topic has a non-zero offset', () => {
    const out = applyManualOffsets(RECTS, PARENTS, map({ a: { x: 0, y: 0 }, b: { x: Number.NaN, y: 3 } }));
    expect(out.rects).toBe(RECTS);
    expect(out.bounds).toEqual(box(0, 0, 248, 96));
  });

  it('moves a parent with its children, and adds a child’s own offset on top', () => {
    const rects = map({ r: box(0, 0, 100, 40), c: box(148, 0, 100, 40), g: box(296, 0, 100, 40) });
    const parents = map<string | null>({ r: null, c: 'r', g: 'c' });
    const out = applyManualOffsets(rects, parents, map({ c: { x: 10, y: 300 }, g: { x: 5, y: 7 } }), { buttonNodeIds: NO_BUTTONS });
    expect(out.rects.get('c')).toEqual(box(158, 300, 100, 40));
    expect(out.rects.get('g')).toEqual(box(311, 307, 100, 40));
    expect(out.rects.get('r')).toBe(rects.get('r'));
  });

  it('ends the walk up a parent cycle instead of looping', () => {
    const rects = map({ p: box(0, 0, 50, 20), q: box(500, 0, 50, 20) });
    const parents = map<string | null>({ p: 'q', q: 'p' });
    const out = applyManualOffsets(rects, parents, map({ p: { x: 0, y: 100 } }), { buttonNodeIds: NO_BUTTONS });
    expect(out.rects.get('p')).toEqual(box(0, 100, 50, 20));
    // The walk from p stops when it comes back to p, so q is taken as the top of the chain.
    expect(out.rects.get('q')).toEqual(box(500, 0, 50, 20));
  });

  it('pushes a moved subtree off the topic it landed on, along the axis of smaller overlap', () => {
    // b dragged 30 up onto a: overlap in y is 40 − 26 + 16 = 30 (smaller than in x), so b goes down by 30.
    const out = applyManualOffsets(RECTS, PARENTS, map({ b: { x: 0, y: -30 } }), { buttonNodeIds: NO_BUTTONS });
    expect(out.rects.get('b')).toEqual(box(148, 56, 100, 40));
    expect(out.rects.get('a')).toBe(RECTS.get('a'));
  });

  it('counts the collapse button beside a box as part of its footprint', () => {
    const rects = map({ r: box(0, 0, 100, 40), x: box(300, 0, 100, 40), y: box(0, 200, 100, 40) });
    const parents = map<string | null>({ r: null, x: 'r', y: 'r' });
    const meta = new Map<string, NodeLayoutMeta>([
      ['r', { structure: 'logic', direction: 'right', collapseFlow: 'right', collapseInside: false, tableCell: false, tableHeader: false, tableDepth: 0 }],
    ]);
    // y dragged to the right of r, 14 past its edge: clear of the box by 14 but on top of the
    // button at (108, 8); it is pushed right until 16 clear of the button's right edge at 132.
    const out = applyManualOffsets(rects, parents, map({ y: { x: 114, y: -200 } }), { nodeMeta: meta, buttonNodeIds: new Set(['r']) });
    expect(out.rects.get('y')).toEqual(box(148, 0, 100, 40));
  });
});

describe('dropOffset', () => {
  it('pushes the dragged branch, not its sibling, clear by 16, and stores the push in the offset', () => {
    // b dropped onto a (70 up, 10 right), its centre above a's: pushed up, 16 clear: y = 0 − 16 − 40.
    const offset = dropOffset(RECTS, RECTS, PARENTS, 'b', { x: 10, y: -70 }, { buttonNodeIds: NO_BUTTONS });
    expect(offset).toEqual({ x: 10, y: -112 });
    const shown = applyManualOffsets(RECTS, PARENTS, map({ b: offset! }), { buttonNodeIds: NO_BUTTONS });
    expect(shown.rects.get('b')).toEqual(box(158, -56, 100, 40));
    expect(shown.rects.get('a')).toBe(RECTS.get('a'));
  });

  it('gives no offset when the topic lands back on its layout place, and is relative to the moved parent', () => {
    expect(dropOffset(RECTS, RECTS, PARENTS, 'a', { x: 0.3, y: -0.2 }, { buttonNodeIds: NO_BUTTONS })).toBeNull();
    const current = map({ r: box(0, 540, 100, 40), a: box(148, 500, 100, 40), b: box(148, 556, 100, 40) });
    expect(dropOffset(RECTS, current, PARENTS, 'a', { x: 0, y: -200 }, { buttonNodeIds: NO_BUTTONS })).toEqual({ x: 0, y: -200 });
  });
});

describe('applyManualOffsetsToLayout', () => {
  it('translates connectors of a moved subtree, redraws the one into it, and widens the bounds', () => {
    const nodes = [
      { id: 'r', parentId: null, width: 100, height: 40 },
      { id: 'a', parentId: 'r', width: 100, height: 40 },
      { id: 'a1', parentId: 'a', width: 100, height: 40 },
    ];
    const layout = computeLayout({ sheetId: 's', direction: 'right', spec: { structure: 'logic', direction: 'right' }, nodes, documentVersion: 1, visibleSetVersion: 1, measurementVersion: 1 });
    const parents = map<string | null>({ r: null, a: 'r', a1: 'a' });
    const out = applyManualOffsetsToLayout(layout, parents, map({ a: { x: 0, y: 200 } }), { buttonNodeIds: NO_BUTTONS });
    const inner = out.edges!.find((e) => e.childId === 'a1')!;
    const before = layout.edges!.find((e) => e.childId === 'a1')!;
    expect(inner.segments[0]!.y1).toBe(before.segments[0]!.y1 + 200);
    const outer = out.edges!.find((e) => e.childId === 'a')!;
    // Redrawn facing: a now lies more below r than beside it, so the connector runs downwards.
    expect(outer.segments).toEqual([{ x1: 50, y1: 40, c1x: 50, c1y: 120, c2x: 198, c2y: 120, x2: 198, y2: 200 }]);
    expect(out.bounds).toEqual(box(0, 0, 396, 240));
    expect(applyManualOffsetsToLayout(layout, parents, new Map())).toBe(layout);
  });
});

describe('the indexed overlap resolution agrees with the plain one', () => {
  // Few or many dragged topics, near or far: some maps end in the fallback sweep, the last
  // configuration has more than 64 anchors (every anchored topic is then paired with all).
  it.each([
    ['a few dragged topics', 6, 40, 8, 400, 80],
    ['crowds of dragged topics', 40, 90, 80, 300, 30],
    ['short drags', 30, 60, 30, 150, 30],
    ['more than 64 anchors', 150, 150, 140, 300, 4],
  ] as const)('on random maps with %s', (_name, minTopics, maxTopics, maxDragged, spread, seeds) => {
    for (let seed = 1; seed <= seeds; seed++) {
      const random = seededRandom(seed * 7 + maxTopics);
      const count = minTopics + Math.floor(random() * (maxTopics - minTopics + 1));
      const nodes = randomLayoutNodes(seed, count);
      const layout = computeLayout({ sheetId: 's', direction: 'both', nodes, documentVersion: 1, visibleSetVersion: 1, measurementVersion: 1 });
      const parents = new Map(nodes.map((n) => [n.id, n.parentId] as [string, string | null]));
      const offsets = new Map<string, Point>();
      const dragged = 1 + Math.floor(random() * Math.min(maxDragged, count - 1));
      for (let k = 0; k < dragged; k++) {
        const id = nodes[1 + Math.floor(random() * (count - 1))]!.id;
        offsets.set(id, { x: Math.round((random() - 0.5) * spread), y: Math.round((random() - 0.5) * spread) });
      }
      const rects = new Map(layout.rects);
      const direction = (['both', 'left', 'right', 'down'] as const)[seed % 4];
      const { displacement, anchors } = offsetDisplacements(rects.keys(), parents, offsets);
      const moved = new Map([...rects].map(([id, r]) => [id, { ...r, x: r.x + displacement.get(id)!.x, y: r.y + displacement.get(id)!.y }]));
      const input: OffsetOverlapInput = { rects: moved, parents, anchors, direction };
      const fast = resolveOffsetOverlaps(input);
      const plain = resolveOffsetOverlapsReference(input);
      expect(fast.resolved, `seed ${seed}`).toBe(plain.resolved);
      expect(fast.rects, `seed ${seed}`).toEqual(plain.rects);
    }
  });
});

describe('resolved maps keep moved subtrees clear', () => {
  it('leaves no box of a moved subtree within 15.5 of a box of another subtree or of the rest', () => {
    let checked = 0;
    for (let seed = 1; seed <= 40; seed++) {
      const random = seededRandom(seed * 13);
      const nodes = randomLayoutNodes(seed + 500, 60);
      const layout = computeLayout({ sheetId: 's', direction: 'both', nodes, documentVersion: 1, visibleSetVersion: 1, measurementVersion: 1 });
      const parents = new Map(nodes.map((n) => [n.id, n.parentId] as [string, string | null]));
      const offsets = new Map<string, Point>();
      for (let k = 0; k < 12; k++) {
        offsets.set(nodes[1 + Math.floor(random() * 59)]!.id, { x: Math.round((random() - 0.5) * 500), y: Math.round((random() - 0.5) * 500) });
      }
      const rects = new Map(layout.rects);
      const { displacement, anchors } = offsetDisplacements(rects.keys(), parents, offsets);
      const moved = new Map([...rects].map(([id, r]) => [id, { ...r, x: r.x + displacement.get(id)!.x, y: r.y + displacement.get(id)!.y }]));
      const out = resolveOffsetOverlaps({ rects: moved, parents, anchors, buttonNodeIds: NO_BUTTONS });
      if (!out.resolved) continue;
      checked++;
      const ids = [...out.rects.keys()];
      for (const p of ids) {
        for (const q of ids) {
          if (p >= q || anchors.get(p) === anchors.get(q)) continue;
          const a = out.rects.get(p)!;
          const b = out.rects.get(q)!;
          const ox = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x) + 16;
          const oy = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y) + 16;
          expect(ox <= 0.5 || oy <= 0.5, `seed ${seed}: ${p} and ${q}`).toBe(true);
        }
      }
    }
    expect(checked).toBeGreaterThan(30);
  });
});
