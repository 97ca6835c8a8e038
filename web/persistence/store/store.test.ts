import { beforeAll, describe, expect, it } from 'vitest';
import { storeCases } from '../../test-fixtures/store-cases';
import { loadLoro } from '../loro-runtime';
import { createDocumentStore } from './create-document-store';
import { createMemoryDocumentStore } from './memory-backend';
import { ENCODINGS, isLegacyPayload } from './payload-encoding';
import { RecentMessageIds } from './recent-message-ids';

beforeAll(async () => {
  await loadLoro();
});

const record = (bytes: number[]) => ({ documentId: 'doc', bytes: new Uint8Array(bytes), createdAt: '2026-03-01T00:00:00.000Z', encoding: ENCODINGS.update });

describe('memory backend: the shared store cases', () => {
  it.each(storeCases.map((item) => [item.name, item] as const))('%s', async (_name, item) => {
    await item.run(() => createMemoryDocumentStore());
  });
});

describe('memory backend: refusing writes', () => {
  it('fails every write while switched on, keeps reads working, and writes nothing', async () => {
    const store = createMemoryDocumentStore();
    await store.appendUpdate(record([1]), [], 0);
    store.refuseWrites(true);
    const refusal = { code: 'STORAGE_WRITE_FAILED', message: '内存存储拒绝写入（注入故障）' };
    await expect(store.appendUpdate(record([2]))).rejects.toMatchObject(refusal);
    await expect(store.advanceDurableWatermark('doc', 1)).rejects.toMatchObject(refusal);
    await expect(store.deleteDocument('doc')).rejects.toMatchObject(refusal);
    await expect(store.getWatermarks('doc')).resolves.toEqual({ localCommitted: 1, durable: null });
    store.refuseWrites(false);
    await expect(store.appendUpdate(record([2]))).resolves.toMatchObject({ sequence: 2 });
    expect(await store.isDocumentDeleted('doc')).toBe(false);
  });

  it('can start refusing', async () => {
    const store = createMemoryDocumentStore({ refuseWrites: true });
    await expect(store.writeCheckpoint({ documentId: 'doc', upToSequence: 0, snapshot: new Uint8Array(), pendingUpdates: [], createdAt: '', encoding: ENCODINGS.snapshot })).rejects.toMatchObject({
      code: 'STORAGE_WRITE_FAILED',
    });
  });
});

describe('choosing the backend', () => {
  it('uses memory where asked or where no browser database exists, and takes a ready store as it is', async () => {
    for (const backend of ['memory', 'auto'] as const) {
      const store = createDocumentStore({ backend });
      await expect(store.appendUpdate(record([1]))).resolves.toMatchObject({ sequence: 1 });
    }
    const ready = createMemoryDocumentStore();
    expect(createDocumentStore({ backend: ready })).toBe(ready);
  });

  it('the browser database backend reports a missing database on first use', async () => {
    const store = createDocumentStore({ backend: 'indexeddb' });
    await expect(store.listDocumentIds()).rejects.toMatchObject({ code: 'STORAGE_WRITE_FAILED', message: '当前环境无 IndexedDB' });
  });
});

describe('payload kinds', () => {
  it.each([
    [undefined, '{}', true],
    [undefined, 'loro', true],
    [ENCODINGS.portableJson, '{}', true],
    ['portable-json-v0', 'x', true],
    [ENCODINGS.update, 'loro', false],
    [ENCODINGS.snapshot, ' \t\r\n{', true],
    [ENCODINGS.snapshot, ' \f{', false],
    [ENCODINGS.reset, '', false],
  ])('encoding %s with bytes %j is legacy: %s', (encoding, text, legacy) => {
    expect(isLegacyPayload(encoding, new TextEncoder().encode(text))).toBe(legacy);
  });
});

describe('repeated announcements', () => {
  it('remembers the last ids up to its capacity, forgetting the oldest first', () => {
    const recent = new RecentMessageIds(3);
    expect(['a', 'b', 'a', 'c'].map((id) => recent.seen(id))).toEqual([false, false, true, false]);
    expect(recent.seen('d')).toBe(false);
    expect(['b', 'c', 'd', 'a'].map((id) => recent.seen(id))).toEqual([true, true, true, false]);
  });
});
