import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { Command } from '../model/index';
import { connectionTo, newMachine, openWindow, retitle, titlesOf, type Machine } from '../test-fixtures/repository-windows';
import { documentWithTopics } from '../test-fixtures/topic-documents';
import type { KernelSaveOptions } from './kernel-save';
import { loadLoro } from './loro-runtime';
import { NEW_DOCUMENT_ID, openDocument, type OpenDocumentOptions } from './open-document';
import { PersistQueue, type KernelSaver } from './persist-queue';
import { ENCODINGS, loadStoredDocument } from './store/index';
import { LoroKernel } from './loro-kernel';

beforeAll(async () => {
  await loadLoro();
});

const DOC = 'doc-queue';
const REFUSED = '内存存储拒绝写入（注入故障）';

describe('the persist queue', () => {
  it('gathers the edits made while a save runs into exactly one further save', async () => {
    const machine = newMachine();
    let hold: Promise<void> | undefined;
    let reached!: () => void;
    const appending = new Promise<void>((resolve) => (reached = resolve));
    // This window's appends wait while `hold` is pending, as a slow disk would.
    const store = connectionTo(machine.store, {
      appendUpdate: async (...args) => {
        if (hold) {
          reached();
          await hold;
        }
        return machine.store.appendUpdate(...args);
      },
    });
    const repository = openWindow(machine, { store });
    await repository.save(documentWithTopics(3, 5, DOC));
    const kernel = (await repository.openLoro(DOC))!;
    const saves: KernelSaveOptions[] = [];
    const saver: KernelSaver = {
      saveKernel: (target, options) => {
        saves.push(options!);
        return repository.saveKernel(target, options);
      },
    };
    const queue = new PersistQueue(kernel, saver).followKernel();
    let release!: () => void;
    hold = new Promise((resolve) => (release = resolve));
    retitle(kernel, 'n0', 'first');
    await appending;
    hold = undefined;
    queue.schedulePersist([], false);
    for (let i = 0; i < 10; i++) retitle(kernel, i % 2 === 0 ? 'n2' : 'n1', `edit ${i}`);
    expect(queue.isLocalWritePending()).toBe(true);
    release();
    await queue.flushPersist();
    // Then the flush's last step, which writes only the checkpoint owed.
    expect(saves.map((options) => [options.affectedNodeIds, options.enqueueForSync, options.checkpointOnly])).toEqual([
      [['n0'], true, undefined],
      [['n2', 'n1'], true, undefined],
      [undefined, undefined, true],
    ]);
    expect((await machine.store.listUpdatesAfter(DOC, 0)).map((record) => record.sequence)).toEqual([1, 2, 3]);
    const stored = (await loadStoredDocument(machine.store, DOC))!;
    expect(titlesOf(stored.kernel)).toEqual(['first', 'edit 9', 'edit 8']);
    stored.kernel.dispose();
    expect(queue.isLocalWritePending()).toBe(false);
  });

  it('reports a refused write, keeps the edit, and saves it when a flush retries after writes are allowed', async () => {
    const machine = newMachine();
    const repository = openWindow(machine);
    await repository.save(documentWithTopics(3, 5, DOC));
    const kernel = (await repository.openLoro(DOC))!;
    const failures: unknown[] = [];
    let successes = 0;
    const queue = new PersistQueue(kernel, repository, { onLocalWriteFailed: (error) => failures.push(error), onLocalWriteSucceeded: () => successes++ }).followKernel();
    machine.store.refuseWrites(true);
    retitle(kernel, 'n0', 'kept');
    await queue.flushPersist();
    expect([queue.hasLocalWriteFailed(), queue.isLocalWritePending(), successes]).toEqual([true, false, 0]);
    expect(failures).toMatchObject([{ code: 'STORAGE_WRITE_FAILED', message: REFUSED }]);
    expect(machine.health.snapshot().documents.failures).toEqual([{ key: DOC, message: REFUSED }]);
    // A flush is a retry: it saves again even though nothing changed since.
    await queue.flushPersist();
    expect(failures).toHaveLength(2);
    machine.store.refuseWrites(false);
    await queue.flushPersist();
    expect([queue.hasLocalWriteFailed(), successes]).toEqual([false, 1]);
    const stored = (await loadStoredDocument(machine.store, DOC))!;
    expect(titlesOf(stored.kernel)).toEqual(['kept', 'Topic 1', 'Topic 2']);
    stored.kernel.dispose();
    expect(machine.health.snapshot().documents).toMatchObject({ pending: 0, failures: [] });
    expect(machine.health.snapshot().documents.lastConfirmedAt).not.toBeNull();
    queue.dispose();
    kernel.dispose();
  });

  it('keeps a sitting of 5,000 edits of a new document within the history’s room', async () => {
    const machine = newMachine();
    let rollovers = 0;
    const outcome = await openDocument(NEW_DOCUMENT_ID, { repository: openWindow(machine), persist: { onHistoryRollover: () => rollovers++ } });
    if (!outcome.ok) throw new Error(outcome.message);
    const { kernel, persist } = outcome;
    const sheet = kernel.toPortableReadonly().sheets[0]!;
    const refused: string[] = [];
    let last = sheet.rootNodeId;
    for (let i = 0; i < 5000; i++) {
      const parentId = i % 10 === 0 ? sheet.rootNodeId : last;
      const command: Command =
        i % 2 === 0
          ? { type: 'node.createChild', sheetId: sheet.id, parentId, newNodeId: `topic-${i}`, title: '' }
          : { type: 'node.setTitle', sheetId: sheet.id, nodeId: last, title: `主题 ${i}` };
      const result = kernel.apply(command);
      if (!result.ok) refused.push(`${i}: ${result.message}`);
      else if (i % 2 === 0) last = `topic-${i}`;
      // A user's edits leave the page time to save now and then.
      if (i % 100 === 99) await persist.flushPersist();
    }
    await persist.flushPersist();
    expect(refused).toEqual([]);
    expect(persist.hasLocalWriteFailed()).toBe(false);
    // Saves made room by rolling the local history over now and then.
    expect(rollovers).toBeGreaterThan(5);
    const stored = await openWindow(machine).load(outcome.documentId);
    expect(stored?.sheets[0]!.nodes.length).toBe(2501);
    expect(stored?.sheets[0]!.nodes.find((node) => node.id === 'topic-4998')?.title).toBe('主题 4999');
    disposeAll(persist, kernel);
  }, 120_000);

  it('makes room in a sitting where every save ends while the next title is being typed', async () => {
    const machine = newMachine();
    const { kernel, persist } = await openIn(machine, NEW_DOCUMENT_ID);
    const sheet = kernel.toPortableReadonly().sheets[0]!;
    const refused: string[] = [];
    const note = (i: number, outcome: { ok: boolean; message?: string }) => {
      if (!outcome.ok) refused.push(`${i}: ${outcome.message}`);
    };
    for (let i = 0; i < 400; i++) {
      // A topic is created and named inside its title's undo group, as the editor does; the saves
      // run to their end while the title is typed.
      note(i, kernel.beginUndoGroup());
      note(i, kernel.apply({ type: 'node.createChild', sheetId: sheet.id, parentId: sheet.rootNodeId, newNodeId: `t${i}`, title: '' }));
      await new Promise((resolve) => setTimeout(resolve, 0));
      note(i, kernel.apply({ type: 'node.setTitle', sheetId: sheet.id, nodeId: `t${i}`, title: `主题 ${i}` }));
      kernel.endUndoGroup();
      // The key that ends the title is handled before the next one: the save starts in between.
      await Promise.resolve();
    }
    await persist.flushPersist();
    expect(refused).toEqual([]);
    expect(kernel.toPortableReadonly().sheets[0]!.nodes).toHaveLength(401);
    disposeAll(persist, kernel);
  });
});

