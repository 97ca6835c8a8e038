// measureTopic over 100,000 topics with typical titles. Baseline: the same code over 10,000
// topics (a ratio near 10 is linear), and the bare arithmetic estimate over the same titles.
import { test } from 'vitest';
import type { Asset, Node } from '../web/model/index';
import { estimateTopicSize, measureTopic } from '../web/layout/index';

const WORDS = ['项目', '计划', 'Review', '季度目标', 'API design', '用户研究', 'Q3 roadmap', '风险', '预算', 'Launch'];

function makeTopics(count: number): Node[] {
  const topics: Node[] = [];
  for (let i = 0; i < count; i++) {
    const title = `${WORDS[i % WORDS.length]} ${WORDS[(i * 7) % WORDS.length]} ${i}`;
    const node: Node = { id: `node-${i}`, title: i % 50 === 0 ? `**${title}**` : i % 97 === 0 ? `$x_${i}^2$ ${title}` : title, children: [] };
    if (i % 20 === 0) node.note = { format: 'markdown', text: `- 要点 ${i % 300}\n- 详见 [链接](https://example.com/${i % 300})` };
    if (i % 200 === 0) node.assetIds = ['img'];
    topics.push(node);
  }
  return topics;
}

const assets: Asset[] = [{ id: 'img', path: 'a/img.png', sha256: '0'.repeat(64), sizeBytes: 1, mimeType: 'image/png', originalName: 'photo.png' }];

function best(runs: number, fn: () => void): number {
  let min = Number.POSITIVE_INFINITY;
  for (let r = 0; r < runs; r++) {
    const t0 = performance.now();
    fn();
    min = Math.min(min, performance.now() - t0);
  }
  return min;
}

test('measureTopic over 100,000 topics', () => {
  const big = makeTopics(100_000);
  const small = big.slice(0, 10_000);
  const level = (i: number): number => (i === 0 ? 0 : 1 + (i % 4));
  const measureAll = (topics: Node[]): void => {
    for (let i = 0; i < topics.length; i++) measureTopic(topics[i] as Node, level(i), assets);
  };
  measureAll(big); // warm-up; also fills the note cache as a live session would
  const tBig = best(5, () => measureAll(big));
  const tSmall = best(5, () => measureAll(small));
  const tBare = best(5, () => {
    for (let i = 0; i < big.length; i++) estimateTopicSize((big[i] as Node).title, { level: level(i) });
  });
  // Every title marked up (bold, emphasis), 3,000 distinct: the first layout parses, later ones hit the cache.
  const marked: Node[] = big.map((n, i) => ({ ...n, title: `**${WORDS[i % WORDS.length]} ${i % 3000}** _x_` }));
  const t0 = performance.now();
  measureAll(marked);
  const tMarkedFirst = performance.now() - t0;
  const tMarked = best(5, () => measureAll(marked));
  console.log(
    [
      `measureTopic  100,000 topics: ${tBig.toFixed(1)} ms (${((tBig * 1000) / 100_000).toFixed(3)} µs each)`,
      `measureTopic  100,000 marked-up titles: first layout ${tMarkedFirst.toFixed(1)} ms, later layouts ${tMarked.toFixed(1)} ms`,
      `measureTopic   10,000 topics: ${tSmall.toFixed(2)} ms, ratio 100k/10k ${(tBig / tSmall).toFixed(1)}`,
      `estimateTopicSize alone, 100,000 titles: ${tBare.toFixed(1)} ms, measureTopic / estimate ${(tBig / tBare).toFixed(2)}`,
    ].join('\n'),
  );
});
