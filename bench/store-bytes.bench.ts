// What a long sitting leaves in the store: 5,000 title keystrokes on a 1,000-topic map, each saved
// by the persist queue before the next (ten characters into each of 500 topics), then a flush as a
// close makes, against the size of the map's snapshot before and after.
import { beforeAll, it } from 'vitest';
import type { DocumentStore } from '../web/persistence';
import { LoroKernel, loadLoro, openDocument } from '../web/persistence';
import { newMachine, openWindow, retitle } from '../web/test-fixtures/repository-windows';
import { documentWithTopics } from '../web/test-fixtures/topic-documents';
import { saved } from './persist-settled';

const TOPICS = 1000;
const KEYSTROKES = 5000;
const PER_TOPIC = 10;

beforeAll(async () => {
  await loadLoro();
});

/** The bytes the store keeps for a document: its log records and its checkpoint. */
async function storedBytes(store: DocumentStore, documentId: string): Promise<{ log: number; records: number; checkpoint: number }> {
  const sum = (blobs: readonly Uint8Array[] | undefined) => (blobs ?? []).reduce((total, blob) => total + blob.length, 0);
  const records = await store.listUpdatesAfter(documentId, 0);
  const checkpoint = await store.loadLatestCheckpoint(documentId);
  return {
    log: records.reduce((total, record) => total + record.bytes.length + sum(record.pendingUpdates), 0),
    records: records.length,
    checkpoint: checkpoint ? checkpoint.snapshot.length + sum(checkpoint.pendingUpdates) : 0,
  };
}

it('stored bytes after 5,000 keystrokes on a 1,000-topic map', async () => {
  const machine = newMachine();
  const repository = openWindow(machine);
  const documentId = 'doc-bytes';
  const seed = LoroKernel.fromPortable(documentWithTopics(TOPICS, 5, documentId));
  const before = seed.exportSnapshot().length;
  await repository.saveKernel(seed);
  seed.dispose();
  const opened = await openDocument(documentId, { repository });
  if (!opened.ok) throw new Error(opened.message);
  const { kernel, persist } = opened;
  const initial = await storedBytes(machine.store, documentId);
  let title = '';
  for (let i = 0; i < KEYSTROKES; i++) {
    if (i % PER_TOPIC === 0) title = `Topic ${i / PER_TOPIC} `;
    title += String.fromCharCode(97 + (i % 26));
    const committed = saved(persist);
    retitle(kernel, `n${Math.floor(i / PER_TOPIC)}`, title);
    await committed;
    if (persist.hasLocalWriteFailed()) throw new Error('a save failed');
  }
  await persist.flushPersist();
  const after = kernel.exportSnapshot().length;
  const stored = await storedBytes(machine.store, documentId);
  persist.dispose();
  kernel.dispose();
  const kib = (bytes: number) => `${(bytes / 1024).toFixed(1)} KiB`;
  const total = stored.log + stored.checkpoint;
  console.log(
    `${KEYSTROKES} keystrokes on ${TOPICS} topics: stored ${kib(total)} (log of ${stored.records} records ${kib(stored.log)}, ` +
      `${((stored.log - initial.log) / (stored.records - initial.records)).toFixed(0)} bytes a keystroke's record; checkpoint ${kib(stored.checkpoint)}); ` +
      `snapshot ${kib(before)} before, ${kib(after)} after: stored/snapshot ${(total / after).toFixed(2)}; before typing the store held ${kib(initial.log + initial.checkpoint)}`,
  );
});
