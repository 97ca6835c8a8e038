import { beforeAll, describe, expect, it } from 'vitest';
import type { Command } from '../model/index';
import { DocumentKernel } from '../model/index';
import { LoroKernel, loadLoro } from './index';
import { documentWithTopics } from '../test-fixtures/topic-documents';
import { bytesEqual } from './bytes-equal';
import { injectWriteFault } from './write-faults';
import { loro } from './loro-runtime';
import type { LoroDoc } from 'loro-crdt';

beforeAll(async () => {
  await loadLoro();
});

const clock = () => Date.parse('2026-02-01T00:00:00.000Z');

function open(topics = 3): LoroKernel {
  return LoroKernel.fromPortable(documentWithTopics(topics), { now: clock });
}


const setTitle = (nodeId: string, title: string): Command => ({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId, title });

describe('bootstrap', () => {
  it('gives byte-equal initial snapshots for the same document, and they exchange updates', () => {
    const a = open();
    const b = open();
    expect(a.bootstrapId).toBe(b.bootstrapId);
    expect(a.bootstrapId).toMatch(/^[0-9a-f]{64}$/);
    expect(bytesEqual(a.exportSnapshot(), b.exportSnapshot())).toBe(true);
    const base = b.exportVersionVector();
    expect(a.apply(setTitle('n0', 'Changed')).ok).toBe(true);
    const result = b.importUpdates(a.exportUpdates(base), { lineage: a.getLineage() });
    expect(result).toEqual({ ok: true, pending: false, applied: true });
    expect(b.getNode('sheet-1', 'n0')?.title).toBe('Changed');
    a.dispose();
    b.dispose();
  });

  it('projects back the document it was given', () => {
    const source = documentWithTopics(12);
    const kernel = LoroKernel.fromPortable(source);
    expect(kernel.toPortable()).toEqual(source);
    kernel.dispose();
  });

  it('refuses unpaired surrogates', () => {
    const source = documentWithTopics(1);
    source.title = 'bad \ud800';
    expect(() => LoroKernel.fromPortable(source)).toThrow(/未配对/);
  });
});

