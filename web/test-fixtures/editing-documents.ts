// Small documents and sessions for the editing tests.

import type { Document, IdGenerator, Node } from '../model/index';
import { EditorSession } from '../editing/index';
import { MemoryHistoryKernel } from './memory-history-kernel';

/** Ids "prefix-1", "prefix-2" … in call order. */
export function counterIds(): IdGenerator {
  let n = 0;
  return { next: (prefix) => `${prefix}-${++n}` };
}

/** A one-sheet document from "parent: children" lines; the first parent is the root. */
export function documentOf(spec: string, extra: Partial<Document> = {}, documentId = 'doc-1'): Document {
  const nodes = new Map<string, Node>();
  const lines = spec.trim().split('\n');
  const root = lines[0]!.split(':')[0]!.trim();
  nodes.set(root, { id: root, title: root, children: [] });
  for (const line of lines) {
    const [parent, rest] = line.split(':');
    const id = parent!.trim();
    const children = rest!.trim().split(/\s+/).filter(Boolean);
    nodes.get(id)!.children = children;
    for (const child of children) nodes.set(child, { id: child, title: child, children: [] });
  }
  const order: Node[] = [];
  const stack = [root];
  while (stack.length) {
    const node = nodes.get(stack.pop()!)!;
    order.push(node);
    for (let i = node.children.length - 1; i >= 0; i -= 1) stack.push(node.children[i]!);
  }
  return {
    format: 'nodera',
    formatVersion: '0.1.0',
    documentId,
    title: '测试',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    sheets: [{ id: 'sheet-main', title: 'S', rootNodeId: root, layout: { type: 'mindmap', direction: 'right' }, nodes: order, relations: [] }],
    assets: [],
    ...extra,
  };
}

export function sessionOf(spec: string, extra: Partial<Document> = {}, documentId = 'doc-1'): EditorSession {
  return new EditorSession(MemoryHistoryKernel.fromPortable(documentOf(spec, extra, documentId)), {
    ids: counterIds(),
    createChildKey: () => 'Ctrl+Enter',
  });
}

