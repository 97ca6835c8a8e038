import { describe, expect, it } from 'vitest';
import { DocumentKernel } from '../model';
import { counterIds, documentOf, sessionOf } from '../test-fixtures/editing-documents';
import { autoDocumentTitle } from './auto-title';
import { EditorSession, UNDO_STEP_LIMIT } from './editor-session';
import { MemoryHistoryKernel } from '../test-fixtures/memory-history-kernel';

function children(session: EditorSession, id: string): string[] {
  return session.kernel.getNode(session.sheetId, id)!.children;
}

const TREE = `
r: a b c
a: a1 a2
`;

describe('structure operations', () => {
  it.each([
    ['indent the first child: nothing', (s: EditorSession) => s.indent('a'), 'r', ['a', 'b', 'c']],
    ['indent the second: last child of the first', (s: EditorSession) => s.indent('b'), 'a', ['a1', 'a2', 'b']],
    ['outdent a child of the root: nothing', (s: EditorSession) => s.outdent('b'), 'r', ['a', 'b', 'c']],
    ['outdent a grandchild: after its old parent', (s: EditorSession) => s.outdent('a1'), 'r', ['a', 'a1', 'b', 'c']],
    ['move the second up: first', (s: EditorSession) => s.moveUp('b'), 'r', ['b', 'a', 'c']],
    ['move the third up: second', (s: EditorSession) => s.moveUp('c'), 'r', ['a', 'c', 'b']],
    ['move the first up: nothing', (s: EditorSession) => s.moveUp('a'), 'r', ['a', 'b', 'c']],
    ['move the last down: nothing', (s: EditorSession) => s.moveDown('c'), 'r', ['a', 'b', 'c']],
    ['move the first down', (s: EditorSession) => s.moveDown('a'), 'r', ['b', 'a', 'c']],
    ['drag to a negative index: first', (s: EditorSession) => s.moveTo('c', 'a', -3), 'a', ['c', 'a1', 'a2']],
    ['drag to a fractional index: floored', (s: EditorSession) => s.moveTo('c', 'a', 1.7), 'a', ['a1', 'c', 'a2']],
    ['drag without index: at the end', (s: EditorSession) => s.moveTo('c', 'a'), 'a', ['a1', 'a2', 'c']],
    ['drop on itself: nothing', (s: EditorSession) => s.moveTo('a', 'a'), 'r', ['a', 'b', 'c']],
  ])('%s', (_name, run, parent, expected) => {
    const session = sessionOf(TREE);
    const result = run(session);
    expect(result.ok).toBe(true);
    expect(children(session, parent)).toEqual(expected);
  });

  it('indent asks the view to expand the new parent', () => {
    expect(sessionOf(TREE).indent('b')).toMatchObject({ ok: true, expandIds: ['a'], focusNodeId: 'b' });
  });

  it('refuses siblings of the root and of the focus root, naming the child key', () => {
    const session = sessionOf(TREE);
    expect(session.createSibling('r')).toMatchObject({ ok: false, message: '根节点不能新建同级节点，可用 Ctrl+Enter 新建子节点' });
    expect(session.createSibling('a', '', 'a')).toMatchObject({ ok: false, message: '聚焦范围的根不能新建同级节点，可用 Ctrl+Enter 新建子节点' });
    const keyless = new EditorSession(MemoryHistoryKernel.fromPortable(documentOf(TREE)));
    expect(keyless.createSibling('r')).toMatchObject({ ok: false, message: '根节点不能新建同级节点' });
    expect(session.outdent('a1', 'a')).toMatchObject({ ok: false, message: '已在聚焦范围的最外层；先退出聚焦再升级' });
  });

  it('creates siblings after the reference and children at the end, with fresh ids', () => {
    const session = sessionOf(TREE);
    const sibling = session.createSibling('a');
    const child = session.createChild('a');
    expect(sibling).toMatchObject({ ok: true, focusNodeId: 'node-1' });
    expect(child).toMatchObject({ ok: true, focusNodeId: 'node-2', expandIds: ['a'] });
    expect(children(session, 'r')).toEqual(['a', 'node-1', 'b', 'c']);
    expect(children(session, 'a')).toEqual(['a1', 'a2', 'node-2']);
    expect(session.createSessions.get('node-1')).toMatchObject({ outbound: 'never_outbound', hasTypedInCreateSession: false });
  });

  it('deletes the selection without the root, and refuses the root alone', () => {
    const session = sessionOf(TREE);
    expect(session.deleteNodes(['r'])).toMatchObject({ ok: false, message: '根节点不能删除' });
    expect(session.deleteNodes(['r', 'b'])).toMatchObject({ ok: true, focusNodeId: 'c' });
    expect(children(session, 'r')).toEqual(['a', 'c']);
  });

  it('duplicates a branch as the last child of its parent, with relations inside it', () => {
    const session = sessionOf(TREE);
    session.createRelation('a1', 'a2', '内');
    session.createRelation('a1', 'c');
    const result = session.duplicate('a');
    expect(result).toMatchObject({ ok: true, message: '已创建子树副本' });
    const copyId = children(session, 'r')[3]!;
    expect(result.ok && result.focusNodeId).toBe(copyId);
    const [c1, c2] = children(session, copyId);
    const relations = session.sheet.relations!.map((r) => [r.from, r.to, r.label ?? '']);
    expect(relations).toEqual([
      ['a1', 'a2', '内'],
      ['a1', 'c', ''],
      [c1, c2, '内'],
      [c1, 'c', ''],
    ]);
    expect(session.duplicate('r')).toMatchObject({ ok: false, message: '根节点无法创建同级副本' });
    session.readOnly = true;
    expect(session.duplicate('a')).toMatchObject({ ok: false, message: '只读：没有编辑权限' });
  });

  it('short-circuits operations that would change nothing', () => {
    const session = sessionOf(TREE);
    const version = session.kernel.version;
    expect(session.setLayout('right')).toMatchObject({ ok: true, appliedTo: 'memory', affectedNodeIds: [] });
    expect(session.setCanvasOffset('a', null)).toMatchObject({ ok: true, affectedNodeIds: [] });
    expect(session.setCanvasOffset('a', { x: 0, y: 0 })).toMatchObject({ ok: true, affectedNodeIds: [] });
    expect(session.setNodeLayoutOverride('a', null)).toMatchObject({ ok: true, affectedNodeIds: [] });
    expect(session.kernel.version).toBe(version);
    expect(session.setStructure({ structure: 'logic', direction: 'right' }).ok).toBe(true);
    const after = session.kernel.version;
    expect(session.setStructure({ structure: 'logic', direction: 'right' })).toMatchObject({ affectedNodeIds: [] });
    expect(session.kernel.version).toBe(after);
    expect(session.setLayout('right').ok).toBe(true);
    expect(session.kernel.version).toBe(after + 1);
  });

  it('refuses text with a lone surrogate before the kernel sees it', () => {
    expect(sessionOf(TREE).setTitle('a', 'x\uD800')).toMatchObject({ ok: false, code: 'FORMAT_INVALID' });
  });

  it('keeps the current sheet valid when it is deleted', () => {
    const session = sessionOf(TREE);
    const first = session.sheetId;
    expect(session.createSheet('二').ok).toBe(true);
    expect(session.sheetId).not.toBe(first);
    expect(session.deleteSheet(session.sheetId).ok).toBe(true);
    expect(session.sheetId).toBe(first);
  });
});

