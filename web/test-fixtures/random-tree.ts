import type { LayoutNode } from '../layout/index';

/** A small seeded generator (mulberry32) so that random trees are the same on every run. */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** One topic of a random tree shape: id, parent and depth. */
export interface RandomTreeTopic {
  id: string;
  parentId: string | null;
  level: number;
}

/**
 * A tree of `count` topics with mixed fan-out and depth: half the topics hang under one of the
 * last few topics made (deep, narrow runs), most others under any earlier topic, and one in ten
 * under the latest of every 200th topic (wide fans).
 * Topics are listed in creation order, which is also their sibling order.
 */
export function randomTreeShape(seed: number, count: number): RandomTreeTopic[] {
  const random = seededRandom(seed);
  const topics: RandomTreeTopic[] = [];
  for (let i = 0; i < count; i++) {
    if (i === 0) {
      topics.push({ id: 'n0', parentId: null, level: 0 });
      continue;
    }
    const r = random();
    let parent: number;
    if (r < 0.5) parent = Math.max(0, i - 1 - Math.floor(random() * 4));
    else if (r < 0.9) parent = Math.floor(random() * i);
    else parent = Math.floor((i - 1) / 200) * 200; // the latest hub collects a wide fan

    const p = topics[parent]!;
    topics.push({ id: `n${i}`, parentId: p.id, level: p.level + 1 });
  }
  return topics;
}

/** A random tree with sizes from `size` (or seeded sizes between 40×20 and 220×70). */
export function randomLayoutNodes(
  seed: number,
  count: number,
  size?: (topic: RandomTreeTopic, index: number) => { width: number; height: number },
): LayoutNode[] {
  const random = seededRandom(seed ^ 0x9e3779b9);
  return randomTreeShape(seed, count).map((topic, i) => {
    const s = size ? size(topic, i) : { width: 40 + Math.floor(random() * 180), height: 20 + Math.floor(random() * 50) };
    return { id: topic.id, parentId: topic.parentId, width: s.width, height: s.height };
  });
}
