import { beforeAll, describe, expect, it } from 'vitest';
import { connectionTo, newMachine, openWindow, retitle, titlesOf, type Machine } from '../test-fixtures/repository-windows';
import { documentWithTopics } from '../test-fixtures/topic-documents';
import type { DocumentRepository } from './document-repository';
import { createInProcessLocks } from './named-locks';
import { LoroKernel } from './loro-kernel';
import { loadLoro } from './loro-runtime';
import { ENCODINGS, loadStoredDocument, type DocumentStore } from './store/index';

beforeAll(async () => {
  await loadLoro();
});

const DOC = 'doc-shared';
const CATALOG = 'nodera.web.catalog.v1';
const DELETED = 'nodera.web.deleted-documents.v1';

async function sequencesOf(store: DocumentStore, documentId = DOC): Promise<number[]> {
  return (await store.listUpdatesAfter(documentId, 0)).map((record) => record.sequence);
}

/** What is stored for the document now, read the way a window opening it reads it. */
async function storedTitles(store: DocumentStore, documentId = DOC): Promise<Array<string | undefined>> {
  const loaded = await loadStoredDocument(store, documentId);
  if (!loaded) throw new Error(`${documentId} is not stored`);
  try {
    return titlesOf(loaded.kernel);
  } finally {
    loaded.kernel.dispose();
  }
}

/** Two windows, each editing the stored document in its own kernel. */
async function twoWindows(machine: Machine, b: DocumentRepository = openWindow(machine)) {
  const a = openWindow(machine);
  await a.save(documentWithTopics(3, 5, DOC));
  const [ka, kb] = [await a.openLoro(DOC), await b.openLoro(DOC)];
  if (!ka || !kb) throw new Error('the stored document did not open');
  return { a, b, ka, kb };
}

/** A connection whose appends first let `race` run, as if another window got there first. */
function racingConnection(machine: Machine, race: (attempt: number) => Promise<unknown>): { store: DocumentStore; attempts: () => number } {
  let attempts = 0;
  const store = connectionTo(machine.store, {
    appendUpdate: async (record, assetIds, expected) => {
      attempts += 1;
      await race(attempts);
      return machine.store.appendUpdate(record, assetIds, expected);
    },
  });
  return { store, attempts: () => attempts };
}

