// Manual offsets: 200 dragged topics on a 5,000-topic mind map (target: under 30 ms), against
// the same code on 500 topics with 20 dragged, and against the plain every-pair resolution on
// the small map, all measured in this run.
import { test } from 'vitest';
import { applyManualOffsets, computeLayout, type Rect } from '../web/layout/index';
import { offsetDisplacements } from '../web/layout/groups/applyManualOffsets';
import { resolveOffsetOverlapsReference } from '../web/layout/groups/offsetOverlapsReference';
import { resolveOffsetOverlaps } from '../web/layout/groups/resolveOffsetOverlaps';
import { randomLayoutNodes, seededRandom } from '../web/layout/structures/randomTree';

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

/**
 * Median wall time and median processor time (user + system of this process) of `run` after
 * `warmUp` runs that let the compiler settle. On a shared machine the wall time includes waiting for a core; the processor time
 * does not.
 */
function measure(run: () => void, repetitions = 15, warmUp = 15): { wall: number; cpu: number } {
  for (let i = 0; i < warmUp; i++) run();
  const wall: number[] = [];
  const cpu: number[] = [];
  for (let i = 0; i < repetitions; i++) {
    const c0 = process.cpuUsage();
    const t0 = performance.now();
    run();
    wall.push(performance.now() - t0);
    const c = process.cpuUsage(c0);
    cpu.push((c.user + c.system) / 1000);
  }
  return { wall: median(wall), cpu: median(cpu) };
}

const show = (t: { wall: number; cpu: number }): string => `${t.wall.toFixed(2)} ms wall, ${t.cpu.toFixed(2)} ms processor`;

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
  const tSmall = measure(run(small));
  const tLarge = measure(run(large));

  const input = (f: ReturnType<typeof fixture>) => {
    const { displacement, anchors } = offsetDisplacements(f.rects.keys(), f.parents, f.offsets);
    const rects = new Map([...f.rects].map(([id, r]) => [id, { ...r, x: r.x + displacement.get(id)!.x, y: r.y + displacement.get(id)!.y }]));
    return { rects, parents: f.parents, anchors, direction: 'both' as const, nodeMeta: f.nodeMeta };
  };
  const smallInput = input(small);
  const tIndexedSmall = measure(() => resolveOffsetOverlaps(smallInput));
  const tPlainSmall = measure(() => resolveOffsetOverlapsReference(smallInput), 3, 1);
  const largeInput = input(large);
  const outcome = resolveOffsetOverlaps(largeInput);

  console.log(`applyManualOffsets   500 topics,  20 dragged: ${show(tSmall)}`);
  console.log(`applyManualOffsets 5,000 topics, 200 dragged: ${show(tLarge)} (target < 30 ms), ${(tLarge.cpu / tSmall.cpu).toFixed(1)}× the small map's processor time`);
  console.log(`overlaps on the small map: indexed ${show(tIndexedSmall)}; every-pair reference ${show(tPlainSmall)} (${(tPlainSmall.cpu / tIndexedSmall.cpu).toFixed(1)}× the processor time)`);
  console.log(`large map resolved: ${outcome.resolved}`);
});
