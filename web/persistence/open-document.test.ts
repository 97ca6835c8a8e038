import { afterEach, describe, expect, it } from 'vitest';
import { FIRST_SHEET_TITLE, UNTITLED_DOCUMENT, type Document } from '../model/index';
import { sampleDocument } from '../samples/index';
import { newMachine, openWindow } from '../test-fixtures/repository-windows';
import { ENCODINGS, NEW_DOCUMENT_ID, openDocument, type DocumentRepository, type LoroKernel, type OpenOutcome, type PersistQueue } from './index';

const opened: OpenOutcome[] = [];
afterEach(async () => {
  for (const outcome of opened.splice(0)) {
    if (!outcome.ok) continue;
    await outcome.persist.flushPersist();
    outcome.persist.dispose();
    outcome.kernel.dispose();
  }
});

/** Opens through `repository`, remembering the outcome for disposal, and fails when refused. */
async function open(id: string, repository: DocumentRepository): Promise<Extract<OpenOutcome, { ok: true }>> {
  const outcome = await openDocument(id, { repository });
  opened.push(outcome);
  if (!outcome.ok) throw new Error(outcome.message);
  return outcome;
}

/** Resolves once the persist queue has no save queued or running. */
async function settled(persist: PersistQueue): Promise<void> {
  while (persist.isLocalWritePending()) await new Promise<void>((resolve) => setTimeout(resolve, 5));
}

/** The parts of a document that say which one it is, without its generated ids, times and topic order. */
function outline(doc: Document) {
  return {
    title: doc.title,
    sheets: doc.sheets.map((s) => ({
      title: s.title,
      layout: s.layout,
      topics: s.nodes.map((n) => [n.id === s.rootNodeId ? 'root' : 'topic', n.title, n.children.length]).sort(),
    })),
    assets: doc.assets.length,
  };
}