describe('commands', () => {
  it('applies the single-field fast path and keeps the projection equal to the plain result', () => {
    const kernel = open(10);
    const outcome = kernel.apply(setTitle('n3', 'Hello'));
    expect(outcome).toMatchObject({ ok: true, appliedTo: 'loro', affectedNodeIds: ['n3'] });
    const reopened = LoroKernel.fromSnapshot(kernel.exportSnapshot());
    expect(reopened.toPortable()).toEqual(kernel.toPortable());
    expect(kernel.toPortableReadonly().sheets[0]!.nodes.find((n) => n.id === 'n3')?.title).toBe('Hello');
    kernel.dispose();
    reopened.dispose();
  });

  const structural: Array<[string, Command[]]> = [
    ['create child', [{ type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n0', newNodeId: 'x', title: 'X', index: 0 }]],
    ['create sibling before', [{ type: 'node.createSibling', sheetId: 'sheet-1', referenceNodeId: 'n2', newNodeId: 'x', title: 'X', position: 'before' }]],
    ['move to another parent', [{ type: 'node.move', sheetId: 'sheet-1', nodeId: 'n5', placement: { parentId: 'n1', index: 0 } }]],
    ['move within parent', [{ type: 'node.move', sheetId: 'sheet-1', nodeId: 'n0', placement: { parentId: 'root', index: 2 } }]],
    ['delete a subtree', [{ type: 'node.delete', sheetId: 'sheet-1', nodeIds: ['n0'] }]],
    ['note, style and links', [
      { type: 'node.setNote', sheetId: 'sheet-1', nodeId: 'n1', note: { format: 'markdown', text: '**x**' } },
      { type: 'node.setLinks', sheetId: 'sheet-1', nodeId: 'n1', links: [{ href: 'https://a.example', label: 'A' }, { href: 'mailto:b@c.d' }] },
      { type: 'node.setStyle', sheetId: 'sheet-1', nodeId: 'n1', style: { color: '#fff' } },
    ]],
    ['relation and sheet', [
      { type: 'relation.create', sheetId: 'sheet-1', relationId: 'rel', from: 'n1', to: 'n2', label: 'L' },
      { type: 'sheet.create', sheetId: 'sheet-2', title: 'Two', rootNodeId: 'root-2', rootTitle: 'R2', layout: { type: 'mindmap', direction: 'both' } },
    ]],
    ['sheet moved in front', [
      { type: 'sheet.create', sheetId: 'sheet-2', title: 'Two', rootNodeId: 'root-2', rootTitle: 'R2', layout: { type: 'mindmap', direction: 'both' } },
      { type: 'sheet.move', sheetId: 'sheet-2', index: 0 },
    ]],
    ['asset attach', [
      {
        type: 'asset.attach',
        sheetId: 'sheet-1',
        nodeId: 'n1',
        asset: { id: `sha256:${'a'.repeat(64)}`, path: `assets/${'a'.repeat(64)}.png`, sha256: 'a'.repeat(64), sizeBytes: 3, mimeType: 'image/png' },
      },
    ]],
  ];

  it.each(structural)('%s: CRDT projection equals the reopened snapshot and the plain result', (_name, commands) => {
    const kernel = open(30);
    const outcome = kernel.applyBatch(commands);
    expect(outcome.ok).toBe(true);
    const reopened = LoroKernel.fromSnapshot(kernel.exportSnapshot());
    expect(reopened.toPortable()).toEqual(kernel.toPortable());
    kernel.dispose();
    reopened.dispose();
  });

  it('deletes branches with the relations touching them, and undo brings both back', () => {
    const kernel = open(12);
    const plain = DocumentKernel.fromPortable(documentWithTopics(12), { now: clock });
    const commands: Command[] = [
      { type: 'relation.create', sheetId: 'sheet-1', relationId: 'r1', from: 'n7', to: 'n3' },
      { type: 'relation.create', sheetId: 'sheet-1', relationId: 'r2', from: 'n3', to: 'n4' },
      { type: 'node.delete', sheetId: 'sheet-1', nodeIds: ['n0', 'n11'] },
    ];
    for (const command of commands) {
      expect(kernel.apply(command).ok).toBe(true);
      plain.apply(command);
      expect(kernel.toPortableReadonly()).toEqual(plain.toPortable());
    }
    expect(kernel.toPortable().sheets[0]!.relations!.map((relation) => relation.id)).toEqual(['r2']);
    expect(kernel.undo().ok).toBe(true);
    expect(kernel.getNode('sheet-1', 'n7')).toBeDefined();
    expect(kernel.toPortable().sheets[0]!.relations!.map((relation) => relation.id)).toEqual(['r1', 'r2']);
    kernel.dispose();
  });

  it('takes a just-created topic back as a deletion, equal to the plain result and to a reopened snapshot', () => {
    const kernel = open(12);
    const plain = DocumentKernel.fromPortable(documentWithTopics(12), { now: clock });
    const commands: Command[] = [
      { type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n3', newNodeId: 'x', title: '', index: 0 },
      { type: 'node.cancelLocalCreate', sheetId: 'sheet-1', nodeId: 'x', outbound: 'never_outbound', hasTypedInCreateSession: false },
    ];
    for (const command of commands) {
      const outcome = kernel.apply(command);
      expect(outcome).toMatchObject({ ok: true });
      plain.apply(command);
      expect(kernel.toPortableReadonly()).toEqual(plain.toPortable());
    }
    const reopened = LoroKernel.fromSnapshot(kernel.exportSnapshot());
    expect(reopened.toPortable()).toEqual(kernel.toPortable());
    expect(kernel.getNode('sheet-1', 'x')).toBeUndefined();
    kernel.dispose();
    reopened.dispose();
  });

  it('keeps tree identity when a node moves', () => {
    const kernel = open(30);
    const before = kernel.exportVersionVector();
    kernel.apply({ type: 'node.move', sheetId: 'sheet-1', nodeId: 'n5', placement: { parentId: 'n1', afterSiblingId: null } });
    const update = kernel.exportUpdates(before);
    const other = open(30);
    other.importUpdates(update, { lineage: kernel.getLineage() });
    expect(other.toPortable()).toEqual(kernel.toPortable());
    kernel.dispose();
    other.dispose();
  });

  it('returns the first refusal of a batch unchanged and changes nothing', () => {
    const kernel = open(3);
    const history = kernel.exportUpdates();
    const outcome = kernel.applyBatch([setTitle('n0', 'a'), { type: 'node.delete', sheetId: 'sheet-1', nodeIds: ['root'] }]);
    expect(outcome).toMatchObject({ ok: false, code: 'ROOT_IMMUTABLE' });
    expect(bytesEqual(kernel.exportUpdates(), history)).toBe(true);
    expect(kernel.getNode('sheet-1', 'n0')?.title).toBe('Topic 0');
    kernel.dispose();
  });
});

describe('merging forks', () => {
  it('merges concurrent edits of one title character by character', () => {
    const a = LoroKernel.fromPortable(documentWithTopics(2));
    a.apply(setTitle('n0', 'mind map'));
    const b = a.fork();
    const base = a.exportVersionVector();
    a.apply(setTitle('n0', 'big mind map'));
    b.apply(setTitle('n0', 'mind maps'));
    const lineage = a.getLineage();
    expect(a.importUpdates(b.exportUpdates(base), { lineage }).ok).toBe(true);
    expect(b.importUpdates(a.exportUpdates(base), { lineage }).ok).toBe(true);
    expect(a.getNode('sheet-1', 'n0')?.title).toBe('big mind maps');
    expect(b.toPortable()).toEqual(a.toPortable());
    a.dispose();
    b.dispose();
  });

  it('converges to a valid document when one fork moves a topic and the other deletes its new parent', () => {
    const a = open(10);
    const b = a.fork();
    const base = a.exportVersionVector();
    expect(a.apply({ type: 'node.move', sheetId: 'sheet-1', nodeId: 'n7', placement: { parentId: 'n1', index: 0 } }).ok).toBe(true);
    expect(b.apply({ type: 'node.delete', sheetId: 'sheet-1', nodeIds: ['n1'] }).ok).toBe(true);
    const lineage = a.getLineage();
    expect(a.importUpdates(b.exportUpdates(base), { lineage }).ok).toBe(true);
    expect(b.importUpdates(a.exportUpdates(base), { lineage }).ok).toBe(true);
    expect(a.toPortable()).toEqual(b.toPortable());
    const ids = a.toPortable().sheets[0]!.nodes.map((node) => node.id);
    expect(ids).not.toContain('n1');
    a.dispose();
    b.dispose();
  });
});

describe('importing', () => {
  it('refuses an update from another lineage and changes nothing', () => {
    const a = open(3);
    const other = LoroKernel.fromPortable(documentWithTopics(3, 5, 'doc-other'));
    const history = a.exportUpdates();
    const result = a.importUpdates(other.exportSnapshot());
    expect(result).toMatchObject({ ok: false, code: 'VERSION_CONFLICT', message: '更新包含其他共同历史' });
    const wrongLineage = a.importUpdates(other.exportSnapshot(), { lineage: other.getLineage() });
    expect(wrongLineage).toMatchObject({ ok: false, code: 'VERSION_CONFLICT' });
    expect(bytesEqual(a.exportUpdates(), history)).toBe(true);
    a.dispose();
    other.dispose();
  });

  it('needs a lineage for an incremental update and reports pending updates', () => {
    const a = open(3);
    const b = a.fork();
    const v0 = a.exportVersionVector();
    a.apply(setTitle('n0', 'one'));
    const v1 = a.exportVersionVector();
    a.apply(setTitle('n0', 'two'));
    const second = a.exportUpdates(v1);
    expect(b.importUpdates(second)).toMatchObject({ ok: false, code: 'VERSION_CONFLICT', message: '增量更新必须携带共同历史标识' });
    expect(b.importUpdates(second, { lineage: a.getLineage(), rejectPending: true })).toMatchObject({
      ok: false,
      message: '更新缺少前置依赖',
    });
    expect(b.importUpdates(second, { lineage: a.getLineage() })).toMatchObject({ ok: true, pending: true });
    expect(b.hasPendingUpdates()).toBe(true);
    expect(b.importUpdates(a.exportUpdates(v0), { lineage: a.getLineage() })).toMatchObject({ ok: true, pending: false });
    expect(b.getNode('sheet-1', 'n0')?.title).toBe('two');
    a.dispose();
    b.dispose();
  });

  it.each([
    ['breaks the document fields', (doc: LoroDoc) => doc.getMap('nodera:document').set('format', 'other')],
    ['gives the sheet a second root', (doc: LoroDoc) => doc.getTree('nodera:tree:sheet-1').createNode(undefined, 0).data.set('id', 'rogue')],
    ['rewrites the lineage', (doc: LoroDoc) => doc.getMap('nodera:lineage').set('bootstrapId', '0'.repeat(64))],
  ])('refuses an update that %s and stays byte-identical', (_name, damage) => {
    const kernel = open(3);
    const history = kernel.exportUpdates();
    const base = kernel.exportVersionVector();
    const raw = new (loro().LoroDoc)();
    raw.import(kernel.exportSnapshot());
    damage(raw);
    raw.commit();
    const result = kernel.importUpdates(raw.export({ mode: 'update', from: loro().VersionVector.decode(base) }), { lineage: kernel.getLineage() });
    expect(result.ok).toBe(false);
    expect(bytesEqual(kernel.exportUpdates(), history)).toBe(true);
    expect(kernel.toPortable()).toEqual(documentWithTopics(3));
    raw.free();
    kernel.dispose();
  });

  it('treats its own snapshot as a no-op and refuses garbage', () => {
    const a = open(3);
    expect(a.importUpdates(a.exportSnapshot())).toEqual({ ok: true, pending: false, applied: false });
    expect(a.importUpdates(new Uint8Array([1, 2, 3]), { lineage: a.getLineage() })).toMatchObject({ ok: false, code: 'UPDATE_INVALID' });
    a.dispose();
  });
});

describe('undo and redo', () => {
  it('undoes a creation with its content in one step and redoes it', () => {
    const kernel = open(3);
    kernel.apply({ type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n0', newNodeId: 'fresh', title: 'Fresh' });
    expect(kernel.canUndo()).toBe(true);
    const undone = kernel.undo();
    expect(undone.ok).toBe(true);
    expect(kernel.getNode('sheet-1', 'fresh')).toBeUndefined();
    expect(kernel.getNode('sheet-1', 'n0')?.children).toEqual([]);
    expect(kernel.canUndo()).toBe(false);
    expect(kernel.redo().ok).toBe(true);
    expect(kernel.getNode('sheet-1', 'fresh')?.title).toBe('Fresh');
    kernel.dispose();
  });

  it('undoes a grouped create-and-type as one step, ungrouped as two', () => {
    const kernel = open(3);
    kernel.beginUndoGroup();
    kernel.apply({ type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n0', newNodeId: 'fresh', title: '' });
    kernel.apply(setTitle('fresh', 'typed'));
    kernel.endUndoGroup();
    expect(kernel.undo()).toMatchObject({ ok: true, affectedNodeIds: expect.arrayContaining(['fresh']) });
    expect(kernel.getNode('sheet-1', 'fresh')).toBeUndefined();
    expect(kernel.redo().ok).toBe(true);
    expect(kernel.getNode('sheet-1', 'fresh')?.title).toBe('typed');

    kernel.apply({ type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n1', newNodeId: 'f2', title: '' });
    kernel.apply(setTitle('f2', 'abc'));
    kernel.undo();
    expect(kernel.getNode('sheet-1', 'f2')?.title).toBe('');
    kernel.undo();
    expect(kernel.getNode('sheet-1', 'f2')).toBeUndefined();
    kernel.redo();
    kernel.redo();
    expect(kernel.getNode('sheet-1', 'f2')?.title).toBe('abc');
    const reopened = LoroKernel.fromSnapshot(kernel.exportSnapshot());
    expect(reopened.toPortable()).toEqual(kernel.toPortable());
    reopened.dispose();
    kernel.dispose();
  });

  it('undoes title edits one user step at a time and groups undo as one', () => {
    const kernel = open(3);
    kernel.apply(setTitle('n0', 'a'));
    kernel.apply(setTitle('n0', 'ab'));
    kernel.beginUndoGroup();
    kernel.apply(setTitle('n1', 'x'));
    kernel.apply(setTitle('n2', 'y'));
    kernel.endUndoGroup();
    kernel.undo();
    expect([kernel.getNode('sheet-1', 'n1')?.title, kernel.getNode('sheet-1', 'n2')?.title]).toEqual(['Topic 1', 'Topic 2']);
    kernel.undo();
    expect(kernel.getNode('sheet-1', 'n0')?.title).toBe('a');
    kernel.undo();
    expect(kernel.getNode('sheet-1', 'n0')?.title).toBe('Topic 0');
    expect(kernel.undo()).toMatchObject({ ok: false, code: 'COMMAND_REJECTED', message: '没有可撤销的本地贡献' });
    kernel.dispose();
  });

  it('refuses to undo a title another device edited since', () => {
    const a = open(3);
    const b = a.fork();
    a.apply(setTitle('n0', 'mine'));
    const base = b.exportVersionVector();
    b.importUpdates(a.exportUpdates(base), { lineage: a.getLineage() });
    const v = b.exportVersionVector();
    b.apply(setTitle('n0', 'mine and theirs'));
    a.importUpdates(b.exportUpdates(v), { lineage: a.getLineage() });
    expect(a.undo()).toMatchObject({ ok: false, code: 'VERSION_CONFLICT' });
    expect(a.getNode('sheet-1', 'n0')?.title).toBe('mine and theirs');
    a.dispose();
    b.dispose();
  });

  const HASH = 'a'.repeat(64);
  const ASSET = { id: `sha256:${HASH}`, path: `assets/${HASH}.png`, sha256: HASH, sizeBytes: 3, mimeType: 'image/png' };
  const create = (parentId: string, newNodeId: string, title: string): Command => ({ type: 'node.createChild', sheetId: 'sheet-1', parentId, newNodeId, title });
  const move = (nodeId: string, parentId: string): Command => ({ type: 'node.move', sheetId: 'sheet-1', nodeId, placement: { parentId, index: 0 } });
  const note = (nodeId: string, text: string): Command => ({ type: 'node.setNote', sheetId: 'sheet-1', nodeId, note: { format: 'plain', text } });
  const relation = (relationId: string, from: string, to: string): Command => ({ type: 'relation.create', sheetId: 'sheet-1', relationId, from, to, label: 'r' });
  const refusals: Array<[string, Command[], Command[], string]> = [
    ['a created topic typed into', [create('n0', 'fresh', 'Fresh')], [setTitle('fresh', 'Fresh, added to elsewhere')], '节点「Fresh, added to elsewhere」包含后续文字或后代，不能整体撤销'],
    ['a created topic given a child', [create('n0', 'fresh', 'Fresh')], [create('fresh', 'theirs', 'T')], '节点「Fresh」包含后续文字或后代，不能整体撤销'],
    ['a created topic moved', [create('n0', 'fresh', 'Fresh')], [move('fresh', 'n2')], '节点「Fresh」已被后续移动，不能整体撤销'],
    ['a moved topic moved again', [move('n2', 'n1')], [move('n2', 'n0')], '待撤销的位置已有后续移动或删除贡献，请预览并处理冲突'],
    ['a moved topic deleted', [move('n2', 'n1')], [{ type: 'node.delete', sheetId: 'sheet-1', nodeIds: ['n2'] }], '待撤销的位置已有后续移动或删除贡献，请预览并处理冲突'],
    ['an added note edited', [note('n1', 'draft')], [note('n1', 'draft, reviewed')], '节点「Topic 1」的新字段包含后续贡献'],
    ['a title edited', [setTitle('n1', 'mine')], [setTitle('n1', 'mine and theirs')], '待撤销字段或容器已有后续贡献，请预览并处理冲突'],
    ['a created relation relabelled', [relation('r1', 'n1', 'n2')], [{ type: 'relation.setLabel', sheetId: 'sheet-1', relationId: 'r1', label: 'theirs' }], '待撤销关系包含后续贡献，不能整体撤销'],
    ['a created topic linked to', [create('n0', 'fresh', 'Fresh')], [relation('r2', 'n1', 'fresh')], '待撤销节点存在后续关系贡献，不能整体撤销'],
    ['a renamed sheet renamed again', [{ type: 'sheet.rename', sheetId: 'sheet-1', title: 'Mine' }], [{ type: 'sheet.rename', sheetId: 'sheet-1', title: 'Theirs' }], '工作表字段包含后续贡献'],
    [
      'a created sheet given a topic',
      [{ type: 'sheet.create', sheetId: 'sheet-2', title: 'Two', rootNodeId: 'r2', rootTitle: 'Root 2', layout: { type: 'mindmap', direction: 'right' } }],
      [{ type: 'node.createChild', sheetId: 'sheet-2', parentId: 'r2', newNodeId: 'x', title: 'X' }],
      '此工作表包含后续贡献，不能整体撤销；请预览并处理冲突',
    ],
    ['an attached asset attached elsewhere', [{ type: 'asset.attach', sheetId: 'sheet-1', nodeId: 'n1', asset: { ...ASSET } }], [{ type: 'asset.attach', sheetId: 'sheet-1', nodeId: 'n2', asset: { ...ASSET } }], '待撤销资源已被后续节点引用'],
  ];

  it.each(refusals)('refuses to undo %s by another device since', (_name, local, theirs, message) => {
    const a = open(3);
    expect(a.applyBatch(local)).toMatchObject({ ok: true });
    const b = a.fork();
    const base = b.exportVersionVector();
    expect(b.applyBatch(theirs)).toMatchObject({ ok: true });
    expect(a.importUpdates(b.exportUpdates(base), { lineage: a.getLineage() }).ok).toBe(true);
    const document = a.toPortable();
    expect(a.undo()).toEqual({ ok: false, code: 'VERSION_CONFLICT', message });
    expect(a.toPortable()).toEqual(document);
    a.dispose();
    b.dispose();
  });

  it('undoes a local edit when another device changed other topics since', () => {
    const a = open(4);
    a.apply(setTitle('n1', 'mine'));
    a.apply(move('n3', 'n1'));
    const b = a.fork();
    const base = b.exportVersionVector();
    b.apply(setTitle('n2', 'theirs'));
    b.apply(note('n0', 'their note'));
    expect(a.importUpdates(b.exportUpdates(base), { lineage: a.getLineage() }).ok).toBe(true);
    expect(a.undo().ok).toBe(true);
    expect(a.undo().ok).toBe(true);
    expect(a.getNode('sheet-1', 'n1')?.title).toBe('Topic 1');
    expect(a.getNode('sheet-1', 'n2')?.title).toBe('theirs');
    a.dispose();
    b.dispose();
  });

  it.each([
    ['a topic whose creation was undone', 'fresh', (a: LoroKernel) => a.undo()],
    ['a topic deleted here', 'n3', (a: LoroKernel) => a.apply({ type: 'node.delete', sheetId: 'sheet-1', nodeIds: ['n3'] })],
  ])('fails a late update that lands inside %s and changes nothing', (_name, target, hide) => {
    const a = open(4);
    a.apply({ type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n0', newNodeId: 'fresh', title: 'Fresh' });
    const b = a.fork();
    const base = b.exportVersionVector();
    b.apply(setTitle(target, 'edited offline'));
    expect(hide(a).ok).toBe(true);
    const history = a.exportUpdates();
    const result = a.importUpdates(b.exportUpdates(base), { lineage: a.getLineage() });
    expect(result).toMatchObject({ ok: false, code: 'RECOVERY_REQUIRED' });
    expect(result.ok === false && result.message).toBe('Loro 更新未导入：迟到的离线贡献位于已撤销内容中；请保留本机内容并创建恢复副本');
    expect(bytesEqual(a.exportUpdates(), history)).toBe(true);
    a.dispose();
    b.dispose();
  });
});

describe('large writes', () => {
  const paste = (count: number, prefix = 'p', parentId = 'n1'): Command => {
    const nodes = documentWithTopics(count).sheets[0]!.nodes.map((node) => ({
      ...node,
      id: `${prefix}-${node.id}`,
      children: node.children.map((id) => `${prefix}-${id}`),
    }));
    return { type: 'node.restoreSubtree', sheetId: 'sheet-1', parentId, index: 0, nodes };
  };

  it('projects, undoes in one step and redoes a pasted branch of 600 topics', { timeout: 60_000 }, () => {
    const kernel = open(5);
    const plain = DocumentKernel.fromPortable(documentWithTopics(5), { now: clock });
    expect(kernel.apply(paste(600)).ok).toBe(true);
    expect(plain.apply(paste(600)).ok).toBe(true);
    expect(kernel.toPortableReadonly()).toEqual(plain.toPortable());
    expect(kernel.undo().ok).toBe(true);
    expect(kernel.getNode('sheet-1', 'p-root')).toBeUndefined();
    expect(kernel.redo().ok).toBe(true);
    expect(kernel.toPortableReadonly()).toEqual(plain.toPortable());
    const reopened = LoroKernel.fromSnapshot(kernel.exportSnapshot());
    expect(reopened.toPortable()).toEqual(plain.toPortable());
    reopened.dispose();
    kernel.dispose();
  });

  it('refuses to undo the paste once another device typed into it, and survives a failure', { timeout: 60_000 }, () => {
    const a = open(5);
    expect(a.apply(paste(600)).ok).toBe(true);
    const b = a.fork();
    const base = b.exportVersionVector();
    expect(b.apply(setTitle('p-n300', 'theirs')).ok).toBe(true);
    expect(a.importUpdates(b.exportUpdates(base), { lineage: a.getLineage() }).ok).toBe(true);
    expect(a.undo()).toEqual({ ok: false, code: 'VERSION_CONFLICT', message: '节点「theirs」包含后续文字或后代，不能整体撤销' });

    const history = a.exportUpdates();
    injectWriteFault(a, 'after-content');
    expect(a.apply(paste(600, 'q', 'n2'))).toEqual({ ok: false, code: 'UPDATE_INVALID', message: '命令未提交，请重试。' });
    expect(bytesEqual(a.exportUpdates(), history)).toBe(true);
    expect(a.canUndo()).toBe(true);
    a.dispose();
    b.dispose();
  });
});

describe('history room', () => {
  it('accepts a command with 997 journal entries and refuses it with 998', { timeout: 60_000 }, () => {
    const kernel = open(3);
    // 498 commands take 996 slots; a group mark adds one.
    for (let i = 0; i < 498; i++) expect(kernel.apply(setTitle('n0', `t${i}`)).ok).toBe(true);
    kernel.beginUndoGroup();
    const accepted = kernel.apply(setTitle('n1', 'fits'));
    expect(accepted.ok).toBe(true);
    const full = open(3);
    for (let i = 0; i < 499; i++) full.apply(setTitle('n0', `t${i}`));
    // 998 slots used now.
    const history = full.exportUpdates();
    expect(full.apply(setTitle('n1', 'no room'))).toMatchObject({ ok: false, code: 'HISTORY_CAPACITY', message: '撤销历史已达容量上限。' });
    expect(bytesEqual(full.exportUpdates(), history)).toBe(true);
    expect(full.getNode('sheet-1', 'n1')?.title).toBe('Topic 1');
    // An import needs the same room, and is rolled back without it.
    const other = full.fork();
    const base = other.exportVersionVector();
    other.apply(setTitle('n2', 'theirs'));
    expect(full.importUpdates(other.exportUpdates(base), { lineage: full.getLineage() })).toEqual({
      ok: false,
      code: 'HISTORY_CAPACITY',
      message: 'Loro 更新未导入：撤销历史已达容量上限。',
    });
    expect(bytesEqual(full.exportUpdates(), history)).toBe(true);
    expect(full.getNode('sheet-1', 'n2')?.title).toBe('Topic 2');
    for (const k of [kernel, full, other]) k.dispose();
  });

  it('rolls the history over after a save once the journal is three quarters full', { timeout: 60_000 }, () => {
    const kernel = open(3);
    for (let i = 0; i < 375; i++) kernel.apply(setTitle('n0', `t${i}`));
    const release = kernel.beginSave();
    const snapshot = kernel.exportSnapshot();
    expect(release()).toEqual({ rolled: true, historyReset: 'local-undo-redo' });
    expect(kernel.canUndo()).toBe(false);
    expect(bytesEqual(kernel.exportSnapshot(), snapshot)).toBe(true);
    kernel.dispose();
  });
});

describe('checkpoints, leases and disposal', () => {
  it('rolls back to a checkpoint keeping local history, and refuses one whose journal prefix is gone', () => {
    const kernel = open(3);
    kernel.apply(setTitle('n0', 'first'));
    const checkpoint = kernel.checkpoint();
    const history = kernel.exportUpdates();
    kernel.apply(setTitle('n0', 'later'));
    const later = kernel.checkpoint();
    kernel.rollback(checkpoint);
    expect(bytesEqual(kernel.exportUpdates(), history)).toBe(true);
    expect(kernel.getNode('sheet-1', 'n0')?.title).toBe('first');
    expect(kernel.undo().ok).toBe(true);
    expect(kernel.getNode('sheet-1', 'n0')?.title).toBe('Topic 0');
    // The undo replaced what followed the checkpoint: a checkpoint taken after it is obsolete.
    expect(() => kernel.rollback(later)).toThrow('Invalid or obsolete rollback checkpoint');
    kernel.rollback(checkpoint);
    expect(kernel.getNode('sheet-1', 'n0')?.title).toBe('first');

    // A checkpoint nothing happened after rolls back to itself and keeps local history.
    kernel.apply(setTitle('n0', 'kept'));
    const unchanged = kernel.checkpoint();
    kernel.rollback(unchanged);
    expect(kernel.canUndo()).toBe(true);
    kernel.dispose();
  });

  it('locks direct writes while a lease is held and ends the lease on release', () => {
    const kernel = open(3);
    const lease = kernel.acquireOwnerLease();
    expect(kernel.apply(setTitle('n0', 'x'))).toMatchObject({ ok: false, code: 'COMMAND_REJECTED', message: 'Loro kernel is locked by an owner lease' });
    expect(lease.apply(setTitle('n0', 'x')).ok).toBe(true);
    lease.release();
    expect(() => lease.apply(setTitle('n0', 'y'))).toThrow('Loro owner lease is no longer active');
    const second = kernel.acquireOwnerLease();
    const checkpoint = second.checkpoint();
    expect(kernel.resetLocalHistory()).toEqual({ rolled: false, reason: 'owner-checkpoint' });
    expect(() => kernel.rollback(checkpoint)).toThrow('Loro kernel is locked by an owner lease');
    second.rollback(checkpoint);
    second.invalidate(new Error('owner gave up'));
    expect(() => second.undo()).toThrow('owner gave up');
    expect(kernel.hasActiveOwner()).toBe(false);
    expect(kernel.apply(setTitle('n0', 'y')).ok).toBe(true);
    const release = kernel.beginSave();
    expect(() => kernel.acquireOwnerLease()).toThrow('Loro kernel has a pending save');
    release();
    kernel.dispose();
  });

  it('waits for earlier saves before granting a queued lease, failing with the first save error', async () => {
    const kernel = open(3);
    const release = kernel.beginSave();
    const waiting = kernel.acquireOwnerLeaseAfterSaves();
    release(new Error('disk full'));
    await expect(waiting).rejects.toThrow('disk full');
    const second = kernel.beginSave();
    const queued = kernel.acquireOwnerLeaseAfterSaves();
    second();
    const lease = await queued;
    expect(kernel.hasActiveOwner()).toBe(true);
    lease.release();

    const third = kernel.beginSave();
    const controller = new AbortController();
    const abandoned = kernel.acquireOwnerLeaseAfterSaves(controller.signal);
    controller.abort(new Error('user closed the window'));
    await expect(abandoned).rejects.toThrow('user closed the window');
    third();
    expect(kernel.hasActiveOwner()).toBe(false);
    kernel.acquireOwnerLease().release();
    kernel.dispose();
  });

  it('fails every call after disposal', () => {
    const kernel = open(1);
    kernel.dispose();
    expect(() => kernel.toPortable()).toThrow('Loro kernel has been disposed');
    expect(() => kernel.apply(setTitle('n0', 'x'))).toThrow('Loro kernel has been disposed');
  });
});

describe('failures half-way', () => {
  const batches: Array<[string, 'after-structure' | 'after-content', Command[]]> = [
    ['a general batch after its structure commit', 'after-structure', [
      setTitle('n1', 'renamed'),
      { type: 'node.move', sheetId: 'sheet-1', nodeId: 'n6', placement: { parentId: 'n2', index: 0 } },
      { type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n3', newNodeId: 'fresh', title: 'Fresh' },
    ]],
    ['a general batch after its content commit', 'after-content', [
      { type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n3', newNodeId: 'fresh', title: 'Fresh' },
      { type: 'node.delete', sheetId: 'sheet-1', nodeIds: ['n4'] },
    ]],
    ['a title keystroke', 'after-structure', [setTitle('n1', 'renamed')]],
    ['a single new leaf', 'after-content', [{ type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n3', newNodeId: 'fresh', title: 'Fresh' }]],
    ['a single move', 'after-structure', [{ type: 'node.move', sheetId: 'sheet-1', nodeId: 'n2', placement: { parentId: 'n7', index: 0 } }]],
    ['a single delete', 'after-structure', [{ type: 'node.delete', sheetId: 'sheet-1', nodeIds: ['n2', 'n8'] }]],
  ];

  it.each(batches)('%s leaves the CRDT byte-identical and the kernel usable', (_name, stage, commands) => {
    const kernel = open(30);
    kernel.apply(setTitle('n0', 'before'));
    const history = kernel.exportUpdates();
    const document = kernel.toPortable();
    const events: unknown[] = [];
    kernel.subscribe((event) => events.push(event));
    injectWriteFault(kernel, stage);
    expect(kernel.applyBatch(commands)).toEqual({ ok: false, code: 'UPDATE_INVALID', message: '命令未提交，请重试。' });
    expect(bytesEqual(kernel.exportUpdates(), history)).toBe(true);
    expect(kernel.toPortable()).toEqual(document);
    expect(events).toEqual([]);
    // Local history survives the failure: the earlier edit still undoes and redoes.
    expect(kernel.undo().ok).toBe(true);
    expect(kernel.getNode('sheet-1', 'n0')?.title).toBe('Topic 0');
    expect(kernel.redo().ok).toBe(true);
    expect(kernel.applyBatch(commands).ok).toBe(true);
    const reopened = LoroKernel.fromSnapshot(kernel.exportSnapshot());
    expect(reopened.toPortable()).toEqual(kernel.toPortable());
    reopened.dispose();
    kernel.dispose();
  });
  it('rebuilds local history exactly after imports, groups, undo and a pending update', () => {
    const kernel = open(12);
    const peer = kernel.fork();
    const base = kernel.exportVersionVector();
    const lineage = kernel.getLineage();
    kernel.apply(setTitle('n1', 'one'));
    expect(peer.apply(setTitle('n9', 'from the other device')).ok).toBe(true);
    expect(peer.apply(setTitle('n8', 'late')).ok).toBe(true);
    expect(kernel.importUpdates(peer.exportUpdates(base), { lineage }).ok).toBe(true);
    kernel.beginUndoGroup();
    kernel.apply({ type: 'node.createChild', sheetId: 'sheet-1', parentId: 'n2', newNodeId: 'g1', title: 'grouped' });
    kernel.apply(setTitle('g1', 'grouped, typed'));
    kernel.endUndoGroup();
    kernel.apply({ type: 'node.delete', sheetId: 'sheet-1', nodeIds: ['n3'] });
    expect(kernel.undo().ok).toBe(true);
    // An update whose dependencies are missing stays pending and is part of the state.
    const other = kernel.fork();
    expect(other.apply(setTitle('n4', 'first')).ok).toBe(true);
    const afterFirst = other.exportVersionVector();
    expect(other.apply(setTitle('n4', 'second')).ok).toBe(true);
    expect(kernel.importUpdates(other.exportUpdates(afterFirst), { lineage })).toMatchObject({ ok: true, pending: true });

    const undoAll = (k: LoroKernel): unknown[] => {
      const seen: unknown[] = [];
      while (k.canUndo()) {
        expect(k.undo()).toMatchObject({ ok: true });
        seen.push(k.toPortable());
      }
      return seen;
    };
    const history = kernel.exportUpdates();
    injectWriteFault(kernel, 'after-structure');
    expect(kernel.apply({ type: 'node.move', sheetId: 'sheet-1', nodeId: 'n6', placement: { parentId: 'n1', index: 0 } }).ok).toBe(false);
    expect(bytesEqual(kernel.exportUpdates(), history)).toBe(true);
    expect(kernel.hasPendingUpdates()).toBe(true);
    expect(kernel.canRedo()).toBe(true);
    const steps = undoAll(kernel);
    expect(steps).toHaveLength(2);
    expect(steps.at(-1)).toMatchObject({ sheets: [{ nodes: expect.not.arrayContaining([expect.objectContaining({ id: 'g1' })]) }] });
    expect(kernel.getNode('sheet-1', 'n1')?.title).toBe('Topic 1');
    expect(kernel.getNode('sheet-1', 'n9')?.title).toBe('from the other device');
    for (const k of [kernel, peer, other]) k.dispose();
  });

  it('keeps local history of a kernel opened with pending updates', () => {
    const source = open(5);
    const later = source.fork();
    const base = later.exportVersionVector();
    later.apply(setTitle('n1', 'first'));
    const middle = later.exportVersionVector();
    later.apply(setTitle('n1', 'second'));
    const kernel = LoroKernel.fromSnapshot(source.exportSnapshot(), { pendingUpdates: [later.exportUpdates(middle)] });
    expect(kernel.hasPendingUpdates()).toBe(true);
    kernel.apply(setTitle('n2', 'mine'));
    injectWriteFault(kernel, 'after-structure');
    expect(kernel.apply(setTitle('n3', 'lost')).ok).toBe(false);
    expect(kernel.canUndo()).toBe(true);
    // The dependency arrives: the pending update applies on top.
    expect(kernel.importUpdates(later.exportUpdates(base), { lineage: kernel.getLineage() })).toMatchObject({ ok: true, pending: false });
    expect(kernel.getNode('sheet-1', 'n1')?.title).toBe('second');
    expect(kernel.undo().ok).toBe(true);
    expect(kernel.getNode('sheet-1', 'n2')?.title).toBe('Topic 2');
    for (const k of [source, later, kernel]) k.dispose();
  });
});

describe('projection writes and preflight', () => {
  it('reconciles a whole document, undoably or not, and preflight leaves no trace', () => {
    const kernel = open(6);
    const next = kernel.toPortable();
    next.title = 'Reconciled';
    const sheet = next.sheets[0]!;
    sheet.nodes = sheet.nodes.filter((node) => node.id !== 'n5');
    sheet.nodes.find((node) => node.id === 'n0')!.children = [];
    sheet.nodes.find((node) => node.id === 'n1')!.title = 'Renamed';
    expect(kernel.reconcilePortable(next).ok).toBe(true);
    expect(kernel.toPortable()).toEqual(next);
    expect(kernel.undo().ok).toBe(true);
    expect(kernel.toPortable()).toEqual(documentWithTopics(6));

    const untracked = kernel.toPortable();
    untracked.title = 'Not undoable';
    expect(kernel.reconcilePortable(untracked, { recordHistory: false }).ok).toBe(true);
    expect(kernel.toPortableReadonly().title).toBe('Not undoable');

    const history = kernel.exportUpdates();
    expect(kernel.preflight([setTitle('n1', 'trial')]).ok).toBe(true);
    expect(kernel.preflight([{ type: 'node.delete', sheetId: 'sheet-1', nodeIds: ['root'] }])).toMatchObject({ ok: false, code: 'ROOT_IMMUTABLE' });
    expect(bytesEqual(kernel.exportUpdates(), history)).toBe(true);

    const foreign = documentWithTopics(2, 5, 'doc-foreign');
    expect(kernel.reconcilePortable(foreign)).toMatchObject({ ok: false });
    kernel.dispose();
  });

  it('queues change events until flushed when asked not to notify', () => {
    const kernel = open(3);
    const versions: number[] = [];
    kernel.subscribe((event) => versions.push(event.version));
    kernel.applyBatch([setTitle('n0', 'quiet')], { notify: false });
    expect(versions).toEqual([]);
    kernel.flushNotifications();
    expect(versions).toEqual([1]);
    kernel.dispose();
  });

  it('resets local history on request and reports that undo was lost', () => {
    const kernel = open(3);
    kernel.apply(setTitle('n0', 'x'));
    kernel.beginUndoGroup();
    expect(kernel.resetLocalHistory()).toEqual({ rolled: false, reason: 'open-undo-group' });
    kernel.endUndoGroup();
    expect(kernel.resetLocalHistory()).toEqual({ rolled: true, historyReset: 'local-undo-redo' });
    expect(kernel.canUndo()).toBe(false);
    expect(kernel.undo()).toMatchObject({ ok: false, message: '没有可撤销的本地贡献' });
    expect(kernel.resetLocalHistory()).toEqual({ rolled: true });
    kernel.dispose();
  });
});

describe('random command sequences', () => {
  it('keep the cached projection equal to the plain kernel and to a reopened snapshot', { timeout: 120_000 }, () => {
    let seed = 7;
    const random = (n: number): number => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    const kernel = LoroKernel.fromPortable(documentWithTopics(40), { now: clock });
    const plain = DocumentKernel.fromPortable(documentWithTopics(40), { now: clock });
    let fresh = 0;
    for (let step = 0; step < 120; step++) {
      const ids = plain.toPortable().sheets[0]!.nodes.map((node) => node.id);
      const pick = (): string => ids[random(ids.length)]!;
      const choice = random(6);
      const command: Command =
        choice === 0
          ? setTitle(pick(), `title ${step}`)
          : choice === 1
            ? { type: 'node.createChild', sheetId: 'sheet-1', parentId: pick(), newNodeId: `new-${fresh++}`, title: `new ${step}`, index: random(3) }
            : choice === 2
              ? { type: 'node.move', sheetId: 'sheet-1', nodeId: pick(), placement: { parentId: pick(), index: random(4) } }
              : choice === 3
                ? { type: 'node.delete', sheetId: 'sheet-1', nodeIds: [pick()] }
                : choice === 4
                  ? { type: 'node.setNote', sheetId: 'sheet-1', nodeId: pick(), note: random(2) ? { format: 'plain', text: `note ${step}` } : null }
                  : { type: 'node.createSibling', sheetId: 'sheet-1', referenceNodeId: pick(), newNodeId: `new-${fresh++}`, title: '', position: random(2) ? 'after' : 'before' };
      const expected = plain.applyBatch([command]);
      const outcome = kernel.applyBatch([command]);
      expect(outcome.ok).toBe(expected.ok);
      if (step % 3 === 0 && kernel.canUndo() && random(2) === 0) {
        expect(kernel.undo().ok).toBe(true);
        expect(kernel.redo().ok).toBe(true);
      }
      expect(kernel.toPortableReadonly()).toEqual(plain.toPortable());
    }
    const reopened = LoroKernel.fromSnapshot(kernel.exportSnapshot());
    expect(reopened.toPortable()).toEqual(plain.toPortable());
    reopened.dispose();
    kernel.dispose();
  });
});