describe('saving one document from two windows', () => {
  it('lands simultaneous saves at consecutive sequences, the second merging the first', async () => {
    const machine = newMachine();
    const { a, b, ka, kb } = await twoWindows(machine);
    retitle(ka, 'n0', 'A');
    retitle(kb, 'n1', 'B');
    await Promise.all([a.saveKernel(ka), b.saveKernel(kb)]);
    expect(await sequencesOf(machine.store)).toEqual([1, 2, 3]);
    expect(await storedTitles(machine.store)).toEqual(['A', 'B', 'Topic 2']);
    // The window that saved second took in the first one's change while saving.
    expect(titlesOf(kb)).toEqual(['A', 'B', 'Topic 2']);
  });

  it('falls back from a fast path that meets a conflict and keeps both changes', async () => {
    const machine = newMachine();
    // Window B has no lock in common with A: nothing but the expected sequence stops the race.
    const b = openWindow(machine, { locks: createInProcessLocks() });
    const { ka, kb } = await twoWindows(machine, b);
    const racing = racingConnection(machine, async (attempt) => {
      if (attempt === 1) await b.saveKernel(kb);
    });
    const a = openWindow(machine, { store: racing.store });
    const kernel = (await a.openLoro(DOC))!;
    ka.dispose();
    retitle(kernel, 'n0', 'A');
    retitle(kb, 'n1', 'B');
    await a.saveKernel(kernel);
    expect(racing.attempts()).toBe(2);
    expect(await sequencesOf(machine.store)).toEqual([1, 2, 3]);
    expect(await storedTitles(machine.store)).toEqual(['A', 'B', 'Topic 2']);
    expect(titlesOf(kernel)).toEqual(['A', 'B', 'Topic 2']);
    // A lost race that was merged and retried is no failed write.
    expect(machine.health.snapshot().documents).toMatchObject({ pending: 0, failures: [] });
  });

  it('checkpoints the merged state of a slow-path save, so loading from the checkpoint keeps the other window’s change', async () => {
    const machine = newMachine();
    const { a, b, ka, kb } = await twoWindows(machine);
    retitle(kb, 'n1', 'B');
    await b.saveKernel(kb);
    retitle(ka, 'n0', 'A');
    await a.saveKernel(ka, { checkpoint: 'always' });
    const checkpoint = (await machine.store.loadLatestCheckpoint(DOC))!;
    expect(checkpoint.upToSequence).toBe(3);
    const fromCheckpoint = LoroKernel.fromSnapshot(checkpoint.snapshot, { pendingUpdates: checkpoint.pendingUpdates });
    expect(titlesOf(fromCheckpoint)).toEqual(['A', 'B', 'Topic 2']);
    fromCheckpoint.dispose();
    // The next save is a fast-path delta on top of the merged state, and loading still sees everything.
    retitle(ka, 'n2', 'A2');
    await a.saveKernel(ka);
    expect(await sequencesOf(machine.store)).toEqual([1, 2, 3, 4]);
    expect(await storedTitles(machine.store)).toEqual(['A', 'B', 'A2']);
  });

  it('gives up after eight lost races and records the failed write', async () => {
    const machine = newMachine();
    const { kb } = await twoWindows(machine);
    let other = 0;
    const racing = racingConnection(machine, async () => {
      const before = kb.exportVersionVector();
      retitle(kb, 'n1', `B${++other}`);
      await machine.store.appendUpdate({ documentId: DOC, bytes: kb.exportUpdates(before), createdAt: '2026-03-01T00:00:00.000Z', encoding: ENCODINGS.update });
    });
    const a = openWindow(machine, { store: racing.store });
    const ka = (await a.openLoro(DOC))!;
    retitle(ka, 'n0', 'A');
    await expect(a.saveKernel(ka)).rejects.toMatchObject({ code: 'VERSION_CONFLICT', message: '另一窗口持续写入，请稍后重试' });
    // The fast path's append, then the eight attempts that merge what the other window wrote.
    expect(racing.attempts()).toBe(9);
    expect(await sequencesOf(machine.store)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect(await storedTitles(machine.store)).toEqual(['Topic 0', 'B9', 'Topic 2']);
    expect(machine.health.snapshot().documents.failures.map((failure) => failure.key)).toEqual([DOC]);
    // The edit is still in the kernel, and a save once the other window stops keeps it.
    const calm = openWindow(machine);
    await calm.saveKernel(ka);
    expect(await storedTitles(machine.store)).toEqual(['A', 'B9', 'Topic 2']);
    expect(machine.health.snapshot().documents.failures).toEqual([]);
  });
});

/** Stores a document the way an earlier window did, without touching the catalog. */
async function storeRaw(machine: Machine, documentId: string, updatedAt: string): Promise<void> {
  const kernel = LoroKernel.fromPortable({ ...documentWithTopics(3, 5, documentId), updatedAt });
  await machine.store.appendUpdate({ documentId, bytes: kernel.exportSnapshot(), createdAt: updatedAt, encoding: ENCODINGS.snapshot });
  kernel.dispose();
}

describe('the library catalog', () => {
  it('hydrates from the catalog and the store: missing documents count but are not recovered', async () => {
    const machine = newMachine();
    await storeRaw(machine, 'listed', '2026-01-01T00:00:00.000Z');
    await storeRaw(machine, 'found', '2026-02-01T00:00:00.000Z');
    await storeRaw(machine, 'deleted-here', '2026-03-01T00:00:00.000Z');
    const catalog = [{ documentId: 'ghost', isBuiltinExample: false, isCloud: false }, { documentId: 'listed', isBuiltinExample: true, isCloud: false }, { id: 'no-document-id' }];
    machine.storage.setItem(CATALOG, JSON.stringify(catalog));
    machine.storage.setItem(DELETED, JSON.stringify({ 'deleted-here': true }));
    const repository = openWindow(machine);
    expect(await repository.hydrate()).toEqual({ catalogCount: 3, recoveredCount: 2 });
    expect(await repository.hydrate()).toEqual({ catalogCount: 3, recoveredCount: 2 });
    expect(repository.list().map((entry) => [entry.documentId, entry.isBuiltinExample])).toEqual([
      ['found', false],
      ['listed', true],
    ]);
    // The document found only in the store joins the catalog; the unreadable one stays listed there.
    expect(JSON.parse(machine.storage.getItem(CATALOG)!)).toEqual([
      { documentId: 'ghost', isBuiltinExample: false, isCloud: false },
      { documentId: 'listed', isBuiltinExample: true, isCloud: false },
      { documentId: 'found', isBuiltinExample: false, isCloud: false, cloudStateInferred: true },
    ]);
    expect(machine.storage.getItem('nodera.web.had-local-data.v1')).toBe('1');
  });

  it('lists each document with the title and time it loads with, read from its CRDT state or loaded in full', async () => {
    const machine = newMachine();
    const writer = openWindow(machine);
    const createdAt = '2026-03-01T00:00:00.000Z';
    // A checkpoint with deltas after it.
    await writer.save({ ...documentWithTopics(3, 5, 'deltas'), title: 'Deltas' });
    const kernel = (await writer.openLoro('deltas'))!;
    for (const title of ['Renamed', 'Renamed again']) {
      expect(kernel.apply({ type: 'document.rename', title })).toMatchObject({ ok: true });
      await writer.saveKernel(kernel);
    }
    kernel.dispose();
    // A new causal base after the checkpoint.
    await writer.save(documentWithTopics(3, 5, 'reset'));
    const base = LoroKernel.fromPortable({ ...documentWithTopics(3, 5, 'reset'), title: 'Reset', updatedAt: createdAt });
    await machine.store.appendUpdate({ documentId: 'reset', bytes: base.exportSnapshot(), createdAt, encoding: ENCODINGS.reset });
    base.dispose();
    // Legacy JSON, and a state stored under another document's id.
    const json = new TextEncoder().encode(JSON.stringify({ ...documentWithTopics(3, 5, 'legacy'), title: 'Legacy' }));
    await machine.store.appendUpdate({ documentId: 'legacy', bytes: json, createdAt, encoding: ENCODINGS.portableJson });
    const foreign = LoroKernel.fromPortable(documentWithTopics(3, 5, 'other'));
    await machine.store.appendUpdate({ documentId: 'mismatch', bytes: foreign.exportSnapshot(), createdAt, encoding: ENCODINGS.snapshot });
    foreign.dispose();
    const reader = openWindow(machine);
    expect(await reader.hydrate()).toEqual({ catalogCount: 4, recoveredCount: 3 });
    const loaded = await Promise.all(['deltas', 'legacy', 'reset'].map((id) => openWindow(machine).load(id)));
    expect(loaded.map((document) => document!.title)).toEqual(['Renamed again', 'Legacy', 'Reset']);
    const entry = (document: { documentId: string; title: string; updatedAt: string }) => [document.documentId, document.title, document.updatedAt];
    expect(reader.list().map(entry).sort()).toEqual(loaded.map((document) => entry(document!)));
  });

  it('marks "__proto__" deleted as an own key, without touching other ids or the prototype', async () => {
    const machine = newMachine();
    const repository = openWindow(machine);
    for (const id of ['__proto__', 'constructor']) await repository.save(documentWithTopics(3, 5, id));
    expect(await repository.remove('__proto__')).toBe(true);
    const marks = JSON.parse(machine.storage.getItem(DELETED)!) as object;
    expect(Object.hasOwn(marks, '__proto__')).toBe(true);
    expect(Object.getPrototypeOf(marks)).toBe(Object.prototype);
    expect(await repository.load('__proto__')).toBeNull();
    // A second window reads the mark the same way.
    expect(await openWindow(machine).load('__proto__')).toBeNull();
    expect(repository.list().map((entry) => entry.documentId)).toEqual(['constructor']);
    expect(await repository.load('constructor')).toMatchObject({ documentId: 'constructor' });
  });
});

describe('removing a document', () => {
  const FACTS_UNREADABLE = '本机搜索缓存的旧格式无法安全清理，正文尚未删除。请先导出备份；如果反复出现，可清除本应用的站点数据后重试。';

  it('forgets the document everywhere, refuses writes to it, and a restore brings it back', async () => {
    const machine = newMachine();
    const repository = openWindow(machine);
    const document = documentWithTopics(3, 5, 'doc/1');
    await repository.save(document);
    const { storage } = machine;
    storage.setItem('nodera.library-document.v2.doc%2F1', '{}');
    storage.setItem('nodera.view.v1.doc/1', '{}');
    storage.setItem('nodera.library-facts-index.v2', JSON.stringify(['other', 'doc/1']));
    storage.setItem('nodera.library-facts.v1', JSON.stringify({ 'doc/1': {}, other: {} }));
    storage.setItem('nodera.capture-access.v1', JSON.stringify({ [JSON.stringify(['a', 'b', 'doc/1'])]: 1, [JSON.stringify(['a', 'b', 'other'])]: 2 }));
    storage.setItem('nodera.document-opened.v1', '{not json');
    expect(await repository.remove('doc/1')).toBe(true);
    expect([await repository.load('doc/1'), repository.list(), await machine.store.listDocumentIds()]).toEqual([null, [], []]);
    expect(['nodera.library-document.v2.doc%2F1', 'nodera.view.v1.doc/1', 'nodera.document-opened.v1'].map((key) => storage.getItem(key))).toEqual([null, null, null]);
    expect(JSON.parse(storage.getItem('nodera.library-facts-index.v2')!)).toEqual(['other']);
    expect(JSON.parse(storage.getItem('nodera.library-facts.v1')!)).toEqual({ other: {} });
    expect(Object.values(JSON.parse(storage.getItem('nodera.capture-access.v1')!) as object)).toEqual([2]);
    expect([storage.getItem(CATALOG), storage.getItem('nodera.web.had-local-data.v1')]).toEqual(['[]', null]);
    await expect(repository.save(document)).rejects.toMatchObject({ code: 'STORAGE_WRITE_FAILED', message: '文档已在本机删除' });
    await repository.restore(document);
    expect(repository.list().map((entry) => entry.documentId)).toEqual(['doc/1']);
    expect(await repository.load('doc/1')).toMatchObject({ documentId: 'doc/1' });
  });

  const refusals: Array<[string, (machine: Machine) => void, string, unknown]> = [
    ['the library does not list it', () => undefined, 'unlisted', false],
    ['the search facts are not a JSON object', (m) => m.storage.setItem('nodera.library-facts.v1', '[1]'), DOC, { code: 'STORAGE_WRITE_FAILED', message: FACTS_UNREADABLE }],
    ['the search facts are not JSON', (m) => m.storage.setItem('nodera.library-facts.v1', '{'), DOC, { code: 'STORAGE_WRITE_FAILED', message: FACTS_UNREADABLE }],
    ['the store refuses the deletion', (m) => m.store.refuseWrites(true), DOC, { code: 'STORAGE_WRITE_FAILED', message: '内存存储拒绝写入（注入故障）' }],
  ];
  it.each(refusals)('keeps the document when %s', async (_name, arrange, id, outcome) => {
    const machine = newMachine();
    const repository = openWindow(machine);
    await repository.save(documentWithTopics(3, 5, DOC));
    arrange(machine);
    if (outcome === false) expect(await repository.remove(id)).toBe(false);
    else await expect(repository.remove(id)).rejects.toMatchObject(outcome as object);
    machine.store.refuseWrites(false);
    expect(repository.list().map((entry) => entry.documentId)).toEqual([DOC]);
    expect(JSON.parse(machine.storage.getItem(DELETED) ?? '{}')).toEqual({});
    expect(await storedTitles(machine.store)).toEqual(['Topic 0', 'Topic 1', 'Topic 2']);
    expect(JSON.parse(machine.storage.getItem(CATALOG)!)).toEqual([{ documentId: DOC, isBuiltinExample: false, isCloud: false }]);
  });
});

describe('saving portable documents', () => {
  it('saves, updates and exports the persisted state, and refuses what would corrupt it', async () => {
    const machine = newMachine();
    const repository = openWindow(machine);
    const entry = await repository.save({ ...documentWithTopics(3, 5, DOC), title: '初稿' }, { isBuiltinExample: true });
    expect(entry).toEqual({ documentId: DOC, title: '初稿', updatedAt: '2026-01-01T00:00:00.000Z', isBuiltinExample: true });
    await repository.update(DOC, (document) => ({ ...document, title: '二稿', updatedAt: '2026-01-02T00:00:00.000Z' }));
    expect(repository.list()).toEqual([{ documentId: DOC, title: '二稿', updatedAt: '2026-01-02T00:00:00.000Z', isBuiltinExample: true }]);
    const state = (await repository.exportLoroState(DOC))!;
    expect([state.document.title, state.mark, state.lineage.documentId]).toEqual(['二稿', { outboxIds: [], localCommitted: 2 }, DOC]);
    // Another window, which remembers nothing, reads the same state from the store.
    const fresh = (await openWindow(machine).exportLoroState(DOC))!;
    expect([fresh.document, fresh.mark]).toEqual([state.document, state.mark]);
    await expect(repository.update(DOC, (document) => ({ ...document, documentId: 'other' }))).rejects.toMatchObject({ message: '更新不能改变文档 ID' });
    await expect(repository.restore(state.document, { expectedLocalSequence: 1 })).rejects.toMatchObject({ code: 'VERSION_CONFLICT', message: '恢复准备后本机文档已变化，请重新核对' });
    const refused = await repository.trySave({ ...state.document, sheets: [] });
    expect(refused.ok).toBe(false);
    expect(await sequencesOf(machine.store)).toEqual([1, 2]);
  });
});

describe('deriving the save status', () => {
  /** A window whose store answers the given watermarks and outbox length, counting the reads. */
  function windowWith(cloud: boolean, localCommitted: number, durable: number | null, outbox: number) {
    const machine = newMachine();
    machine.storage.setItem(CATALOG, JSON.stringify([{ documentId: DOC, isBuiltinExample: false, isCloud: cloud }]));
    let reads = 0;
    const store = connectionTo(machine.store, {
      getWatermarks: async () => {
        reads += 1;
        return { localCommitted, durable };
      },
      listOutbox: async () => Array.from({ length: outbox }, () => ({}) as never),
    });
    return { repository: openWindow(machine, { store }), reads: () => reads };
  }

  it.each([
    ['local document', false, 3, null, 1, 'savedLocal', undefined],
    ['cloud, everything acknowledged', true, 3, 3, 0, 'synced', undefined],
    ['cloud, nothing ever committed', true, 0, null, 0, 'synced', undefined],
    ['cloud, durable behind', true, 3, 2, 0, 'savedLocalPendingSync', 'queued'],
    ['cloud, outbox waiting', true, 3, 3, 1, 'savedLocalPendingSync', 'queued'],
  ] as const)('%s', async (_name, cloud, committed, durable, outbox, kind, reason) => {
    const { repository, reads } = windowWith(cloud, committed, durable, outbox);
    const status = await repository.deriveLabelFacts(DOC, false, false);
    expect(status.kind).toBe(kind);
    expect(status.reason).toBe(reason);
    // A local document is answered without reading the store.
    expect(reads()).toBe(cloud ? 1 : 0);
  });

  it('answers writing and failed from the editor without reading the store', async () => {
    const { repository, reads } = windowWith(true, 3, 1, 2);
    expect((await repository.deriveLabelFacts(DOC, true, false)).kind).toBe('saving');
    expect((await repository.deriveLabelFacts(DOC, true, true)).kind).toBe('localWriteFailed');
    expect(reads()).toBe(0);
  });
});
