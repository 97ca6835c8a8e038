// Manual offsets: 200 dragged topics on a 5,000-topic mind map (target: under 30 ms), against
// the same code on 500 topics with 20 dragged, and against the plain every-pair resolution on
// the small map, all measured in this run.
import { test } from 'vitest';
import { measure, showTiming } from './measure';
import { applyManualOffsets, computeLayout, offsetDisplacements, resolveOffsetOverlaps, type Rect } from '../web/layout/index';
import { resolveOffsetOverlapsReference } from '../web/test-fixtures/offset-overlaps-reference';
import { randomLayoutNodes, seededRandom } from '../web/test-fixtures/random-tree';


const timed = (run: () => void, repetitions = 15, warmUp = 15) => measure(run, repetitions, warmUp);

function fixture(topics: number, dragged: number, seed: number) {
  const nodes = randomLayoutNodes(seed, topics);
  const layout = computeLayout({
    sheetId: 's',
    direction: 'both',
    spec: { structure: 'mindmap', direction: 'both' },
    nodes,
    documentVersion: 1,
    visibleSetVersion: 1,
    measurementVersion: 1,
  });
  const rects = new Map<string, Rect>(layout.rects);
  const parents = new Map(nodes.map((n) => [n.id, n.parentId] as [string, string | null]));
  const random = seededRandom(seed + 5);
  const offsets = new Map<string, { x: number; y: number }>();
  while (offsets.size < dragged) {
    const id = nodes[1 + Math.floor(random() * (topics - 1))]!.id;
    offsets.set(id, { x: Math.round((random() - 0.5) * 600), y: Math.round((random() - 0.5) * 600) });
  }
  return { rects, parents, offsets, nodeMeta: layout.nodeMeta! };
}

test('manual offsets', () => {
  const small = fixture(500, 20, 3);
  const large = fixture(5_000, 200, 7);
  const run = (f: ReturnType<typeof fixture>) => () => applyManualOffsets(f.rects, f.parents, f.offsets, { direction: 'both', nodeMeta: f.nodeMeta });
  const tSmall = timed(run(small));
  const tLarge = timed(run(large));

  const input = (f: ReturnType<typeof fixture>) => {
    const { displacement, anchors } = offsetDisplacements(f.rects.keys(), f.parents, f.offsets);
    const rects = new Map([...f.rects].map(([id, r]) => [id, { ...r, x: r.x + displacement.get(id)!.x, y: r.y + displacement.get(id)!.y }]));
    return { rects, parents: f.parents, anchors, direction: 'both' as const, nodeMeta: f.nodeMeta };
  };
  const smallInput = input(small);
  const tIndexedSmall = timed(() => resolveOffsetOverlaps(smallInput));
  const tPlainSmall = timed(() => resolveOffsetOverlapsReference(smallInput), 3, 1);
  const largeInput = input(large);
  const outcome = resolveOffsetOverlaps(largeInput);

  console.log(`applyManualOffsets   500 topics,  20 dragged: ${showTiming(tSmall)}`);
  console.log(`applyManualOffsets 5,000 topics, 200 dragged: ${showTiming(tLarge)} (target < 30 ms), ${(tLarge.cpu / tSmall.cpu).toFixed(1)}× the small map's processor time`);
  console.log(`overlaps on the small map: indexed ${showTiming(tIndexedSmall)}; every-pair reference ${showTiming(tPlainSmall)} (${(tPlainSmall.cpu / tIndexedSmall.cpu).toFixed(1)}× the processor time)`);
  console.log(`large map resolved: ${outcome.resolved}`);
});