describe('relations', () => {
  it('links from the primary to the others, then reports pairs already linked', () => {
    const session = sessionOf(TREE);
    expect(session.link('a', ['b', 'c'])).toMatchObject({ ok: true, message: '已建立 2 条关系' });
    expect(session.link('a', ['b', 'c'])).toMatchObject({ ok: true, message: '这两个节点已经连过' });
    expect(session.sheet.relations!.map((r) => `${r.from}>${r.to}`)).toEqual(['a>b', 'a>c']);
  });

  it('arms the primary as source, then links it to the next choice', () => {
    const session = sessionOf(TREE);
    expect(session.link('a')).toMatchObject({ message: '点另一个节点完成连接，或移过去后再按一次。Esc 取消' });
    expect(session.armedSource).toBe('a');
    expect(session.link('a')).toMatchObject({ message: '点另一个节点完成连接，Esc 取消' });
    expect(session.link('b')).toMatchObject({ ok: true, message: '已建立关系' });
    expect(session.armedSource).toBeNull();
    expect(session.link('c', [], true)).toMatchObject({ message: '点另一个节点完成连接' });
  });

  it('reverses a relation keeping its label and mirroring its curve', () => {
    const session = sessionOf(TREE);
    session.createRelation('a', 'b', '因果');
    const id = session.sheet.relations![0]!.id;
    session.setRelationCurve(id, { c1: { x: 1, y: 2 }, c2: { x: 3, y: 4 }, fromSide: 'top', toSide: 'left' });
    expect(session.reverseRelation(id).ok).toBe(true);
    const [reversed] = session.sheet.relations!;
    expect(reversed).toMatchObject({ from: 'b', to: 'a', label: '因果' });
    expect(reversed!.id).not.toBe(id);
    expect(reversed!.extensions!['org.nodera.curve']).toEqual({ c1: { x: 3, y: 4 }, c2: { x: 1, y: 2 }, fromSide: 'left', toSide: 'top' });
    session.createRelation('a', 'b');
    expect(session.reverseRelation(reversed!.id)).toMatchObject({ ok: false, message: '已存在相反方向的关系线' });
    expect(session.reverseRelation('nope')).toMatchObject({ ok: false, message: '找不到要反转的关系线' });
  });
});

