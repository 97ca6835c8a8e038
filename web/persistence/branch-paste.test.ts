import { beforeAll, describe, expect, it } from 'vitest';
import type { Command, Document, Node } from '../model/index';
import { DocumentKernel } from '../model/index';
import { LARGE_PASTE_TOPICS } from './branch-paste';
import { LoroKernel, loadLoro } from './index';
import { documentWithTopics } from '../test-fixtures/topic-documents';

beforeAll(async () => {
  await loadLoro();
});

const clock = () => Date.parse('2026-03-01T00:00:00.000Z');
const SHEET = 'sheet-1';

/** A pasted branch of `count` topics with fresh ids, five children per topic, listed top first in preorder. */
function branch(count: number, prefix = 'p'): Node[] {
  const nodes: Node[] = [];
  for (let i = 0; i < count; i++) {
    nodes.push({ id: `${prefix}${i}`, title: `Pasted ${i}`, children: [] });
    if (i > 0) nodes[Math.floor((i - 1) / 5)]!.children.push(`${prefix}${i}`);
  }
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const ordered: Node[] = [];
  const stack = [nodes[0]!.id];
  while (stack.length > 0) {
    const node = byId.get(stack.pop()!)!;
    ordered.push(node);
    for (let i = node.children.length - 1; i >= 0; i--) stack.push(node.children[i]!);
  }
  return ordered;
}

const paste = (parentId: string, nodes: Node[], index = Number.MAX_SAFE_INTEGER): Command => ({ type: 'node.restoreSubtree', sheetId: SHEET, parentId, index, nodes });
const setTitle = (nodeId: string, title: string): Command => ({ type: 'node.setTitle', sheetId: SHEET, nodeId, title });

/** The document a plain kernel makes of the same commands: what the CRDT kernel must show. */
function plainResult(start: Document, commands: Command[]): Document {
  const plain = DocumentKernel.fromPortable(start, { now: clock });
  expect(plain.applyBatch(commands, { now: clock }).ok).toBe(true);
  return plain.toPortable();
}

function reopened(kernel: LoroKernel): Document {
  const copy = LoroKernel.fromSnapshot(kernel.exportSnapshot());
  const document = copy.toPortable();
  copy.dispose();
  return document;
}

describe('large pastes', () => {
  const size = LARGE_PASTE_TOPICS + 200;

  it('commit the plain result, undo and redo as one step, and read back from the stored bytes', () => {
    const start = documentWithTopics(30);
    const kernel = LoroKernel.fromPortable(start, { now: clock });
    const commands = [paste('n2', branch(size)), paste('n2', branch(7, 'q'), 0)];
    expect(kernel.applyBatch(commands, { now: clock }).ok).toBe(true);
    const pasted = plainResult(start, commands);
    expect(kernel.toPortable()).toEqual(pasted);
    expect(reopened(kernel)).toEqual(pasted);

    for (let round = 0; round < 2; round++) {
      expect(kernel.canUndo()).toBe(true);
      expect(kernel.undo()).toMatchObject({ ok: true });
      expect(kernel.toPortable()).toEqual(start);
      expect(reopened(kernel)).toEqual(start);
      expect(kernel.canRedo()).toBe(true);
      expect(kernel.redo()).toMatchObject({ ok: true });
      expect(kernel.toPortable()).toEqual(pasted);
      expect(reopened(kernel)).toEqual(pasted);
    }
    // Later edits undo through Loro's manager as before, down to the paste.
    expect(kernel.apply(setTitle('p3', 'Edited')).ok).toBe(true);
    expect(kernel.undo()).toMatchObject({ ok: true });
    expect(kernel.toPortable()).toEqual(pasted);
    expect(kernel.undo()).toMatchObject({ ok: true });
    expect(kernel.toPortable()).toEqual(start);
    kernel.dispose();
  });

  it('start a new local history: the steps before the paste are given up', () => {
    const kernel = LoroKernel.fromPortable(documentWithTopics(10), { now: clock });
    expect(kernel.apply(setTitle('n1', 'Before')).ok).toBe(true);
    expect(kernel.apply(paste('n1', branch(size))).ok).toBe(true);
    expect(kernel.undo().ok).toBe(true);
    expect(kernel.canUndo()).toBe(false);
    expect(kernel.getNode(SHEET, 'n1')?.title).toBe('Before');
    kernel.dispose();
  });

  it('merge with another device that edited concurrently, and the paste still undoes and redoes on both', () => {
    const a = LoroKernel.fromPortable(documentWithTopics(20), { now: clock });
    const b = a.fork();
    const lineage = a.getLineage();
    const base = a.exportVersionVector();
    expect(a.apply(paste('n4', branch(size))).ok).toBe(true);
    expect(b.apply(setTitle('n5', 'From B')).ok).toBe(true);
    expect(a.importUpdates(b.exportUpdates(base), { lineage }).ok).toBe(true);
    expect(b.importUpdates(a.exportUpdates(base), { lineage }).ok).toBe(true);
    expect(a.toPortable()).toEqual(b.toPortable());
    expect(a.getNode(SHEET, 'n5')?.title).toBe('From B');
    expect(b.getNode(SHEET, `p${size - 1}`)).toBeDefined();

    const merged = b.exportVersionVector();
    expect(a.undo().ok).toBe(true);
    expect(b.importUpdates(a.exportUpdates(merged), { lineage }).ok).toBe(true);
    expect(b.getNode(SHEET, 'p0')).toBeUndefined();
    expect(b.getNode(SHEET, 'n5')?.title).toBe('From B');
    expect(b.toPortable()).toEqual(a.toPortable());

    // The redo reaches the other device as the paste again, not as a late edit of undone topics.
    const undone = b.exportVersionVector();
    expect(a.redo().ok).toBe(true);
    expect(b.importUpdates(a.exportUpdates(undone), { lineage })).toMatchObject({ ok: true });
    expect(b.toPortable()).toEqual(a.toPortable());
    expect(b.getNode(SHEET, `p${size - 1}`)).toBeDefined();
    a.dispose();
    b.dispose();
  });

  it('refuse to undo when another device has since edited a pasted topic', () => {
    const a = LoroKernel.fromPortable(documentWithTopics(5), { now: clock });
    const b = a.fork();
    const lineage = a.getLineage();
    const base = a.exportVersionVector();
    expect(a.apply(paste('n1', branch(size))).ok).toBe(true);
    expect(b.importUpdates(a.exportUpdates(base), { lineage }).ok).toBe(true);
    const seen = b.exportVersionVector();
    expect(b.apply(setTitle('p9', 'Kept by B')).ok).toBe(true);
    expect(a.importUpdates(b.exportUpdates(seen), { lineage }).ok).toBe(true);
    expect(a.undo()).toMatchObject({ ok: false, code: 'VERSION_CONFLICT' });
    expect(a.getNode(SHEET, 'p9')?.title).toBe('Kept by B');
    a.dispose();
    b.dispose();
  });

  it('survive a rollback that replays the history through the paste', () => {
    const start = documentWithTopics(8);
    const kernel = LoroKernel.fromPortable(start, { now: clock });
    expect(kernel.apply(paste('n0', branch(size))).ok).toBe(true);
    const pasted = kernel.toPortable();
    const checkpoint = kernel.checkpoint();
    expect(kernel.apply(setTitle('n3', 'Later')).ok).toBe(true);
    kernel.rollback(checkpoint);
    expect(kernel.toPortable()).toEqual(pasted);
    expect(kernel.undo().ok).toBe(true);
    expect(kernel.toPortable()).toEqual(start);
    kernel.dispose();
  });
});
