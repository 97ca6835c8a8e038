// The editing layer's own costs on large maps, in Node: `outlineRows` over 20,000 topics against
// 2,000; one new topic and one typed title character through the editor session on the CRDT
// kernel with 10,000 topics against 100; pasting one 10,000-topic branch against 1,000.
import { beforeAll, it } from 'vitest';
import { ClipboardService, EditorSession, outlineRows, serialiseBranches } from '../web/editing';
import { MemoryHistoryKernel } from '../web/test-fixtures/memory-history-kernel';
import { LoroKernel, loadLoro } from '../web/persistence';
import { documentWithTopics } from '../web/test-fixtures/topic-documents';

beforeAll(async () => {
  await loadLoro();
});

function percentile(values: number[], p: number): number {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))]!;
}

function time(body: () => void): number {
  const start = performance.now();
  body();
  return performance.now() - start;
}

it('outlineRows on 20,000 topics against 2,000', () => {
  const measure = (n: number) => {
    const document = documentWithTopics(n);
    const sheet = document.sheets[0]!;
    const times: number[] = [];
    for (let i = 0; i < 30; i++) {
      // A fresh sheet record each time, as after an edit: no cached index.
      const copy = { ...sheet, nodes: sheet.nodes.slice() };
      times.push(time(() => outlineRows(copy, null, new Set(['n3']))));
    }
    return percentile(times.slice(5), 50);
  };
  const small = measure(2000);
  const large = measure(20000);
  console.log(`outlineRows: ${small.toFixed(2)} ms on 2,000 topics, ${large.toFixed(2)} ms on 20,000 (goal < 10); ratio ${(large / small).toFixed(2)}×`);
});

it('session operations on the CRDT kernel: 10,000 topics against 100', () => {
  const measure = (n: number) => {
    const session = new EditorSession(LoroKernel.fromPortable(documentWithTopics(n)));
    const creates: number[] = [];
    const typing: number[] = [];
    for (let i = 0; i < 20; i++) {
      let created = '';
      creates.push(
        time(() => {
          const result = session.createChild('n1');
          if (!result.ok) throw new Error(result.message);
          created = result.focusNodeId!;
        }),
      );
      session.beginFieldUndoGroup(`title:${created}`);
      let title = '';
      for (let k = 0; k < 10; k++) {
        title += 'a';
        typing.push(time(() => session.setTitle(created, title)));
      }
      session.endFieldUndoGroup(`title:${created}`);
    }
    return { create: percentile(creates.slice(3), 50), typing: percentile(typing.slice(10), 95) };
  };
  const small = measure(100);
  const large = measure(10000);
  console.log(
    `createChild median ${small.create.toFixed(2)} ms on 100, ${large.create.toFixed(2)} ms on 10,000 (ratio ${(large.create / small.create).toFixed(2)}×); ` +
      `setTitle p95 ${small.typing.toFixed(2)} ms on 100, ${large.typing.toFixed(2)} ms on 10,000 (ratio ${(large.typing / small.typing).toFixed(2)}×)`,
  );
});

it('paste of one 10,000-topic branch against 1,000, on the CRDT kernel and on the in-memory history', async () => {
  const branch = (n: number) => {
    const source = new EditorSession(LoroKernel.fromPortable(documentWithTopics(n)));
    const copied = serialiseBranches(source.document, source.sheetId, ['root']);
    source.kernel.toPortableReadonly();
    if (!copied.ok) throw new Error(copied.message);
    return copied.text;
  };
  const measure = async (text: string, crdt: boolean) => {
    const document = documentWithTopics(100, 5, 'doc-target');
    const session = new EditorSession(crdt ? LoroKernel.fromPortable(document) : MemoryHistoryKernel.fromPortable(document));
    const start = performance.now();
    const result = await new ClipboardService().pasteText(session, 'n1', text);
    if (!result.ok) throw new Error(result.message);
    return performance.now() - start;
  };
  const small = branch(999);
  const large = branch(9999);
  for (const crdt of [false, true]) {
    const a = await measure(small, crdt);
    const b = await measure(large, crdt);
    console.log(
      `paste of one branch (${crdt ? 'CRDT kernel' : 'in-memory history'}): ${a.toFixed(0)} ms for 1,000 topics, ${b.toFixed(0)} ms for 10,000 (goal < 500); ratio ${(b / a).toFixed(2)}×`,
    );
  }
});