/** Opens the document in a new window of the machine, failing when refused. */
async function openIn(machine: Machine, id: string, persist: OpenDocumentOptions['persist'] = {}) {
  const outcome = await openDocument(id, { repository: openWindow(machine), persist });
  if (!outcome.ok) throw new Error(outcome.message);
  return outcome;
}

async function sequencesOf(machine: Machine, documentId = DOC): Promise<Array<[number, string | undefined]>> {
  return (await machine.store.listUpdatesAfter(documentId, 0)).map((record) => [record.sequence, record.encoding]);
}

describe('following the writes of other windows', () => {
  it('takes in what the other window commits, without writing it again, both ways and with edits of its own pending', async () => {
    const machine = newMachine();
    await openWindow(machine).save(documentWithTopics(3, 5, DOC));
    const a = await openIn(machine, DOC);
    const b = await openIn(machine, DOC);
    retitle(a.kernel, 'n0', 'from A');
    await a.persist.flushPersist();
    await vi.waitFor(() => expect(titlesOf(b.kernel)).toEqual(['from A', 'Topic 1', 'Topic 2']));
    await b.persist.flushPersist();
    // B's import scheduled a save, which found nothing to write.
    expect(await sequencesOf(machine)).toEqual([
      [1, ENCODINGS.snapshot],
      [2, ENCODINGS.update],
    ]);

    retitle(b.kernel, 'n1', 'from B');
    await b.persist.flushPersist();
    await vi.waitFor(() => expect(titlesOf(a.kernel)).toEqual(['from A', 'from B', 'Topic 2']));
    // A window with an unsaved edit of its own takes the other's in too and then saves only its own.
    retitle(b.kernel, 'n2', 'B again');
    retitle(a.kernel, 'n0', 'A again');
    await Promise.all([a.persist.flushPersist(), b.persist.flushPersist()]);
    const merged = ['A again', 'from B', 'B again'];
    await vi.waitFor(() => expect([titlesOf(a.kernel), titlesOf(b.kernel)]).toEqual([merged, merged]));
    await Promise.all([a.persist.flushPersist(), b.persist.flushPersist()]);
    expect((await sequencesOf(machine)).map(([sequence]) => sequence)).toEqual([1, 2, 3, 4, 5]);
    const stored = (await loadStoredDocument(machine.store, DOC))!;
    expect(titlesOf(stored.kernel)).toEqual(['A again', 'from B', 'B again']);
    stored.kernel.dispose();
    for (const opened of [a, b]) disposeAll(opened.persist, opened.kernel);
  });

  it('catches up through the whole stored state when it knows no committed one: a sample opened as built', async () => {
    const machine = newMachine();
    const sample = 'sample-notes';
    const a = await openIn(machine, sample);
    const b = await openIn(machine, sample);
    const sheet = a.kernel.toPortableReadonly().sheets[0]!;
    expect(a.kernel.apply({ type: 'node.setTitle', sheetId: sheet.id, nodeId: sheet.rootNodeId, title: '改过的样例' }).ok).toBe(true);
    await a.persist.flushPersist();
    await vi.waitFor(() => expect(b.kernel.getNode(sheet.id, sheet.rootNodeId)?.title).toBe('改过的样例'));
    await b.persist.flushPersist();
    expect(await sequencesOf(machine, sample)).toEqual([[1, ENCODINGS.snapshot]]);
    for (const opened of [a, b]) disposeAll(opened.persist, opened.kernel);
  });

  it('reports writes of another causal history instead of taking them in', async () => {
    const machine = newMachine();
    await openWindow(machine).save(documentWithTopics(3, 5, DOC));
    const failures: unknown[] = [];
    const b = await openIn(machine, DOC, { onStoredImportFailed: (error) => failures.push(error) });
    // Another copy of the document, started apart from this one, writes under the same id.
    const stranger = LoroKernel.fromPortable({ ...documentWithTopics(3, 5, DOC), title: 'Elsewhere' });
    retitle(stranger, 'n0', 'stranger');
    await machine.store.appendUpdate({ documentId: DOC, bytes: stranger.exportUpdates(), encoding: ENCODINGS.update, createdAt: '2026-01-02T00:00:00.000Z' }, [], 1);
    stranger.dispose();
    machine.updates.announce({ documentId: DOC, sequence: 2 });
    await vi.waitFor(() => expect(failures).toHaveLength(1));
    expect(failures[0]).toMatchObject({ code: 'VERSION_CONFLICT' });
    expect(titlesOf(b.kernel)).toEqual(['Topic 0', 'Topic 1', 'Topic 2']);
    disposeAll(b.persist, b.kernel);
  });
});

function disposeAll(persist: PersistQueue, kernel: LoroKernel): void {
  persist.dispose();
  kernel.dispose();
}
