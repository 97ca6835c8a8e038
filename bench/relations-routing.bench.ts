// Relation routing: 500 relations over a 5,000-topic mind map (target: under 150 ms), against
// the same routing of 50 relations over 500 topics measured in the same run, plus label placement.
// Two mixes: "mixed" joins topics up to 30 apart in creation order (often in other branches) and
// a tenth across the map, so that most curves cannot avoid crossing topics; "near" joins each
// topic to a relative within its grandparent's branch, as people mostly draw them. Each mix also
// prints a digest of all its routes: a faster router must print the same one.
import { test } from 'vitest';
import { measure, showTiming } from './measure';
import { computeLayout, placeRelationLabel, type RelationRouteInput, type Rect, routeRelations, TopicBoxes } from '../web/layout/index';
import { routesDigest } from '../web/test-fixtures/crowded-relations';
import { randomLayoutNodes, seededRandom } from '../web/test-fixtures/random-tree';


function fixture(topics: number, relations: number, seed: number, mix: 'mixed' | 'near') {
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
  const parents = new Map(nodes.filter((n) => n.parentId !== null).map((n) => [n.id, n.parentId!] as [string, string]));
  const random = seededRandom(seed + 1);
  const children = new Map<string, string[]>();
  for (const n of nodes) if (n.parentId) (children.get(n.parentId) ?? children.set(n.parentId, []).get(n.parentId)!).push(n.id);
  const list: RelationRouteInput[] = [];
  for (let k = 0; k < relations; k++) {
    const a = Math.floor(random() * topics);
    let to: string;
    if (mix === 'mixed') {
      to = nodes[random() < 0.9 ? Math.min(topics - 1, a + 1 + Math.floor(random() * 30)) : Math.floor(random() * topics)]!.id;
    } else {
      // A random topic at most two levels below the grandparent.
      const up = parents.get(parents.get(nodes[a]!.id) ?? '') ?? nodes[0]!.id;
      const level1 = children.get(up) ?? [up];
      const pick = level1[Math.floor(random() * level1.length)]!;
      const level2 = children.get(pick);
      to = level2 && random() < 0.5 ? level2[Math.floor(random() * level2.length)]! : pick;
    }
    list.push({ id: `r${k}`, from: nodes[a]!.id, to });
  }
  return { rects, parents, list };
}

test('relation routing', () => {
  for (const mix of ['near', 'mixed'] as const) {
    const small = fixture(500, 50, 3, mix);
    const large = fixture(5_000, 500, 7, mix);
    const tSmall = measure(() => routeRelations(small.list, small.rects, small.parents, 'both'), 5, 2);
    const tLarge = measure(() => routeRelations(large.list, large.rects, large.parents, 'both'), 5, 2);
    const routed = routeRelations(large.list, large.rects, large.parents, 'both');
    const boxes = new TopicBoxes(large.rects.values());
    const tLabels = measure(() => {
      const placed: Rect[] = [];
      for (const r of large.list) {
        const curve = routed.get(r.id);
        if (!curve) continue;
        const frame = placeRelationLabel(large.rects.get(r.from)!, large.rects.get(r.to)!, '关系标签', { cubic: curve.cubic, nodes: boxes, occupied: placed });
        if (frame) placed.push(frame);
      }
    });
    console.log(`[${mix}] routeRelations  50 relations /   500 topics: ${showTiming(tSmall)}`);
    console.log(`[${mix}] routeRelations 500 relations / 5,000 topics: ${showTiming(tLarge)} (target < 150 ms), ${(tLarge.cpu / tSmall.cpu).toFixed(1)}× the small case's processor time for 10× the relations and topics`);
    console.log(`[${mix}] digest of the 500 routes: ${routesDigest(routed)} (must not change with the router's speed)`);
    console.log(`[${mix}] placeRelationLabel for the 500 relations:     ${showTiming(tLabels)}`);
  }
});
