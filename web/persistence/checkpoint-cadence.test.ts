import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectionTo, newMachine, openWindow, retitle, titlesOf } from '../test-fixtures/repository-windows';
import { documentWithTopics } from '../test-fixtures/topic-documents';
import { CHECKPOINT_EVERY_APPENDS, CHECKPOINT_EVERY_MS } from './checkpoint-cadence';
import type { DocumentRepository } from './document-repository';
import type { LoroKernel } from './loro-kernel';
import { loadLoro } from './loro-runtime';
import { openDocument } from './open-document';
import { loadStoredDocument, type DocumentStore } from './store/index';

beforeAll(async () => {
  await loadLoro();
});

// The cadence reads the clock: it stands still unless a case moves it.
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-03-01T00:00:00.000Z'));
});
afterEach(() => {
  vi.useRealTimers();
});

const DOC = 'doc-cadence';

async function checkpointOf(store: DocumentStore): Promise<number | undefined> {
  return (await store.loadLatestCheckpoint(DOC))?.upToSequence;
}

async function committedOf(store: DocumentStore): Promise<number> {
  return (await store.getWatermarks(DOC)).localCommitted;
}

/** The titles a window opening the document now sees. */
async function storedTitles(store: DocumentStore): Promise<Array<string | undefined>> {
  const loaded = (await loadStoredDocument(store, DOC))!;
  try {
    return titlesOf(loaded.kernel);
  } finally {
    loaded.kernel.dispose();
  }
}

/** A window with the stored document open in a kernel (the stored copy has its checkpoint at 1). */
async function stored(machine = newMachine()): Promise<{ machine: typeof machine; window: DocumentRepository; kernel: LoroKernel }> {
  const window = openWindow(machine);
  await window.save(documentWithTopics(3, 5, DOC));
  const kernel = (await window.openLoro(DOC))!;
  return { machine, window, kernel };
}

describe('the checkpoint cadence of editing saves', () => {
  it('writes a checkpoint with every 64th append or the first one 2 s after the last, and a load in between replays the records after it', async () => {
    const { machine, window, kernel } = await stored();
    for (let i = 1; i < CHECKPOINT_EVERY_APPENDS; i++) {
      retitle(kernel, 'n0', `A${i}`);
      await window.saveKernel(kernel);
    }
    expect([await checkpointOf(machine.store), await committedOf(machine.store)]).toEqual([1, 64]);
    expect(await storedTitles(machine.store)).toEqual(['A63', 'Topic 1', 'Topic 2']);
    const other = (await openWindow(machine).openLoro(DOC))!;
    expect(titlesOf(other)).toEqual(['A63', 'Topic 1', 'Topic 2']);
    other.dispose();
    retitle(kernel, 'n1', 'B');
    await window.saveKernel(kernel);
    expect(await checkpointOf(machine.store)).toBe(65);
    // Time since the last checkpoint: one short of 2 s writes none, 2 s writes one.
    vi.setSystemTime(Date.now() + CHECKPOINT_EVERY_MS - 1);
    retitle(kernel, 'n2', 'C');
    await window.saveKernel(kernel);
    expect(await checkpointOf(machine.store)).toBe(65);
    vi.setSystemTime(Date.now() + 1);
    retitle(kernel, 'n2', 'D');
    await window.saveKernel(kernel);
    expect(await checkpointOf(machine.store)).toBe(67);
    const fromCheckpoint = (await machine.store.loadLatestCheckpoint(DOC))!;
    expect(fromCheckpoint.snapshot).toEqual(kernel.exportSnapshot());
    kernel.dispose();
  });

  it('has a flush write the checkpoint still owed, and nothing when none is owed', async () => {
    const machine = newMachine();
    (await stored(machine)).kernel.dispose();
    let checkpointWrites = 0;
    const store = connectionTo(machine.store, {
      writeCheckpoint: (checkpoint) => {
        checkpointWrites += 1;
        return machine.store.writeCheckpoint(checkpoint);
      },
    });
    const opened = await openDocument(DOC, { repository: openWindow(machine, { store }) });
    if (!opened.ok) throw new Error(opened.message);
    const { kernel, persist } = opened;
    await persist.flushPersist();
    expect(checkpointWrites).toBe(0);
    // The first save of a window writes its checkpoint; the next ones wait for the cadence.
    for (const title of ['a', 'ab', 'abc']) {
      retitle(kernel, 'n0', title);
      await persist.flushPersist();
    }
    expect([checkpointWrites, await checkpointOf(machine.store), await committedOf(machine.store)]).toEqual([3, 4, 4]);
    await persist.flushPersist();
    expect(checkpointWrites).toBe(3);
    const loaded = (await machine.store.loadLatestCheckpoint(DOC))!;
    expect(loaded.snapshot).toEqual(kernel.exportSnapshot());
    persist.dispose();
    kernel.dispose();
  });

  it('loses nothing when two windows save in turn while their checkpoints lag', async () => {
    const { machine, window: a, kernel: ka } = await stored();
    const b = openWindow(machine);
    const kb = (await b.openLoro(DOC))!;
    for (let round = 1; round <= 6; round++) {
      retitle(ka, 'n0', `A${round}`);
      await a.saveKernel(ka);
      retitle(kb, 'n1', `B${round}`);
      await b.saveKernel(kb);
      // Each window's save after the other's merges what it wrote, from the stored state.
      expect(titlesOf(kb)).toEqual([`A${round}`, `B${round}`, 'Topic 2']);
    }
    expect(titlesOf(ka)).toEqual(['A6', 'B5', 'Topic 2']);
    expect(await committedOf(machine.store)).toBe(13);
    // Each window wrote its first save's checkpoint only: a load replays everything after it.
    expect(await checkpointOf(machine.store)).toBe(3);
    expect(await storedTitles(machine.store)).toEqual(['A6', 'B6', 'Topic 2']);
    retitle(ka, 'n2', 'A7');
    await a.saveKernel(ka);
    expect(titlesOf(ka)).toEqual(['A6', 'B6', 'A7']);
    const c = (await openWindow(machine).openLoro(DOC))!;
    expect(titlesOf(c)).toEqual(['A6', 'B6', 'A7']);
    for (const kernel of [ka, kb, c]) kernel.dispose();
  });
});