describe('undo and redo', () => {
  it('walks back to the empty document and forward again', () => {
    const session = sessionOf('r:');
    const start = JSON.stringify(session.sheet);
    const child = session.createChild('r');
    session.beginFieldUndoGroup(`title:${child.ok && child.focusNodeId}`);
    for (const text of ['一', '一二', '一二三']) session.setTitle('node-1', text);
    session.endFieldUndoGroup('title:node-1');
    session.createSibling('node-1', '兄');
    const end = JSON.stringify(session.sheet);
    expect(session.undo().ok).toBe(true);
    expect(session.undo().ok).toBe(true);
    expect(session.kernel.getNode(session.sheetId, 'node-1')!.title).toBe('');
    expect(session.undo().ok).toBe(true);
    expect(JSON.stringify(session.sheet)).toBe(start);
    expect(session.undo()).toMatchObject({ ok: false, message: '没有可撤销的操作' });
    for (let i = 0; i < 3; i += 1) expect(session.redo().ok).toBe(true);
    expect(session.redo()).toMatchObject({ ok: false, message: '没有可重做的操作' });
    expect(JSON.stringify(session.sheet)).toBe(end);
  });

  it('closes a field group at the first other batch', () => {
    const session = sessionOf(TREE);
    session.beginFieldUndoGroup('title:a');
    session.setTitle('a', 'x');
    session.setTitle('b', 'y');
    session.setTitle('a', 'z');
    session.undo();
    expect(session.kernel.getNode(session.sheetId, 'a')!.title).toBe('x');
    expect(session.kernel.getNode(session.sheetId, 'b')!.title).toBe('y');
  });

  it('a new change clears redo', () => {
    const session = sessionOf(TREE);
    session.createChild('a');
    session.undo();
    session.createChild('b');
    expect(session.redo()).toMatchObject({ ok: false, message: '没有可重做的操作' });
  });

  it('keeps at most the step limit', () => {
    const session = sessionOf('r:');
    for (let i = 0; i < UNDO_STEP_LIMIT + 5; i += 1) session.setTitle('r', `t${i}`);
    let undone = 0;
    while (session.undo().ok) undone += 1;
    expect(undone).toBe(UNDO_STEP_LIMIT);
    expect(session.kernel.getNode(session.sheetId, 'r')!.title).toBe('t4');
  });

  it('names an untitled document from its root title in the same step', () => {
    const session = new EditorSession(MemoryHistoryKernel.fromPortable(documentOf('r:', { title: '未命名文档' })), { ids: counterIds() });
    session.beginFieldUndoGroup('title:r');
    session.setTitle('r', '项目');
    session.setTitle('r', '项目  计划\t书');
    session.endFieldUndoGroup('title:r');
    expect(session.document.title).toBe('项目 计划 书');
    session.undo();
    expect(session.document.title).toBe('未命名文档');
    expect(session.kernel.getNode(session.sheetId, 'r')!.title).toBe('r');
  });

  it('refuses edits while blocked; undo then reports nothing to do', () => {
    const session = sessionOf(TREE);
    session.createChild('a');
    session.conflictBlocked = true;
    expect(session.createChild('a')).toMatchObject({ ok: false, message: '历史操作遇到版本冲突，请重新打开文档后继续编辑' });
    expect(session.undo()).toMatchObject({ ok: false, message: '没有可撤销的操作' });
    session.conflictBlocked = false;
    session.adoptionSaving = true;
    expect(session.setTitle('a', 'x')).toMatchObject({ ok: false, message: '正在保存 AI 采纳，请稍后继续编辑' });
  });

  it('marks text and structural changes', () => {
    const session = sessionOf(TREE);
    session.setTitle('a', 'x');
    expect(session.lastChange).toBe('text');
    session.createChild('a');
    expect(session.lastChange).toBe('structural');
  });
});

describe('autoDocumentTitle', () => {
  it('cuts at 80 code points without splitting a surrogate pair', () => {
    const title = autoDocumentTitle('a'.repeat(79) + '😀😀');
    expect(Array.from(title)).toHaveLength(80);
    expect(title.endsWith('😀')).toBe(true);
    expect(DocumentKernel.fromPortable(documentOf('r:', { title })).title).toBe(title);
    expect(autoDocumentTitle('  a \n\n b  ')).toBe('a b');
  });
});
