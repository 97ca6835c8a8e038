// The editor session over the CRDT kernel that holds documents in the application.
import { beforeAll, describe, expect, it } from 'vitest';
import { effectiveSheetLayout } from '../model';
import { LoroKernel, loadLoro } from '../persistence';
import { ClipboardService } from './clipboard-service';
import { EditorSession } from './editor-session';
import { counterIds, documentOf } from '../test-fixtures/editing-documents';

beforeAll(async () => {
  await loadLoro();
});

function session(spec: string): EditorSession {
  return new EditorSession(LoroKernel.fromPortable(documentOf(spec)), { ids: counterIds() });
}

describe('editor session on the CRDT kernel', () => {
  it('builds a map, undoes back to the start and redoes to the end, typing being one step each', async () => {
    const s = session('r:');
    const start = JSON.stringify(s.sheet.nodes);
    const child = s.createChild('r');
    expect(child.ok).toBe(true);
    s.beginFieldUndoGroup('title:node-1');
    for (const text of ['甲', '甲乙', '甲乙丙']) expect(s.setTitle('node-1', text).ok).toBe(true);
    s.endFieldUndoGroup('title:node-1');
    s.createSibling('node-1');
    s.indent('node-2');
    await new ClipboardService().pasteText(s, 'node-2', 'x\n\ty');
    const end = JSON.stringify(s.sheet.nodes);
    let steps = 0;
    while (s.undo().ok) steps += 1;
    expect(steps).toBe(5);
    expect(JSON.stringify(s.sheet.nodes)).toBe(start);
    while (s.redo().ok) steps -= 1;
    expect(steps).toBe(0);
    expect(JSON.stringify(s.sheet.nodes)).toBe(end);
  });

  it('a 10,000-topic paste undoes and redoes in one step and merges with a concurrent edit from another device', async () => {
    const TOPICS = 10_000;
    const kernel = LoroKernel.fromPortable(documentOf('r: a'));
    const other = kernel.fork();
    const lineage = kernel.getLineage();
    const exchange = (from: LoroKernel, to: LoroKernel, since: Uint8Array) => expect(to.importUpdates(from.exportUpdates(since), { lineage })).toMatchObject({ ok: true });
    const s = new EditorSession(kernel, { ids: counterIds() });
    const base = kernel.exportVersionVector();
    const text = Array.from({ length: TOPICS }, (_, i) => `${'\t'.repeat(i === 0 ? 0 : 1 + (i % 3))}t${i}`).join('\n');
    expect(await new ClipboardService().pasteText(s, 'a', text)).toMatchObject({ ok: true });
    expect(other.apply({ type: 'node.setTitle', sheetId: s.sheetId, nodeId: 'r', title: 'Renamed elsewhere' }).ok).toBe(true);
    exchange(kernel, other, base);
    exchange(other, kernel, base);
    const pasted = kernel.toPortable();
    expect(other.toPortable()).toEqual(pasted);
    expect(pasted.sheets[0]!.nodes).toHaveLength(TOPICS + 2);
    expect(kernel.getNode(s.sheetId, 'r')?.title).toBe('Renamed elsewhere');

    const merged = other.exportVersionVector();
    expect(s.undo().ok).toBe(true);
    expect(s.sheet.nodes.map((node) => node.id)).toEqual(['r', 'a']);
    expect(s.canUndo()).toBe(false);
    exchange(kernel, other, merged);
    expect(other.toPortable()).toEqual(kernel.toPortable());
    expect(other.getNode(s.sheetId, 'r')?.title).toBe('Renamed elsewhere');

    const undone = other.exportVersionVector();
    expect(s.redo().ok).toBe(true);
    expect(s.sheet.nodes).toHaveLength(TOPICS + 2);
    exchange(kernel, other, undone);
    expect(other.toPortable().sheets[0]!.nodes).toEqual(kernel.toPortable().sheets[0]!.nodes);
    expect(kernel.toPortable().sheets[0]!.nodes).toEqual(pasted.sheets[0]!.nodes);
    kernel.dispose();
    other.dispose();
    // Two kernels each writing and reading 10,000 topics take a while on a busy machine.
  }, 180_000);

  it('a change that alters nothing records no step', () => {
    const s = session('r: a');
    expect(s.setTitle('a', 'a').ok).toBe(true);
    expect(s.undo()).toMatchObject({ ok: false, message: '没有可撤销的操作' });
  });

  it('counts a structure change as one undo step among the edits around it', () => {
    const s = session('r: a');
    const states = () => `${s.sheet.nodes.length} ${JSON.stringify(effectiveSheetLayout(s.sheet))}`;
    const seen = [states()];
    s.createChild('r');
    seen.push(states());
    expect(s.setStructure({ structure: 'orgchart', direction: 'down' }).ok).toBe(true);
    seen.push(states());
    s.createChild('a');
    seen.push(states());
    expect(new Set(seen).size).toBe(4);
    for (let i = seen.length - 2; i >= 0; i -= 1) {
      expect(s.undo().ok).toBe(true);
      expect(states()).toBe(seen[i]);
    }
    expect(s.undo()).toMatchObject({ ok: false, message: '没有可撤销的操作' });
    for (let i = 1; i < seen.length; i += 1) {
      expect(s.redo().ok).toBe(true);
      expect(states()).toBe(seen[i]);
    }
    expect(s.canRedo()).toBe(false);
  });
});
