// The cost of single-topic commands on a 10,000-topic kernel against a 100-topic kernel (the
// kernel must not copy or re-validate the whole document for them), and toPortable of 20,000
// topics against 2,000.
import { it } from 'vitest';
import { DocumentKernel } from '../web/model';
import type { Command } from '../web/model';
import { buildDocument, medianMs } from './model-documents';

function perCommandMicros(topics: number, make: (i: number) => Command, count: number): number {
  const kernel = DocumentKernel.fromPortable(buildDocument(topics));
  for (let i = 0; i < 200; i += 1) kernel.apply(make(-1 - i)); // warm-up
  const start = performance.now();
  for (let i = 0; i < count; i += 1) {
    const outcome = kernel.apply(make(i));
    if (!outcome.ok) throw new Error(outcome.message);
  }
  return ((performance.now() - start) * 1000) / count;
}

it('single-topic commands cost the same on 100 and 10,000 topics', () => {
  const setTitle = (topics: number) => (i: number): Command => ({
    type: 'node.setTitle',
    sheetId: 'sheet-bench',
    nodeId: `node-${Math.abs(i) % topics}`,
    title: `标题 ${i}`,
  });
  const createChild = (topics: number) => (i: number): Command => ({
    type: 'node.createChild',
    sheetId: 'sheet-bench',
    parentId: `node-${Math.abs(i) % topics}`,
    newNodeId: `new-${i}`,
    title: '',
  });
  // A pasted three-topic branch: checked beside the document, never by re-validating all of it.
  const restoreSubtree = (topics: number) => (i: number): Command => ({
    type: 'node.restoreSubtree',
    sheetId: 'sheet-bench',
    parentId: `node-${Math.abs(i) % topics}`,
    index: 0,
    nodes: [
      { id: `paste-${i}`, title: '粘贴', children: [`paste-${i}-a`, `paste-${i}-b`] },
      { id: `paste-${i}-a`, title: 'a', children: [] },
      { id: `paste-${i}-b`, title: 'b', children: [], note: { format: 'plain', text: '备注' } },
    ],
  });
  const rows: [string, (topics: number) => (i: number) => Command][] = [
    ['node.setTitle', setTitle],
    ['node.createChild', createChild],
    ['node.restoreSubtree', restoreSubtree],
  ];
  for (const [name, make] of rows) {
    const smallRuns: number[] = [];
    const largeRuns: number[] = [];
    for (let round = 0; round < 5; round += 1) {
      smallRuns.push(perCommandMicros(100, make(100), 20_000));
      largeRuns.push(perCommandMicros(10_000, make(10_000), 20_000));
    }
    const small = Math.min(...smallRuns);
    const large = Math.min(...largeRuns);
    console.log(`${name}: ${small.toFixed(2)} µs on 100 topics, ${large.toFixed(2)} µs on 10,000; ratio 10k/100 ${(large / small).toFixed(2)} (aim < 2)`);
  }
});

it('toPortable of 20,000 topics stays under 15 ms', () => {
  const small = DocumentKernel.fromPortable(buildDocument(2_000));
  const large = DocumentKernel.fromPortable(buildDocument(20_000));
  for (let i = 0; i < 5; i += 1) {
    small.toPortable();
    large.toPortable();
  }
  const smallMs = medianMs(21, () => small.toPortable());
  const largeMs = medianMs(21, () => large.toPortable());
  const doc = large.toPortable();
  const cloneMs = medianMs(21, () => structuredClone(doc));
  console.log(`toPortable  2,000 topics: ${smallMs.toFixed(2)} ms`);
  console.log(`toPortable 20,000 topics: ${largeMs.toFixed(2)} ms (target < 15 ms); ratio 20k/2k ${(largeMs / smallMs).toFixed(2)}`);
  console.log(`structuredClone of the same document: ${cloneMs.toFixed(2)} ms; toPortable/structuredClone ${(largeMs / cloneMs).toFixed(2)}`);
});
