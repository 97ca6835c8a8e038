import { beforeAll, describe, expect, it } from 'vitest';
import type { Command } from '../model/index';
import { connectionTo, newMachine, openWindow, retitle, titlesOf } from '../test-fixtures/repository-windows';
import { documentWithTopics } from '../test-fixtures/topic-documents';
import type { KernelSaveOptions } from './kernel-save';
import type { LoroKernel } from './loro-kernel';
import { loadLoro } from './loro-runtime';
import { NEW_DOCUMENT_ID, openDocument } from './open-document';
import { PersistQueue, type KernelSaver } from './persist-queue';
import { loadStoredDocument } from './store/index';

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
    expect(saves.map((options) => [options.affectedNodeIds, options.enqueueForSync])).toEqual([
      [['n0'], true],
      [['n2', 'n1'], true],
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
});

function disposeAll(persist: PersistQueue, kernel: LoroKernel): void {
  persist.dispose();
  kernel.dispose();
}
