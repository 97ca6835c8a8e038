// Boundaries and summaries: 300 of them (150 of each) on a 5,000-topic mind map (target: under
// 20 ms), against 30 on a 500-topic map measured in the same run.
import { test } from 'vitest';
import { measure, showTiming } from './measure';
import { computeLayout, layoutGroups, type Rect } from '../web/layout/index';
import type { Boundary, Summary } from '../web/model/index';
import { randomLayoutNodes, seededRandom } from '../web/test-fixtures/random-tree';


const timed = (run: () => void, repetitions = 15, warmUp = 15) => measure(run, repetitions, warmUp);

function fixture(topics: number, groups: number, seed: number) {
  const nodes = randomLayoutNodes(seed, topics);
  const children = new Map<string, string[]>();
  for (const n of nodes) if (n.parentId) (children.get(n.parentId) ?? children.set(n.parentId, []).get(n.parentId)!).push(n.id);
  const parentsWithKids = [...children.entries()];
  const random = seededRandom(seed + 9);
  const boundaries: Boundary[] = [];
  const summaries: Summary[] = [];
  for (let k = 0; k < groups; k++) {
    const [parentId, kids] = parentsWithKids[Math.floor(random() * parentsWithKids.length)]!;
    const i = Math.floor(random() * kids.length);
    const j = Math.min(kids.length - 1, i + Math.floor(random() * 3));
    const base = { id: `g${k}`, parentId, startNodeId: kids[i]!, endNodeId: kids[j]! };
    if (k % 2 === 0) boundaries.push(random() < 0.5 ? { ...base, title: '风险与对策' } : base);
    else summaries.push({ ...base, title: random() < 0.5 ? '' : '小结' });
  }
  const sheetGroups = { boundaries, summaries };
  const layout = computeLayout({
    sheetId: 's',
    direction: 'both',
    spec: { structure: 'mindmap', direction: 'both' },
    nodes,
    groups: sheetGroups,
    documentVersion: 1,
    visibleSetVersion: 1,
    measurementVersion: 1,
  });
  return { nodes, rects: new Map<string, Rect>(layout.rects), nodeMeta: layout.nodeMeta!, groups: sheetGroups };
}

test('layoutGroups', () => {
  const small = fixture(500, 30, 3);
  const large = fixture(5_000, 300, 7);
  const tSmall = timed(() => layoutGroups(small));
  const tLarge = timed(() => layoutGroups(large));
  const out = layoutGroups(large);
  console.log(`layoutGroups  30 groups /   500 topics: ${showTiming(tSmall)}`);
  console.log(`layoutGroups 300 groups / 5,000 topics: ${showTiming(tLarge)} (target < 20 ms), ${(tLarge.cpu / tSmall.cpu).toFixed(1)}× the small map's processor time`);
  console.log(`drawn: ${out.boundaries.length} boundaries, ${out.summaries.length} summaries`);
});
