import { beforeAll, describe, expect, it } from 'vitest';
import type { Command, Document } from '../model/index';
import { documentWithTopics } from '../test-fixtures/topic-documents';
import { LoroKernel, loadLoro } from './index';
import type { StoredProjection } from './stored-projection';

beforeAll(async () => {
  await loadLoro();
});

/** A stored document: its snapshot and the projection stored beside it, after a few edits. */
function storedState(): { snapshot: Uint8Array; projection: StoredProjection; document: Document } {
  const kernel = LoroKernel.fromPortable(documentWithTopics(40));
  for (const command of [
    { type: 'node.setTitle', sheetId: 'sheet-1', nodeId: 'n3', title: '改过的标题' },
    { type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n7', newNodeId: 'added', title: '新主题' },
    { type: 'node.move', sheetId: 'sheet-1', nodeId: 'n12', placement: { parentId: 'root', index: 0 } },
  ] as Command[]) {
    expect(kernel.apply(command).ok).toBe(true);
  }
  const state = { snapshot: kernel.exportSnapshot(), projection: kernel.exportStoredProjection()!, document: kernel.toPortable() };
  kernel.dispose();
  return state;
}

/** The stored projection with its JSON changed by `change`. */
function alteredText(projection: StoredProjection, change: (value: { document: Document; trees: Record<string, string[]> }) => void): StoredProjection {
  const value = JSON.parse(projection.text) as { document: Document; trees: Record<string, string[]> };
  change(value);
  return { ...projection, text: JSON.stringify(value) };
}

/** The document without its time of change, which each kernel takes from the clock. */
const content = (document: Document) => ({ ...document, updatedAt: '' });

const retitleRoot = (value: { document: Document }) => {
  value.document.sheets[0]!.nodes[0]!.title = '缓存里的标题';
};

describe('the projection stored beside a snapshot', () => {
  it('opens the snapshot as the full read does, and every kind of edit after it lands as it would there', () => {
    const { snapshot, projection, document } = storedState();
    const cached = LoroKernel.fromSnapshot(snapshot, { projection });
    const read = LoroKernel.fromSnapshot(snapshot);
    try {
      expect(cached.toPortableReadonly()).toEqual(document);
      const edits = [
        { type: 'node.setTitle', sheetId: 'sheet-1', nodeId: 'added', title: '再改' },
        { type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n12', newNodeId: 'x1', title: '子' },
        { type: 'node.createSibling', sheetId: 'sheet-1', nodeId: 'n20', newNodeId: 'x2', title: '兄弟' },
        { type: 'node.move', sheetId: 'sheet-1', nodeId: 'n5', placement: { parentId: 'x1', index: 0 } },
        { type: 'node.delete', sheetId: 'sheet-1', nodeIds: ['n8'] },
      ] as Command[];
      for (const edit of edits) {
        expect(cached.apply(edit)).toEqual(read.apply(edit));
        expect(content(cached.toPortable())).toEqual(content(read.toPortable()));
      }
      // The edits made on the projection's index are the CRDT's own: a full read of the result agrees.
      const reread = LoroKernel.fromSnapshot(cached.exportSnapshot());
      expect(reread.toPortable()).toEqual(cached.toPortable());
      reread.dispose();
      expect(cached.undo().ok).toBe(true);
      expect(read.undo().ok).toBe(true);
      expect(content(cached.toPortable())).toEqual(content(read.toPortable()));
    } finally {
      cached.dispose();
      read.dispose();
    }
  });

  it('is used only for exactly its version and when it holds up; otherwise the CRDT is read', () => {
    const { snapshot, projection, document } = storedState();
    const older = LoroKernel.fromPortable(documentWithTopics(40));
    const stale = { ...older.exportStoredProjection()!, text: alteredText(projection, retitleRoot).text };
    older.dispose();
    const cases: Array<[string, unknown, string]> = [
      ['of exactly this version', alteredText(projection, retitleRoot), '缓存里的标题'],
      ['of an older version', stale, 'Root'],
      ['with an unreadable version', { ...alteredText(projection, retitleRoot), versionVector: new Uint8Array([255, 1]) }, 'Root'],
      ['not JSON', { ...projection, text: '{"document":' }, 'Root'],
      ['no longer a valid document', alteredText(projection, (value) => ((value.document.sheets[0]!.nodes[0]! as { title: unknown }).title = 5)), 'Root'],
      ['of another document', alteredText(projection, (value) => { retitleRoot(value); value.document.documentId = 'doc-other'; }), 'Root'],
      ['missing a topic’s tree node', alteredText(projection, (value) => { retitleRoot(value); value.trees['sheet-1']!.pop(); }), 'Root'],
      ['naming one tree node twice', alteredText(projection, (value) => { retitleRoot(value); value.trees['sheet-1']![1] = value.trees['sheet-1']![0]!; }), 'Root'],
      ['without the sheet’s tree nodes', alteredText(projection, (value) => { retitleRoot(value); value.trees = {}; }), 'Root'],
      ['not a stored projection', 'text', 'Root'],
    ];
    for (const [name, stored, rootTitle] of cases) {
      const kernel = LoroKernel.fromSnapshot(snapshot, { projection: stored as StoredProjection });
      const shown = kernel.toPortable();
      kernel.dispose();
      expect([name, shown.sheets[0]!.nodes[0]!.title]).toEqual([name, rootTitle]);
      if (rootTitle === 'Root') expect(shown).toEqual(document);
    }
  });

  it('is not used for a snapshot with updates still waiting for their dependencies', () => {
    const { snapshot, projection } = storedState();
    const source = LoroKernel.fromSnapshot(snapshot);
    const base = source.exportVersionVector();
    source.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId: 'n1', title: '一' });
    const first = source.exportUpdates(base);
    const middle = source.exportVersionVector();
    source.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId: 'n2', title: '二' });
    const second = source.exportUpdates(middle);
    source.dispose();
    // The second update without the first waits; the stored projection of the snapshot is not the state.
    const kernel = LoroKernel.fromSnapshot(snapshot, { pendingUpdates: [second], projection: alteredText(projection, retitleRoot) });
    expect(kernel.hasPendingUpdates()).toBe(true);
    expect(kernel.toPortableReadonly().sheets[0]!.nodes[0]!.title).toBe('Root');
    expect(kernel.importUpdates(first, { lineage: kernel.getLineage() }).ok).toBe(true);
    expect(['n1', 'n2'].map((id) => kernel.getNode('sheet-1', id)?.title)).toEqual(['一', '二']);
    kernel.dispose();
  });
});
