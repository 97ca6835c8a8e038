import { beforeAll, describe, expect, it } from 'vitest';
import { retitle } from '../../test-fixtures/repository-windows';
import { documentWithTopics } from '../../test-fixtures/topic-documents';
import { LoroKernel } from '../loro-kernel';
import { loadLoro } from '../loro-runtime';
import { loadStoredDocument } from './load-document';
import { createMemoryDocumentStore } from './memory-backend';
import { ENCODINGS } from './payload-encoding';
import type { UpdateToAppend } from './store-records';

beforeAll(async () => {
  await loadLoro();
});

const DOC = 'doc-tail';
const T0 = '2026-03-01T00:00:00.000Z';

/** The delta of one title change made on `writer`. */
function change(writer: LoroKernel, nodeId: string, title: string): Uint8Array {
  const before = writer.exportVersionVector();
  retitle(writer, nodeId, title);
  return writer.exportUpdates(before);
}

function record(bytes: Uint8Array, encoding: string = ENCODINGS.update, pendingUpdates?: Uint8Array[]): UpdateToAppend {
  return { documentId: DOC, bytes, createdAt: T0, encoding, ...(pendingUpdates ? { pendingUpdates } : {}) };
}

/** What a kernel holds: its document, its version and the updates still waiting. */
function stateOf(kernel: LoroKernel): unknown {
  return [kernel.toPortable(), kernel.exportVersionVector(), kernel.exportPendingUpdates()];
}

/**
 * A checkpointed document with a tail of deltas, one record received before its predecessor (kept
 * waiting among the record's pending updates), a migration record and more deltas; and the blobs
 * of the tail in replay order.
 */
async function storedWithTail() {
  const store = createMemoryDocumentStore();
  const writer = LoroKernel.fromPortable(documentWithTopics(20, 5, DOC));
  const base = writer.exportSnapshot();
  await store.appendUpdate(record(base, ENCODINGS.snapshot));
  await store.writeCheckpoint({ documentId: DOC, upToSequence: 1, snapshot: base, pendingUpdates: [], createdAt: T0, encoding: ENCODINGS.snapshot });
  const tail: UpdateToAppend[] = [];
  for (let i = 0; i < 12; i++) tail.push(record(change(writer, `n${i}`, `first ${i}`)));
  const early = change(writer, 'n1', 'early');
  const late = change(writer, 'n2', 'late');
  tail.push(record(early, ENCODINGS.update, [change(writer, 'n3', 'waiting on late')]));
  tail.push(record(late));
  tail.push(record(writer.exportSnapshot(), ENCODINGS.migrated));
  for (let i = 0; i < 5; i++) tail.push(record(change(writer, `n${i + 10}`, `second ${i}`)));
  for (const item of tail) await store.appendUpdate(item);
  const blobs = tail.flatMap((item) => [item.bytes, ...(item.pendingUpdates ?? [])]);
  return { store, writer, base, blobs };
}

describe('loading a stored tail in one batch', () => {
  it('gives the state that importing the records one by one gives', async () => {
    const { store, writer, base, blobs } = await storedWithTail();
    const oneByOne = LoroKernel.fromSnapshot(base);
    for (const blob of blobs) expect(oneByOne.importUpdates(blob, { lineage: oneByOne.getLineage() })).toMatchObject({ ok: true });
    const loaded = (await loadStoredDocument(store, DOC))!;
    expect(stateOf(loaded.kernel)).toEqual(stateOf(oneByOne));
    expect(loaded.kernel.toPortableReadonly()).toEqual(writer.toPortableReadonly());
    expect([loaded.legacy, loaded.allowLegacyRebase]).toEqual([false, true]);
    // The loaded kernel goes on as any other: an edit exports as a delta the writer takes in.
    const edit = change(loaded.kernel, 'n19', 'after loading');
    expect(writer.importUpdates(edit, { lineage: writer.getLineage() })).toMatchObject({ ok: true, applied: true });
    expect(writer.toPortableReadonly()).toEqual(loaded.kernel.toPortableReadonly());
    for (const kernel of [loaded.kernel, oneByOne, writer]) kernel.dispose();
  });

  it.each([
    ['bytes that are no update', () => new Uint8Array([1, 2, 3])],
    [
      'a snapshot of another document',
      () => {
        const other = LoroKernel.fromPortable(documentWithTopics(2, 5, DOC));
        const snapshot = other.exportSnapshot();
        other.dispose();
        return snapshot;
      },
    ],
  ])('refuses a tail with %s as the record alone is refused, leaving the batch unimported', async (_name, bad) => {
    const { store, base, blobs } = await storedWithTail();
    const blob = bad();
    await store.appendUpdate(record(blob));
    const alone = LoroKernel.fromSnapshot(base);
    for (const good of blobs) alone.importUpdates(good, { lineage: alone.getLineage() });
    const refusal = alone.importUpdates(blob, { lineage: alone.getLineage() });
    expect(refusal.ok).toBe(false);
    await expect(loadStoredDocument(store, DOC)).rejects.toMatchObject({ code: (refusal as { code: string }).code, message: (refusal as { message: string }).message });
    const batched = LoroKernel.fromSnapshot(base);
    const before = stateOf(batched);
    expect(batched.importBatch([...blobs, blob], { lineage: batched.getLineage() })).toEqual(refusal);
    expect(stateOf(batched)).toEqual(before);
    for (const kernel of [alone, batched]) kernel.dispose();
  });
});
