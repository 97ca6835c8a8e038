// Paste of one 10,000-topic branch through the clipboard on the CRDT kernel, then its undo and redo:
// the large-paste path (written unobserved, undone by the kernel) against the general writer with
// Loro's undo manager, which a paste inside an open undo group still takes. Rounds alternate the
// two paths. Then 10,000 lines of plain text in 2,500 branches under one topic on the large-paste
// path, and the import of such a paste on another device. Prints figures; never fails on a time.
import { beforeAll, it } from 'vitest';
import { ClipboardService, EditorSession, serialiseBranches } from '../web/editing';
import { LoroKernel, loadLoro } from '../web/persistence';
import { documentWithTopics } from '../web/test-fixtures/topic-documents';

beforeAll(async () => {
  await loadLoro();
});

const ROUNDS = 2;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

async function timed<T>(body: () => T | Promise<T>): Promise<[T, number]> {
  const start = performance.now();
  const value = await body();
  return [value, performance.now() - start];
}

it('paste, undo and redo of a 10,000-topic branch', async () => {
  const source = new EditorSession(LoroKernel.fromPortable(documentWithTopics(9999)));
  const copied = serialiseBranches(source.document, source.sheetId, ['root']);
  if (!copied.ok) throw new Error(copied.message);
  const times = { large: { paste: [] as number[], undo: [] as number[], redo: [] as number[] }, general: { paste: [] as number[], undo: [] as number[], redo: [] as number[] } };
  for (let round = 0; round < ROUNDS; round++) {
    for (const path of ['large', 'general'] as const) {
      const session = new EditorSession(LoroKernel.fromPortable(documentWithTopics(100, 5, 'doc-target')));
      if (path === 'general') session.kernel.beginUndoGroup();
      const [result, paste] = await timed(() => new ClipboardService().pasteText(session, 'n1', copied.text));
      if (!result.ok) throw new Error(result.message);
      if (path === 'general') session.kernel.endUndoGroup();
      const [undone, undo] = await timed(() => session.kernel.undo());
      const [redone, redo] = await timed(() => session.kernel.redo());
      if (!undone.ok || !redone.ok) throw new Error('undo or redo refused');
      times[path].paste.push(paste);
      times[path].undo.push(undo);
      times[path].redo.push(redo);
    }
  }
  const row = (name: string, t: { paste: number[]; undo: number[]; redo: number[] }) =>
    `${name.padEnd(34)}${median(t.paste).toFixed(0).padStart(8)}${median(t.undo).toFixed(0).padStart(8)}${median(t.redo).toFixed(0).padStart(8)}`;
  console.log(
    [
      `10,000-topic branch, median ms (${ROUNDS} rounds)   paste    undo    redo`,
      row('large-paste path', times.large),
      row('general writer + Loro undo manager', times.general),
      `ratio general/large: paste ${(median(times.general.paste) / median(times.large.paste)).toFixed(1)}×, undo ${(median(times.general.undo) / median(times.large.undo)).toFixed(1)}×`,
    ].join('\n'),
  );
});

it('paste of 10,000 lines in 2,500 branches under one topic, and its import on another device', async () => {
  const kernel = LoroKernel.fromPortable(documentWithTopics(100, 5, 'doc-target'));
  const other = kernel.fork();
  const base = kernel.exportVersionVector();
  const session = new EditorSession(kernel);
  const text = Array.from({ length: 10_000 }, (_, i) => `${'\t'.repeat(i % 4)}t${i}`).join('\n');
  const [result, paste] = await timed(() => new ClipboardService().pasteText(session, 'n1', text));
  if (!result.ok) throw new Error(result.message);
  const [imported, importMs] = await timed(() => other.importUpdates(kernel.exportUpdates(base), { lineage: kernel.getLineage() }));
  if (!imported.ok) throw new Error(imported.message);
  const [undone, undo] = await timed(() => kernel.undo());
  const [redone, redo] = await timed(() => kernel.redo());
  if (!undone.ok || !redone.ok) throw new Error('undo or redo refused');
  console.log(`2,500 branches, ms: paste ${paste.toFixed(0)}, undo ${undo.toFixed(0)}, redo ${redo.toFixed(0)}; import on another device ${importMs.toFixed(0)}`);
  kernel.dispose();
  other.dispose();
});
