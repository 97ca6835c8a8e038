// Synthetic portable documents for the model benchmarks: a balanced tree of topics with titles,
// a few notes, styles and relations, shaped like a large real map.
import type { Document, Node, Relation } from '../web/model';

export function buildDocument(topics: number, branching = 6): Document {
  const nodes: Node[] = [];
  for (let i = 0; i < topics; i += 1) {
    const node: Node = { id: `node-${i}`, title: `主题 ${i} topic`, children: [] };
    if (i % 10 === 3) node.note = { format: 'markdown', text: `**备注** ${i}` };
    if (i % 25 === 7) node.style = { color: '#173F32', fontWeight: 'bold' };
    nodes.push(node);
  }
  for (let i = 1; i < topics; i += 1) nodes[Math.floor((i - 1) / branching)]!.children.push(`node-${i}`);
  // Pre-order, as writers emit it.
  const ordered: Node[] = [];
  const stack = [nodes[0]!];
  while (stack.length > 0) {
    const node = stack.pop()!;
    ordered.push(node);
    for (let c = node.children.length - 1; c >= 0; c -= 1) stack.push(nodes[Number(node.children[c]!.slice(5))]!);
  }
  const relations: Relation[] = [];
  for (let i = 1; i + 7 < topics && relations.length < topics / 50; i += 50) {
    relations.push({ id: `relation-${i}`, from: `node-${i}`, to: `node-${i + 7}`, label: '关联' });
  }
  return {
    format: 'nodera',
    formatVersion: '0.1.0',
    documentId: 'doc-bench',
    title: 'Benchmark',
    createdAt: '2026-10-23T08:00:00.000Z',
    updatedAt: '2026-10-23T08:00:00.000Z',
    sheets: [
      {
        id: 'sheet-bench',
        title: '图页',
        rootNodeId: 'node-0',
        layout: { type: 'mindmap', direction: 'both' },
        nodes: ordered,
        relations,
      },
    ],
    assets: [],
  };
}

/** A document as a reader gets it: parsed from JSON text. */
export function parsedDocument(topics: number): unknown {
  return JSON.parse(JSON.stringify(buildDocument(topics)));
}

/** Median wall time of `runs` calls, in milliseconds. */
export function medianMs(runs: number, fn: () => void): number {
  const times: number[] = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    fn();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)]!;
}