describe('openDocument', () => {
  const blank = {
    title: UNTITLED_DOCUMENT,
    sheets: [{ title: FIRST_SHEET_TITLE, layout: { type: 'mindmap', direction: 'right' }, topics: [['root', '', 0]] }],
    assets: 0,
  };
  it.each([
    [NEW_DOCUMENT_ID, blank],
    ['sample-notes', outline(sampleDocument('sample-notes')!)],
    ['sample-generated-30', outline(sampleDocument('sample-generated-30')!)],
  ])('opens %s as a ready kernel', async (id, expected) => {
    const { kernel } = await open(id, openWindow(newMachine()));
    const doc = kernel.toPortable();
    expect(outline(doc)).toEqual(expected);
    // Ready means it takes edits and undoes them.
    const sheet = doc.sheets[0]!;
    expect(kernel.apply({ type: 'node.setTitle', sheetId: sheet.id, nodeId: sheet.rootNodeId, title: '改过' }).ok).toBe(true);
    expect(kernel.undo().ok).toBe(true);
    expect(outline(kernel.toPortable())).toEqual(expected);
  });

  it('stores a new document at once under its own new id, which then opens it', async () => {
    const machine = newMachine();
    const repository = openWindow(machine);
    const [a, b] = [await open(NEW_DOCUMENT_ID, repository), await open(NEW_DOCUMENT_ID, repository)];
    expect(a.documentId).not.toBe(b.documentId);
    expect(a.documentId).toBe(a.kernel.documentId);
    expect((await machine.store.listDocumentIds()).sort()).toEqual([a.documentId, b.documentId].sort());
    const sheet = a.kernel.toPortableReadonly().sheets[0]!;
    a.kernel.apply({ type: 'node.setTitle', sheetId: sheet.id, nodeId: sheet.rootNodeId, title: '中心主题' });
    await a.persist.flushPersist();
    // Another window opens the stored document by the id the first one answered.
    const again = await open(a.documentId, openWindow(machine));
    expect(again.kernel.toPortableReadonly()).toEqual(a.kernel.toPortableReadonly());
  });

  it('opens a built-in sample as built until it is edited, its stored copy from then on, and the sample again once the copy is deleted', async () => {
    const machine = newMachine();
    const first = await open('sample-notes', openWindow(machine));
    await first.persist.flushPersist();
    expect(await machine.store.listDocumentIds()).toEqual([]);
    const sheet = first.kernel.toPortableReadonly().sheets[0]!;
    first.kernel.apply({ type: 'node.setTitle', sheetId: sheet.id, nodeId: sheet.rootNodeId, title: '我的笔记' });
    await first.persist.flushPersist();
    const window = openWindow(machine);
    await window.hydrate();
    expect(window.list().map((entry) => [entry.documentId, entry.isBuiltinExample])).toEqual([['sample-notes', true]]);
    const second = await open('sample-notes', window);
    expect(second.kernel.getNode(sheet.id, sheet.rootNodeId)?.title).toBe('我的笔记');
    expect(await window.remove('sample-notes')).toBe(true);
    const third = await open('sample-notes', window);
    expect(outline(third.kernel.toPortable())).toEqual(outline(sampleDocument('sample-notes')!));
    third.kernel.apply({ type: 'node.setTitle', sheetId: sheet.id, nodeId: sheet.rootNodeId, title: '重新开始' });
    await third.persist.flushPersist();
    expect(third.persist.hasLocalWriteFailed()).toBe(false);
    const fourth = await open('sample-notes', openWindow(machine));
    expect(fourth.kernel.getNode(sheet.id, sheet.rootNodeId)?.title).toBe('重新开始');
  });

  it('reopens a stored document as it was left: from the projection kept with its checkpoint, and with the records that follow the checkpoint', async () => {
    const machine = newMachine();
    const id = 'sample-generated-30';
    const retitle = (kernel: LoroKernel, nodeId: string, title: string) =>
      expect(kernel.apply({ type: 'node.setTitle', sheetId: 'g-sheet', nodeId, title }).ok).toBe(true);
    const first = await open(id, openWindow(machine));
    retitle(first.kernel, 'g-1', '一');
    await first.persist.flushPersist();
    expect((await machine.store.loadLatestCheckpoint(id))?.projection).toBeDefined();
    const second = await open(id, openWindow(machine));
    expect(second.kernel.toPortableReadonly()).toEqual(first.kernel.toPortableReadonly());
    // Edited at once after opening: the first save is followed by a checkpoint, the second, soon after, is not.
    retitle(second.kernel, 'g-2', '二');
    await settled(second.persist);
    retitle(second.kernel, 'g-3', '三');
    await settled(second.persist);
    const checkpoint = await machine.store.loadLatestCheckpoint(id);
    expect(checkpoint!.upToSequence).toBeLessThan((await machine.store.getWatermarks(id)).localCommitted);
    const third = await open(id, openWindow(machine));
    expect(['g-1', 'g-2', 'g-3'].map((nodeId) => third.kernel.getNode('g-sheet', nodeId)?.title)).toEqual(['一', '二', '三']);
    expect(third.kernel.toPortableReadonly()).toEqual(second.kernel.toPortableReadonly());
  });

  it('stamps every opened document, so that the one opened last is known to every window until it is removed', async () => {
    const machine = newMachine();
    const repository = openWindow(machine);
    expect(repository.lastOpened()).toBeNull();
    const created = await open(NEW_DOCUMENT_ID, repository);
    expect(repository.lastOpened()).toBe(created.documentId);
    await open('sample-notes', repository);
    await open(created.documentId, openWindow(machine));
    expect(openWindow(machine).lastOpened()).toBe(created.documentId);
    expect(await repository.remove(created.documentId)).toBe(true);
    expect(openWindow(machine).lastOpened()).toBe('sample-notes');
    machine.storage.setItem('nodera.document-opened.v1', '{"__proto__": 5, "broken": "x"}');
    expect(repository.lastOpened()).toBe('__proto__');
  });

  it.each(['missing', 'sample-generated-0', 'sample-nothing', 'New', ''])('refuses the unknown id %j', async (id) => {
    expect(await openDocument(id, { repository: openWindow(newMachine()) })).toEqual({ ok: false, message: `找不到文档「${id}」`, missing: true });
  });

  it('answers a stored document that fails to load with the reason', async () => {
    const machine = newMachine();
    await machine.store.appendUpdate({ documentId: 'broken', bytes: new Uint8Array([1, 2, 3]), createdAt: '2026-03-01T00:00:00.000Z', encoding: ENCODINGS.snapshot });
    const outcome = await openDocument('broken', { repository: openWindow(machine) });
    expect(outcome).toMatchObject({ ok: false, message: expect.stringMatching(/^无法打开本机文档，请重试。.*无效 Loro 更新/), missing: false });
  });
});
