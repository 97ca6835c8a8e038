// "sample-generated-<n>": a generated map of n topics for large-map reading (and benchmarks).

import { FIRST_SHEET_TITLE, type Document, type Node } from '../model/index';
import { sampleDocument } from './outline';

/** The largest map a generated sample id may ask for. */
export const MAX_GENERATED_TOPICS = 50000;
const PREFIX = 'sample-generated-';

/** The topic count named by a generated sample id, or null. */
export function generatedSampleSize(id: string): number | null {
  if (!id.startsWith(PREFIX)) return null;
  const text = id.slice(PREFIX.length);
  if (!/^[1-9]\d{0,5}$/.test(text)) return null;
  const n = Number(text);
  return n <= MAX_GENERATED_TOPICS ? n : null;
}

const WORDS = ['计划', '调研', '设计', '实现', '测试', '发布', '复盘', '预算', '风险', '用户', '数据', '渠道'];

/** A balanced map: 8 first-level branches, then up to 6 children per topic, breadth first. */
export function generatedSample(n: number): Document {
  const nodes: Node[] = [{ id: 'g-0', title: `生成的导图（${n} 个主题）`, children: [] }];
  let parent = 0;
  for (let i = 1; i < n; i++) {
    const limit = parent === 0 ? 8 : 6;
    while (nodes[parent]!.children.length >= limit) parent++;
    const id = `g-${i}`;
    nodes.push({ id, title: `${WORDS[i % WORDS.length]} ${i}`, children: [] });
    nodes[parent]!.children.push(id);
  }
  return sampleDocument(`${PREFIX}${n}`, `生成的导图 ${n}`, [
    {
      id: 'g-sheet',
      title: FIRST_SHEET_TITLE,
      rootNodeId: 'g-0',
      layout: { type: 'mindmap', direction: 'both' },
      nodes,
      relations: [],
      extensions: { 'org.nodera.layout': { structure: 'mindmap', direction: 'both' } },
    },
  ]);
}
