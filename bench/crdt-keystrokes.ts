// The keystroke workload both CRDT benchmarks time, in Node and in Chromium.
import { LoroKernel } from '../web/persistence';
import { documentWithTopics } from '../web/test-fixtures/topic-documents';

/** Milliseconds per `node.setTitle` of `count` growing titles on a document of `topics` topics, warm-up dropped. */
export function titleKeystrokes(topics: number, count: number): number[] {
  const kernel = LoroKernel.fromPortable(documentWithTopics(topics));
  const times: number[] = [];
  let title = '';
  for (let i = 0; i < count; i++) {
    title += String.fromCharCode(97 + (i % 26));
    const start = performance.now();
    const outcome = kernel.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId: `n${(i * 7) % topics}`, title });
    times.push(performance.now() - start);
    if (!outcome.ok) throw new Error(outcome.message);
  }
  kernel.dispose();
  return times.slice(20);
}
