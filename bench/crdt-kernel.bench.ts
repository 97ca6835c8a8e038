// The CRDT kernel's costs that the editor feels: a title keystroke on 10,000 topics against 100
// (it must not rebuild the projection or the plain kernel per keystroke), opening a 10,000-topic
// snapshot against 1,000, converting 20,000 topics against 2,000, and structural commands.
import { beforeAll, it } from 'vitest';
import { LoroKernel, loadLoro } from '../web/persistence';
import { documentWithTopics } from '../web/test-fixtures/topic-documents';
import { titleKeystrokes } from './crdt-keystrokes';

beforeAll(async () => {
  await loadLoro();
});

function percentile(values: number[], p: number): number {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))]!;
}

it('node.setTitle on 10,000 topics against 100', () => {
  const small = titleKeystrokes(100, 300);
  const large = titleKeystrokes(10_000, 300);
  const p95Small = percentile(small, 95);
  const p95Large = percentile(large, 95);
  const medSmall = percentile(small, 50);
  const medLarge = percentile(large, 50);
  console.log(
    `setTitle: p95 ${p95Small.toFixed(2)} ms on 100 topics, ${p95Large.toFixed(2)} ms on 10,000 (target < 16); ` +
      `median ${medSmall.toFixed(2)} / ${medLarge.toFixed(2)} ms; ratio 10k/100 p95 ${(p95Large / p95Small).toFixed(2)}, median ${(medLarge / medSmall).toFixed(2)} (target < 3)`,
  );
});

function structuralMs(topics: number, count: number): { move: number; create: number; remove: number } {
  const kernel = LoroKernel.fromPortable(documentWithTopics(topics));
  kernel.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId: 'n0', title: 'warm' });
  const moves: number[] = [];
  const creates: number[] = [];
  const removals: number[] = [];
  for (let i = 0; i < count; i++) {
    let start = performance.now();
    const moved = kernel.apply({ type: 'node.move', sheetId: 'sheet-1', nodeId: `n${(i * 13) % topics}`, placement: { parentId: 'root', index: 0 } });
    moves.push(performance.now() - start);
    start = performance.now();
    const created = kernel.apply({ type: 'node.createChild', sheetId: 'sheet-1', parentId: `n${(i * 7) % topics}`, newNodeId: `x${i}`, title: '' });
    creates.push(performance.now() - start);
    start = performance.now();
    const removed = kernel.apply({ type: 'node.delete', sheetId: 'sheet-1', nodeIds: [`x${i}`] });
    removals.push(performance.now() - start);
    if (!moved.ok || !created.ok || !removed.ok) throw new Error('structural command refused');
  }
  kernel.dispose();
  return { move: percentile(moves, 50), create: percentile(creates, 50), remove: percentile(removals, 50) };
}

it('node.move, node.createChild and node.delete on 10,000 topics against 100', () => {
  const small = structuralMs(100, 40);
  const large = structuralMs(10_000, 40);
  console.log(
    `node.move: median ${small.move.toFixed(2)} ms on 100 topics, ${large.move.toFixed(2)} ms on 10,000 (ratio ${(large.move / small.move).toFixed(2)}); ` +
      `node.createChild: ${small.create.toFixed(2)} / ${large.create.toFixed(2)} ms (ratio ${(large.create / small.create).toFixed(2)}); ` +
      `node.delete: ${small.remove.toFixed(2)} / ${large.remove.toFixed(2)} ms (ratio ${(large.remove / small.remove).toFixed(2)})`,
  );
});

function openMs(topics: number): { open: number; bytes: number } {
  const source = LoroKernel.fromPortable(documentWithTopics(topics));
  const snapshot = source.exportSnapshot();
  source.dispose();
  const runs: number[] = [];
  for (let round = 0; round < 3; round++) {
    const start = performance.now();
    const kernel = LoroKernel.fromSnapshot(snapshot);
    kernel.toPortableReadonly();
    runs.push(performance.now() - start);
    kernel.dispose();
  }
  return { open: Math.min(...runs), bytes: snapshot.length };
}

it('opening a snapshot and projecting it: 10,000 topics against 1,000', () => {
  const small = openMs(1000);
  const large = openMs(10_000);
  console.log(
    `open+project: ${small.open.toFixed(1)} ms for 1,000 topics (${small.bytes} bytes), ${large.open.toFixed(1)} ms for 10,000 (${large.bytes} bytes; target < 300); ratio ${(large.open / small.open).toFixed(2)}`,
  );
});

function bootstrapMs(topics: number): number {
  const document = documentWithTopics(topics);
  const start = performance.now();
  const kernel = LoroKernel.fromPortable(document);
  const ms = performance.now() - start;
  kernel.dispose();
  return ms;
}

it('bootstrap of 20,000 topics against 2,000', () => {
  bootstrapMs(500);
  const small = bootstrapMs(2000);
  const large = bootstrapMs(20_000);
  console.log(`bootstrap: ${small.toFixed(0)} ms for 2,000 topics, ${large.toFixed(0)} ms for 20,000; ratio ${(large / small).toFixed(2)} (linear: 10)`);
});
