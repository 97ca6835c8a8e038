// The cases every document-store backend must pass, written once and run under Vitest against the
// memory backend and in a browser page against the real browser database. Each case gets a
// factory of empty stores; cases that load documents need `loadLoro()` to have finished.

import type { AIApplicationReceipt, DocumentStore, LoadedDocument, UpdateToAppend } from '../persistence/index';
import { ENCODINGS, LoroKernel, loadStoredDocument } from '../persistence/index';
import { check, checkEqual, checkRejects } from './plain-checks';
import { documentWithTopics } from './topic-documents';

/** One case: runs against stores made by `open`, throws when the store misbehaves. */
export interface StoreCase {
  name: string;
  run(open: () => DocumentStore): Promise<void>;
}

const T0 = '2026-03-01T00:00:00.000Z';
const T1 = '2026-03-02T00:00:00.000Z';
const DELETED_HERE = '文档已在本机删除，请先明确重新导入或下载';
const INVALID_COMMIT = 'AI 采纳凭证或目标不合法';
const encoder = new TextEncoder();

const bytesOf = (...values: number[]) => new Uint8Array(values);

function update(documentId: string, bytes: Uint8Array, extra: Partial<UpdateToAppend> = {}): UpdateToAppend {
  return { documentId, bytes, createdAt: T0, encoding: ENCODINGS.update, ...extra };
}

function jsonUpdate(documentId: string, text: string, encoding: string | undefined = ENCODINGS.portableJson): UpdateToAppend {
  const record: UpdateToAppend = { documentId, bytes: encoder.encode(text), createdAt: T0 };
  if (encoding !== undefined) record.encoding = encoding;
  return record;
}

function receipt(overrides: Partial<AIApplicationReceipt> = {}): AIApplicationReceipt {
  return {
    id: 'application-1',
    draftId: 'draft-1',
    draftHash: 'draft-hash',
    planHash: 'plan-hash',
    targetDocumentId: 'doc-ai',
    deviceId: 'device-1',
    applicationRound: 0,
    groupIds: ['g1', 'g2'],
    idMap: { a: 'node-a' },
    revertedApplicationId: null,
    createdAt: T0,
    ...overrides,
  };
}

function kernelFor(documentId: string): LoroKernel {
  return LoroKernel.fromPortable(documentWithTopics(3, 5, documentId));
}

/** Retitles a topic and answers the update that did it. */
function retitle(kernel: LoroKernel, nodeId: string, title: string): Uint8Array {
  const before = kernel.exportVersionVector();
  const outcome = kernel.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId, title });
  check(outcome.ok, `retitling ${nodeId} failed`);
  return kernel.exportUpdates(before);
}

function titlesOf(kernel: LoroKernel): Array<string | undefined> {
  return ['n0', 'n1', 'n2'].map((id) => kernel.getNode('sheet-1', id)?.title);
}

async function sequencesOf(store: DocumentStore, documentId: string): Promise<number[]> {
  return (await store.listUpdatesAfter(documentId, 0)).map((record) => record.sequence);
}

/** What a loaded document shows: its topic titles and its legacy and rebase flags. */
function stateOf(loaded: LoadedDocument): unknown[] {
  return [titlesOf(loaded.kernel), loaded.legacy, loaded.allowLegacyRebase];
}

/** Loads the document, compares what `view` reads from it with `expected`, and disposes the kernel. */
async function checkLoaded(store: DocumentStore, documentId: string, expected: unknown, label: string, view = stateOf): Promise<void> {
  const loaded = await loadStoredDocument(store, documentId);
  if (!loaded) throw new Error(`${label}: ${documentId} did not load`);
  try {
    checkEqual(view(loaded), expected, label);
  } finally {
    loaded.kernel.dispose();
  }
}

