// Crowded relation-routing cases whose topic boxes do not depend on the layout engine, and a
// digest of every number a routing produces, so that a faster router can be shown to route
// exactly as before.

import type { Rect, RelationRouteInput, routeRelations } from '../layout/index';
import { randomTreeShape, seededRandom } from './random-tree';

/** One routing case: topic boxes, each topic's parent and the relations to route. */
export interface CrowdedRelations {
  rects: Map<string, Rect>;
  parents: Map<string, string>;
  relations: RelationRouteInput[];
}

const SIDES = ['top', 'right', 'bottom', 'left'] as const;

/**
 * A seeded tree drawn in rows, first-level branches alternating right and left of the root, each
 * level a column 170 further out; boxes of seeded sizes are packed 6 apart, so curves between
 * distant topics must cross many of them. `mix` 'mixed' joins topics up to 30 apart in creation
 * order and a tenth across the map; 'near' joins each topic to one within its grandparent's
 * branch. One relation in eight carries a partly stored curve.
 */
export function crowdedRelations(seed: number, topics: number, relationCount: number, mix: 'mixed' | 'near'): CrowdedRelations {
  const shape = randomTreeShape(seed, topics);
  const random = seededRandom(seed ^ 0x5bd1e995);
  const children = new Map<string, string[]>();
  const parents = new Map<string, string>();
  for (const topic of shape) {
    if (topic.parentId === null) continue;
    parents.set(topic.id, topic.parentId);
    (children.get(topic.parentId) ?? children.set(topic.parentId, []).get(topic.parentId)!).push(topic.id);
  }
  const rects = new Map<string, Rect>();
  const nextY = [0, 0];
  const level = new Map(shape.map((topic) => [topic.id, topic.level]));
  // Preorder, each first-level branch on its own side.
  const stack: [string, number][] = [[shape[0]!.id, 0]];
  let branch = 0;
  while (stack.length > 0) {
    const [id, side] = stack.pop()!;
    const depth = level.get(id)!;
    const width = 40 + Math.floor(random() * 140);
    const height = 20 + Math.floor(random() * 30);
    const x = depth === 0 ? -width / 2 : side === 0 ? 170 * depth : -170 * depth - width;
    rects.set(id, { x, y: nextY[side]!, width, height });
    nextY[side]! += height + 6;
    const below = children.get(id) ?? [];
    for (let i = below.length - 1; i >= 0; i--) stack.push([below[i]!, depth === 0 ? (branch + i) % 2 : side]);
    if (depth === 0) branch += below.length;
  }
  const ids = shape.map((topic) => topic.id);
  const relations: RelationRouteInput[] = [];
  for (let k = 0; k < relationCount; k++) {
    const a = Math.floor(random() * topics);
    let to: string;
    if (mix === 'mixed') {
      to = ids[random() < 0.9 ? Math.min(topics - 1, a + 1 + Math.floor(random() * 30)) : Math.floor(random() * topics)]!;
    } else {
      const up = parents.get(parents.get(ids[a]!) ?? '') ?? ids[0]!;
      const level1 = children.get(up) ?? [up];
      const pick = level1[Math.floor(random() * level1.length)]!;
      const level2 = children.get(pick);
      to = level2 && random() < 0.5 ? level2[Math.floor(random() * level2.length)]! : pick;
    }
    const curve = random() < 0.125 ? { toSide: SIDES[k % 4]! } : undefined;
    relations.push({ id: `r${k}`, from: ids[a]!, to, ...(curve ? { curve } : {}) });
  }
  return { rects, parents, relations };
}

/** An FNV-1a digest (hex) of every routed relation's id, sides, slots and curve numbers, in order. */
export function routesDigest(routed: ReturnType<typeof routeRelations>): string {
  let hash = 0x811c9dc5;
  const add = (text: string): void => {
    for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193);
  };
  for (const [id, r] of routed) {
    const c = r.cubic;
    // Number-to-text is exact: it gives back the same double.
    add(`${id}|${r.fromSide}|${r.toSide}|${r.fromSlot}|${r.toSlot}|${r.isCustom}|${c.x1},${c.y1},${c.c1x},${c.c1y},${c.c2x},${c.c2y},${c.x2},${c.y2};`);
  }
  return (hash >>> 0).toString(16).padStart(8, '0');
}
