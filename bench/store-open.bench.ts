// Opening a stored 10,000-topic document through the repository, against starting a kernel from
// the snapshot of the same state in the same run: once with a 200-record log after the checkpoint
// (left behind when checkpoint writes failed, for example), once with nothing after it.
import { beforeAll, it } from 'vitest';
import type { DocumentRepository } from '../web/persistence';
import { ENCODINGS, LoroKernel, loadLoro } from '../web/persistence';
import { openWindow, newMachine, retitle } from '../web/test-fixtures/repository-windows';
import { documentWithTopics } from '../web/test-fixtures/topic-documents';
import { median } from './measure';

const TOPICS = 10_000;
const TAIL = 200;
const ROUNDS = 7;

beforeAll(async () => {
  await loadLoro();
});

/**
 * Stores the document with its checkpoint, then `tail` title changes as records after it; answers
 * the snapshot of the final state.
 */
async function storeWithTail(repository: DocumentRepository, machine: ReturnType<typeof newMachine>, documentId: string, tail: number): Promise<Uint8Array> {
  const kernel = LoroKernel.fromPortable(documentWithTopics(TOPICS, 5, documentId), { trackUndo: false });
  await repository.saveKernel(kernel);
  let sequence = (await machine.store.getWatermarks(documentId)).localCommitted;
  for (let i = 0; i < tail; i++) {
    const before = kernel.exportVersionVector();
    retitle(kernel, `n${(i * 37) % TOPICS}`, `Retitled ${i}`);
    const bytes = kernel.exportUpdates(before);
    await machine.store.appendUpdate({ documentId, bytes, encoding: ENCODINGS.update, createdAt: '2026-01-01T00:00:00.000Z' }, [], sequence);
    sequence += 1;
  }
  const snapshot = kernel.exportSnapshot();
  kernel.dispose();
  return snapshot;
}

async function timeMs(run: () => Promise<void> | void): Promise<{ wall: number; cpu: number }> {
  const cpu0 = process.cpuUsage();
  const start = performance.now();
  await run();
  const wall = performance.now() - start;
  const cpu = process.cpuUsage(cpu0);
  return { wall, cpu: (cpu.user + cpu.system) / 1000 };
}

it('opening a stored 10,000-topic document against fromSnapshot of its snapshot', async () => {
  const machine = newMachine();
  const writer = openWindow(machine);
  const tailSnapshot = await storeWithTail(writer, machine, 'doc-tail', TAIL);
  await storeWithTail(writer, machine, 'doc-checkpointed', 0);
  const runs = { snapshot: [] as number[], tail: [] as number[], checkpointed: [] as number[], snapshotCpu: [] as number[], tailCpu: [] as number[] };
  const open = async (documentId: string) => {
    // A fresh window each time: nothing of an earlier open is remembered.
    const kernel = await openWindow(machine).openLoro(documentId);
    if (!kernel) throw new Error(`${documentId} did not open`);
    kernel.dispose();
  };
  for (let round = 0; round < ROUNDS + 1; round++) {
    const snapshot = await timeMs(() => LoroKernel.fromSnapshot(tailSnapshot).dispose());
    const tail = await timeMs(() => open('doc-tail'));
    const checkpointed = await timeMs(() => open('doc-checkpointed'));
    if (round === 0) continue;
    runs.snapshot.push(snapshot.wall);
    runs.snapshotCpu.push(snapshot.cpu);
    runs.tail.push(tail.wall);
    runs.tailCpu.push(tail.cpu);
    runs.checkpointed.push(checkpointed.wall);
  }
  const f = (value: number) => value.toFixed(1);
  console.log(
    `open ${TOPICS} topics: fromSnapshot ${f(median(runs.snapshot))} ms (${f(median(runs.snapshotCpu))} ms processor); ` +
      `repository open with ${TAIL} records after the checkpoint ${f(median(runs.tail))} ms (${f(median(runs.tailCpu))} ms processor), ` +
      `ratio ${(median(runs.tail) / median(runs.snapshot)).toFixed(2)} (target <= 1.3); ` +
      `with none after it ${f(median(runs.checkpointed))} ms, ratio ${(median(runs.checkpointed) / median(runs.snapshot)).toFixed(2)}`,
  );
});