/** The shared cases. */
export const storeCases: StoreCase[] = [
  {
    name: 'append numbers each log from 1; reads list after a sequence, ascending; ids are sorted',
    async run(open) {
      const store = open();
      checkEqual(await store.getWatermarks('doc-a'), { localCommitted: 0, durable: null }, 'empty watermarks');
      checkEqual(await store.listDocumentIds(), [], 'empty store');
      const input = update('doc-b', bytesOf(1, 2), { pendingUpdates: [bytesOf(9)] });
      const first = await store.appendUpdate(input);
      checkEqual(first, { ...input, sequence: 1, batchId: null }, 'appended record');
      for (const value of [3, 4, 5]) await store.appendUpdate(update('doc-a', bytesOf(value)));
      await store.writeCheckpoint({ documentId: 'doc-c', upToSequence: 0, snapshot: bytesOf(7), pendingUpdates: [], createdAt: T0, encoding: ENCODINGS.snapshot });
      checkEqual(await store.listDocumentIds(), ['doc-a', 'doc-b', 'doc-c'], 'ids with updates or a checkpoint');
      const after = await store.listUpdatesAfter('doc-a', 1);
      checkEqual(
        after.map((record) => [record.sequence, record.bytes[0]]),
        [
          [2, 4],
          [3, 5],
        ],
        'updates after 1',
      );
      checkEqual(await store.getWatermarks('doc-a'), { localCommitted: 3, durable: null }, 'watermarks');
      // Neither the caller's arrays nor the ones handed out are the stored ones.
      input.bytes[0] = 99;
      input.pendingUpdates![0]![0] = 99;
      first.bytes[1] = 99;
      const [read] = await store.listUpdatesAfter('doc-b', 0);
      read!.bytes[0] = 98;
      const [again] = await store.listUpdatesAfter('doc-b', 0);
      checkEqual([again!.bytes, again!.pendingUpdates], [bytesOf(1, 2), [bytesOf(9)]], 'stored bytes after outside changes');
    },
  },
  {
    name: 'an expected sequence one lower than the stored largest fails with VERSION_CONFLICT and writes nothing',
    async run(open) {
      const store = open();
      await store.appendUpdate(update('doc', bytesOf(1)), [], 0);
      await store.appendUpdate(update('doc', bytesOf(2)), [], 1);
      await checkRejects(
        store.appendUpdate(update('doc', bytesOf(3), { batchId: 'batch-x' }), ['sha256:aa'], 1),
        'VERSION_CONFLICT',
        '另一窗口已提交，请合并最新 Loro 更新后重试',
        'stale expected sequence',
      );
      checkEqual(await sequencesOf(store, 'doc'), [1, 2], 'log after the conflict');
      checkEqual(await store.listOutbox('doc'), [], 'outbox after the conflict');
      checkEqual((await store.appendUpdate(update('doc', bytesOf(3)), [], 2)).sequence, 3, 'matching expected sequence');
    },
  },
  {
    name: 'JSON is refused once a document has CRDT history in its log or checkpoint, and accepted before',
    async run(open) {
      const store = open();
      await store.appendUpdate(jsonUpdate('legacy', '{"v":1}'));
      await store.appendUpdate(jsonUpdate('legacy', ' {"v":2}', undefined));
      checkEqual(await sequencesOf(store, 'legacy'), [1, 2], 'JSON on a JSON history');
      await store.appendUpdate(update('legacy', bytesOf(1), { encoding: ENCODINGS.migrated }));
      for (const record of [jsonUpdate('legacy', '{"v":3}'), jsonUpdate('legacy', '{"v":3}', undefined)]) {
        await checkRejects(
          store.appendUpdate(record),
          'FORMAT_VERSION_UNSUPPORTED',
          '文档已经迁移到 Loro，请升级客户端后再写入。原始数据保持不变。',
          `JSON (${record.encoding ?? 'no encoding'}) after a migration`,
        );
      }
      // A native checkpoint is CRDT history too, even when every update is JSON.
      await store.appendUpdate(jsonUpdate('checkpointed', '{"v":1}'));
      await store.writeCheckpoint({ documentId: 'checkpointed', upToSequence: 1, snapshot: bytesOf(1), pendingUpdates: [], createdAt: T0, encoding: ENCODINGS.snapshot });
      await checkRejects(store.appendUpdate(jsonUpdate('checkpointed', '{"v":2}')), 'FORMAT_VERSION_UNSUPPORTED', undefined, 'JSON after a native checkpoint');
      checkEqual(await sequencesOf(store, 'legacy'), [1, 2, 3], 'legacy log after refusals');
      checkEqual(await sequencesOf(store, 'checkpointed'), [1], 'checkpointed log after the refusal');
    },
  },
  {
    name: 'an append that fails after storing its update (batch already queued) leaves neither record nor outbox entry',
    async run(open) {
      const store = open();
      await store.appendUpdate(update('doc', bytesOf(1), { batchId: 'batch-1' }), ['sha256:aa']);
      await checkRejects(
        store.appendUpdate(update('doc', bytesOf(2), { batchId: 'batch-1' })),
        'STORAGE_WRITE_FAILED',
        '批次 batch-1 已在待发送队列',
        'second use of a batch id',
      );
      checkEqual(await sequencesOf(store, 'doc'), [1], 'log');
      checkEqual(await store.getWatermarks('doc'), { localCommitted: 1, durable: null }, 'watermarks');
      checkEqual(
        await store.listOutbox('doc'),
        [{ batchId: 'batch-1', documentId: 'doc', updateBytes: bytesOf(1), assetIds: ['sha256:aa'], createdAt: T0, attempts: 0 }],
        'outbox',
      );
    },
  },
  {
    name: 'a record the backend cannot store fails as a storage write failure and leaves nothing',
    async run(open) {
      const store = open();
      const unstorable = update('doc', bytesOf(1), { createdAt: (() => T0) as unknown as string, batchId: 'batch-1' });
      await checkRejects(store.appendUpdate(unstorable), 'STORAGE_WRITE_FAILED', undefined, 'unstorable record');
      checkEqual(await store.listDocumentIds(), [], 'ids');
      checkEqual(await store.listOutbox('doc'), [], 'outbox');
    },
  },
  {
    name: 'a checkpoint with a smaller upToSequence than the stored one is ignored; an equal or larger one replaces it',
    async run(open) {
      const store = open();
      checkEqual(await store.loadLatestCheckpoint('doc'), null, 'no checkpoint');
      const checkpoint = { documentId: 'doc', upToSequence: 5, snapshot: bytesOf(5), pendingUpdates: [bytesOf(6)], createdAt: T0, encoding: ENCODINGS.snapshot };
      await store.writeCheckpoint(checkpoint);
      checkpoint.snapshot[0] = 0;
      await store.writeCheckpoint({ ...checkpoint, upToSequence: 3, snapshot: bytesOf(3) });
      checkEqual(await store.loadLatestCheckpoint('doc'), { ...checkpoint, snapshot: bytesOf(5) }, 'after the older checkpoint');
      await store.writeCheckpoint({ ...checkpoint, snapshot: bytesOf(55), encoding: ENCODINGS.migrated });
      checkEqual(await store.loadLatestCheckpoint('doc'), { ...checkpoint, snapshot: bytesOf(55), encoding: ENCODINGS.migrated }, 'after an equal one');
      await store.writeCheckpoint({ ...checkpoint, upToSequence: 8, snapshot: bytesOf(8) });
      checkEqual((await store.loadLatestCheckpoint('doc'))?.upToSequence, 8, 'after a newer one');
    },
  },
  {
    name: 'the durable watermark only grows and never goes below 0',
    async run(open) {
      const store = open();
      await store.appendUpdate(update('doc', bytesOf(1)));
      for (const [sequence, durable] of [
        [4, 4],
        [2, 4],
        [-1, 4],
        [6, 6],
      ] as const) {
        await store.advanceDurableWatermark('doc', sequence);
        checkEqual(await store.getWatermarks('doc'), { localCommitted: 1, durable }, `after advancing to ${sequence}`);
      }
      await store.advanceDurableWatermark('fresh', -3);
      checkEqual((await store.getWatermarks('fresh')).durable, 0, 'a negative first watermark');
    },
  },
  {
    name: 'queued batches list oldest first, count attempts and leave on acknowledgement',
    async run(open) {
      const store = open();
      await store.appendUpdate(update('doc', bytesOf(2), { batchId: 'batch-b', createdAt: T1 }), ['sha256:bb']);
      await store.appendUpdate(update('doc', bytesOf(1), { batchId: 'batch-z' }));
      await store.appendUpdate(update('other', bytesOf(3), { batchId: 'batch-o' }));
      await store.markOutboxAttempt('batch-b');
      await store.markOutboxAttempt('batch-b');
      await store.markOutboxAttempt('batch-gone');
      const listed = await store.listOutbox('doc');
      checkEqual(
        listed.map((entry) => [entry.batchId, entry.attempts, entry.createdAt, entry.assetIds]),
        [
          ['batch-z', 0, T0, []],
          ['batch-b', 2, T1, ['sha256:bb']],
        ],
        'outbox of doc',
      );
      await store.acknowledgeOutbox(['batch-z', 'batch-o', 'batch-never']);
      checkEqual((await store.listOutbox('doc')).map((entry) => entry.batchId), ['batch-b'], 'after acknowledgement');
      checkEqual(await store.listOutbox('other'), [], 'other document after acknowledgement');
    },
  },
  {
    name: 'promotion queues a stored local update once; missing, batched or queued ones are refused',
    async run(open) {
      const store = open();
      await store.appendUpdate(update('doc', bytesOf(1), { createdAt: T1 }));
      await store.appendUpdate(update('doc', bytesOf(2), { batchId: 'batch-2' }));
      await store.promoteUpdateToOutbox({ documentId: 'doc', sequence: 1, batchId: 'batch-1', assetIds: ['sha256:aa'] });
      const [first] = await store.listUpdatesAfter('doc', 0);
      checkEqual(first?.batchId, 'batch-1', 'promoted update');
      checkEqual(
        (await store.listOutbox('doc')).find((entry) => entry.batchId === 'batch-1'),
        { batchId: 'batch-1', documentId: 'doc', updateBytes: bytesOf(1), assetIds: ['sha256:aa'], createdAt: T1, attempts: 0 },
        'promoted entry',
      );
      await store.appendUpdate(update('doc', bytesOf(3)));
      const refusals: Array<[number, string, string]> = [
        [9, 'batch-9', '找不到序号 9 的本地增量，无法纳入云队列'],
        [1, 'batch-new', '序号 1 已有批次 batch-1，拒绝重复 promote'],
        [3, 'batch-2', '批次 batch-2 已在待发送队列'],
      ];
      for (const [sequence, batchId, message] of refusals) {
        await checkRejects(store.promoteUpdateToOutbox({ documentId: 'doc', sequence, batchId }), 'STORAGE_WRITE_FAILED', message, `promoting ${sequence}`);
      }
      checkEqual((await store.listUpdatesAfter('doc', 2)).map((record) => record.batchId), [null], 'update 3 after the refusal');
      checkEqual((await store.listOutbox('doc')).length, 2, 'outbox after refusals');
    },
  },
  {
    name: 'a deleted document is hidden, refuses writes, is purged, and after restore holds only what is written next',
    async run(open) {
      const store = open();
      await store.appendUpdate(update('doc', bytesOf(1), { batchId: 'batch-1' }));
      await store.appendUpdate(update('doc', bytesOf(2)));
      await store.writeCheckpoint({ documentId: 'doc', upToSequence: 2, snapshot: bytesOf(2), pendingUpdates: [], createdAt: T0, encoding: ENCODINGS.snapshot });
      await store.advanceDurableWatermark('doc', 1);
      await store.commitAIApplication({ update: update('doc', bytesOf(3)), receipt: receipt({ targetDocumentId: 'doc' }) });
      await store.appendUpdate(update('kept', bytesOf(9), { batchId: 'batch-k' }));
      await store.deleteDocument('doc');
      check(await store.isDocumentDeleted('doc'), 'tombstone');
      check(!(await store.isDocumentDeleted('kept')), 'no tombstone on the other document');
      checkEqual(
        [...(await store.readDocumentStates(['kept', 'doc', 'never']))],
        [
          ['kept', { deleted: false, localCommitted: 1 }],
          ['doc', { deleted: true, localCommitted: 0 }],
          ['never', { deleted: false, localCommitted: 0 }],
        ],
        'states read together',
      );
      checkEqual(await store.listDocumentIds(), ['kept'], 'ids after deletion');
      const writes: Array<[string, () => Promise<unknown>]> = [
        ['append', () => store.appendUpdate(update('doc', bytesOf(4)))],
        ['checkpoint', () => store.writeCheckpoint({ documentId: 'doc', upToSequence: 9, snapshot: bytesOf(9), pendingUpdates: [], createdAt: T0, encoding: ENCODINGS.snapshot })],
        ['watermark', () => store.advanceDurableWatermark('doc', 5)],
        ['promotion', () => store.promoteUpdateToOutbox({ documentId: 'doc', sequence: 2, batchId: 'batch-2' })],
        ['AI adoption', () => store.commitAIApplication({ update: update('doc', bytesOf(5)), receipt: receipt({ id: 'application-2', targetDocumentId: 'doc' }) })],
      ];
      for (const [label, write] of writes) await checkRejects(write(), 'STORAGE_WRITE_FAILED', DELETED_HERE, `${label} on a deleted document`);
      checkEqual(
        [
          await store.listUpdatesAfter('doc', 0),
          await store.loadLatestCheckpoint('doc'),
          await store.getWatermarks('doc'),
          await store.listOutbox('doc'),
          await store.getAIApplication('application-1'),
          await store.listAIApplications('doc'),
        ],
        [[], null, { localCommitted: 0, durable: null }, [], null, []],
        'purged state',
      );
      checkEqual((await store.listOutbox('kept')).length, 1, 'other document keeps its outbox');
      await store.restoreDocument('doc');
      check(!(await store.isDocumentDeleted('doc')), 'tombstone removed');
      checkEqual(await store.listDocumentIds(), ['kept'], 'restored but empty');
      await store.appendUpdate(update('doc', bytesOf(7)));
      checkEqual(await store.listDocumentIds(), ['doc', 'kept'], 'ids after a new write');
      checkEqual((await store.listUpdatesAfter('doc', 0)).map((record) => [record.sequence, record.bytes[0]]), [[1, 7]], 'log after restore');
      // The purged adoption's group keys are free again.
      const again = await store.commitAIApplication({ update: update('doc', bytesOf(8)), receipt: receipt({ targetDocumentId: 'doc' }) });
      check(!again.replayed, 'adoption after restore is new');
    },
  },
  {
    name: 'an AI adoption is stored atomically; a replay answers the stored result; a different plan on a shared group conflicts',
    async run(open) {
      const store = open();
      await store.appendUpdate(update('doc-ai', bytesOf(1)));
      const first = await store.commitAIApplication({
        update: update('doc-ai', bytesOf(2), { batchId: 'batch-ai' }),
        receipt: receipt(),
        beforeSnapshot: encoder.encode('{"before":true}'),
        expectedLocalSequence: 1,
        assetIds: ['sha256:cc'],
      });
      checkEqual([first.replayed, first.record.sequence, first.record.batchId], [false, 2, 'batch-ai'], 'first adoption');
      checkEqual((await store.listOutbox('doc-ai')).map((entry) => [entry.batchId, entry.assetIds]), [['batch-ai', ['sha256:cc']]], 'queued with the adoption');
      const stored = await store.getAIApplication('application-1');
      checkEqual(stored, { record: first.record, receipt: receipt(), beforeSnapshot: encoder.encode('{"before":true}') }, 'stored adoption');
      // The same plan under another receipt id, time and group order is the same adoption.
      const replays = [receipt(), receipt({ id: 'application-again', createdAt: T1, groupIds: ['g2', 'g1'] })];
      for (const again of replays) {
        const replay = await store.commitAIApplication({ update: update('doc-ai', bytesOf(3)), receipt: again, expectedLocalSequence: 0 });
        checkEqual([replay.replayed, replay.record, replay.receipt], [true, first.record, receipt()], `replay of ${again.id}`);
      }
      const conflicts = [receipt({ id: 'application-2', planHash: 'other-plan', groupIds: ['g9', 'g2'] }), receipt({ groupIds: ['g1'] })];
      for (const other of conflicts) {
        await checkRejects(
          store.commitAIApplication({ update: update('doc-ai', bytesOf(3)), receipt: other }),
          'VERSION_CONFLICT',
          'AI 建议已采纳或应用标识对应不同计划，请恢复已保存结果',
          `conflicting receipt ${other.id}`,
        );
      }
      await checkRejects(
        store.commitAIApplication({ update: update('doc-ai', bytesOf(3)), receipt: receipt({ id: 'application-3', applicationRound: 1 }), expectedLocalSequence: 1 }),
        'VERSION_CONFLICT',
        '文档在 AI 预览后已由其他窗口保存，请重新核对后采纳',
        'stale preview',
      );
      checkEqual(await sequencesOf(store, 'doc-ai'), [1, 2], 'log after replays and refusals');
      const next = await store.commitAIApplication({
        update: update('doc-ai', bytesOf(3)),
        receipt: receipt({ id: 'application-3', applicationRound: 1, createdAt: T1 }),
        expectedLocalSequence: 2,
      });
      checkEqual([next.replayed, next.record.sequence, next.beforeSnapshot], [false, 3, undefined], 'next round');
      checkEqual((await store.listAIApplications('doc-ai')).map((item) => item.id), ['application-1', 'application-3'], 'receipts of the document');
      checkEqual(await store.listAIApplications('doc'), [], 'receipts of another document');
    },
  },
  {
    name: 'an AI adoption with a receipt or target that breaks a rule is refused with COMMAND_REJECTED',
    async run(open) {
      const store = open();
      const idMap: Record<string, string> = {};
      for (let i = 0; i < 261; i++) idMap[`k${i}`] = `v${i}`;
      const broken: Array<[string, Partial<AIApplicationReceipt> | Record<string, unknown>]> = [
        ['empty id', { id: '' }],
        ['numeric device', { deviceId: 7 }],
        ['negative round', { applicationRound: -1 }],
        ['fractional round', { applicationRound: 1.5 }],
        ['no groups', { groupIds: [] }],
        ['repeated group', { groupIds: ['g', 'g'] }],
        ['601 groups', { groupIds: Array.from({ length: 601 }, (_, i) => `g${i}`) }],
        ['empty group', { groupIds: [''] }],
        ['261 mapped ids', { idMap }],
        ['prototype key', { idMap: JSON.parse('{"__proto__":"x"}') as Record<string, string> }],
        ['constructor key', { idMap: { constructor: 'x' } }],
        ['empty mapped id', { idMap: { a: '' } }],
        ['list as map', { idMap: ['a'] }],
        ['numeric revert', { revertedApplicationId: 3 }],
        ['other target', { targetDocumentId: 'elsewhere' }],
      ];
      const commits = broken.map(([label, change]) => [label, { update: update('doc-ai', bytesOf(1)), receipt: { ...receipt(), ...change } as AIApplicationReceipt }] as const);
      const wrongShape = [
        ['snapshot not bytes', { update: update('doc-ai', bytesOf(1)), receipt: receipt(), beforeSnapshot: [1, 2] as unknown as Uint8Array }],
        ['fractional expected sequence', { update: update('doc-ai', bytesOf(1)), receipt: receipt(), expectedLocalSequence: 0.5 }],
      ] as const;
      for (const [label, commit] of [...commits, ...wrongShape]) {
        await checkRejects(store.commitAIApplication(commit), 'COMMAND_REJECTED', INVALID_COMMIT, label);
      }
      checkEqual(await store.listDocumentIds(), [], 'nothing written');
      const limits = receipt({ groupIds: Array.from({ length: 600 }, (_, i) => `g${i}`), idMap: Object.fromEntries(Object.entries(idMap).slice(0, 260)), revertedApplicationId: 'application-0' });
      check(!(await store.commitAIApplication({ update: update('doc-ai', bytesOf(1)), receipt: limits })).replayed, 'receipt at the limits');
    },
  },
  {
    name: 'loading replays a native log with its pending updates; nothing stored loads as null',
    async run(open) {
      const store = open();
      checkEqual(await loadStoredDocument(store, 'doc-l'), null, 'nothing stored');
      const writer = kernelFor('doc-l');
      await store.appendUpdate(update('doc-l', writer.exportSnapshot(), { encoding: ENCODINGS.snapshot }));
      const one = retitle(writer, 'n0', 'one');
      const two = retitle(writer, 'n1', 'two');
      const three = retitle(writer, 'n2', 'three');
      // `three` arrives before `two`, its predecessor: it waits in the record's pending updates.
      await store.appendUpdate(update('doc-l', one, { pendingUpdates: [three] }));
      await checkLoaded(store, 'doc-l', [['one', 'Topic 1', 'Topic 2'], false, false], 'before the predecessor arrives');
      await store.appendUpdate(update('doc-l', two));
      await checkLoaded(store, 'doc-l', [['one', 'two', 'three'], false, false], 'after the predecessor');
      writer.dispose();
    },
  },
  {
    name: 'loading starts from the checkpoint, replays only what follows it, and tracks legacy, migration and reset',
    async run(open) {
      const store = open();
      const source = documentWithTopics(3, 5, 'doc-m');
      await store.appendUpdate(update('doc-m', encoder.encode(JSON.stringify(source)), { encoding: ENCODINGS.portableJson }));
      await checkLoaded(store, 'doc-m', [['Topic 0', 'Topic 1', 'Topic 2'], true, true], 'legacy document');
      const writer = LoroKernel.fromPortable(source);
      retitle(writer, 'n0', 'migrated');
      await store.appendUpdate(update('doc-m', writer.exportSnapshot(), { encoding: ENCODINGS.migrated }));
      await checkLoaded(store, 'doc-m', [['migrated', 'Topic 1', 'Topic 2'], false, true], 'migrated document');
      await store.writeCheckpoint({ documentId: 'doc-m', upToSequence: 2, snapshot: writer.exportSnapshot(), pendingUpdates: [], createdAt: T0, encoding: ENCODINGS.migrated });
      await store.appendUpdate(update('doc-m', retitle(writer, 'n1', 'after checkpoint')));
      await checkLoaded(store, 'doc-m', [['migrated', 'after checkpoint', 'Topic 2'], false, true], 'from the checkpoint');
      retitle(writer, 'n2', 'reset');
      await store.appendUpdate(update('doc-m', writer.exportSnapshot(), { encoding: ENCODINGS.reset }));
      await checkLoaded(store, 'doc-m', [['migrated', 'after checkpoint', 'reset'], false, false], 'after a reset');
      writer.dispose();
    },
  },
  {
    name: 'loading falls back to the whole log when the checkpoint is unreadable, and reports it when the log does not reach it',
    async run(open) {
      const store = open();
      const writer = kernelFor('doc-f');
      await store.appendUpdate(update('doc-f', writer.exportSnapshot(), { encoding: ENCODINGS.snapshot }));
      await store.appendUpdate(update('doc-f', retitle(writer, 'n0', 'logged')));
      const unreadable = [
        { snapshot: bytesOf(1, 2, 3), encoding: ENCODINGS.snapshot },
        { snapshot: encoder.encode('{"broken'), encoding: ENCODINGS.portableJson },
      ];
      for (const { snapshot, encoding } of unreadable) {
        await store.writeCheckpoint({ documentId: 'doc-f', upToSequence: 2, snapshot, pendingUpdates: [], createdAt: T0, encoding });
        await checkLoaded(store, 'doc-f', [['logged', 'Topic 1', 'Topic 2'], false, false], `past an unreadable ${encoding} checkpoint`);
      }
      await store.writeCheckpoint({ documentId: 'doc-f', upToSequence: 5, snapshot: bytesOf(1, 2, 3), pendingUpdates: [], createdAt: T0, encoding: ENCODINGS.snapshot });
      await checkRejects(loadStoredDocument(store, 'doc-f'), 'UPDATE_INVALID', undefined, 'checkpoint beyond the log');
      writer.dispose();
    },
  },
  {
    name: 'a native checkpoint followed by a JSON record loads from the JSON log instead',
    async run(open) {
      const store = open();
      const source = documentWithTopics(3, 5, 'doc-j');
      await store.appendUpdate(jsonUpdate('doc-j', JSON.stringify(source)));
      const newer = { ...source, title: 'newer' };
      await store.appendUpdate(jsonUpdate('doc-j', JSON.stringify(newer)));
      const writer = LoroKernel.fromPortable(source);
      await store.writeCheckpoint({ documentId: 'doc-j', upToSequence: 1, snapshot: writer.exportSnapshot(), pendingUpdates: [], createdAt: T0, encoding: ENCODINGS.snapshot });
      await checkLoaded(store, 'doc-j', ['newer', true], 'loaded from the JSON log', (loaded) => [loaded.kernel.toPortableReadonly().title, loaded.legacy]);
      writer.dispose();
    },
  },
  {
    name: 'a stored document whose own id differs from the requested one fails with FORMAT_INVALID',
    async run(open) {
      const store = open();
      const writer = kernelFor('doc-real');
      await store.appendUpdate(update('doc-listed', writer.exportSnapshot(), { encoding: ENCODINGS.snapshot }));
      await checkRejects(loadStoredDocument(store, 'doc-listed'), 'FORMAT_INVALID', '本地 Loro 文档身份与目录不一致', 'identity mismatch');
      writer.dispose();
    },
  },
];
