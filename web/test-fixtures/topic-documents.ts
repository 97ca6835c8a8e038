// Small portable documents for the kernel's tests and benchmarks.

import type { Document, Node } from '../model/index';

/** A one-sheet document whose root has `count` topics below it, `fanOut` children per topic. */
export function documentWithTopics(count: number, fanOut = 5, documentId = 'doc-test'): Document {
  const nodes: Node[] = [{ id: 'root', title: 'Root', children: [] }];
  for (let i = 0; i < count; i++) {
    const parent = nodes[Math.floor(i / fanOut)]!;
    const id = `n${i}`;
    parent.children.push(id);
    nodes.push({ id, title: `Topic ${i}`, children: [] });
  }
  // Writers emit nodes in pre-order.
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const ordered: Node[] = [];
  const stack = ['root'];
  while (stack.length > 0) {
    const node = byId.get(stack.pop()!)!;
    ordered.push(node);
    for (let i = node.children.length - 1; i >= 0; i--) stack.push(node.children[i]!);
  }
  return {
    format: 'nodera',
    formatVersion: '0.1.0',
    documentId,
    title: 'Test map',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    sheets: [{ id: 'sheet-1', title: 'Sheet', rootNodeId: 'root', layout: { type: 'mindmap', direction: 'right' }, nodes: ordered, relations: [] }],
    assets: [],
  };
}
