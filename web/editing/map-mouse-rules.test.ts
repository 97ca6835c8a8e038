import { describe, expect, it } from 'vitest';
import { readGroups } from '../model';
import { documentOf, sessionOf } from '../test-fixtures/editing-documents';
import { COMMAND_CATALOGUE } from './command-catalogue';
import type { CommandRunContext } from './command-run-context';
import { contextMenu } from './context-menu';
import type { EditorSession } from './editor-session';
import { NOT_SIBLINGS, ROOT_SUMMARY, groupRange } from './group-range';
import { exitNavigation } from './command-runs';
import { addGroup, removeGroup, selectFirstRelation, stepRelation } from './map-item-runs';
import { moveTargets } from './move-targets';
import { draggedRows, rowDropTarget } from './outline-drop';
import { outlineRows } from './outline-rows';
import { siblingRange } from './selection-rules';
import { EMPTY_SHEET_VIEW, withItem, withSelection, type SheetViewState } from './sheet-view-state';

// r ─ a ─ a1, a2, a3
//   ├ b ─ b1
//   └ c
const TREE = `
r: a b c
a: a1 a2 a3
b: b1
`;
const SHEET = documentOf(TREE).sheets[0]!;

function children(session: EditorSession, id: string): string[] {
  return session.kernel.getNode(session.sheetId, id)!.children;
}

describe('moveBranches (drops and the move picker)', () => {
  it.each<[string, string[], string, number, Record<string, string[]>]>([
    ['onto a topic: its last child', ['c'], 'a', Infinity, { r: ['a', 'b'], a: ['a1', 'a2', 'a3', 'c'] }],
    ['before a sibling', ['a3'], 'a', 0, { a: ['a3', 'a1', 'a2'] }],
    ['between two siblings, moving down past itself', ['a1'], 'a', 3, { a: ['a2', 'a3', 'a1'] }],
    ['a multi-selection keeps its order', ['a3', 'c'], 'b', 0, { b: ['a3', 'c', 'b1'], a: ['a1', 'a2'] }],
    ['a selected child of a selected topic goes with its branch', ['b', 'b1'], 'a', 1, { a: ['a1', 'b', 'a2', 'a3'], b: ['b1'] }],
  ])('%s', (_name, ids, parent, index, expected) => {
    const session = sessionOf(TREE);
    const result = session.moveBranches(ids, parent, index);
    expect(result.ok).toBe(true);
    for (const [id, list] of Object.entries(expected)) expect(children(session, id)).toEqual(list);
  });

  it('is one undo step however many branches move', () => {
    const session = sessionOf(TREE);
    session.moveBranches(['a1', 'a2', 'c'], 'b');
    expect(children(session, 'b')).toEqual(['b1', 'a1', 'a2', 'c']);
    session.undo();
    expect(children(session, 'a')).toEqual(['a1', 'a2', 'a3']);
    expect(children(session, 'r')).toEqual(['a', 'b', 'c']);
  });

  it('refuses a drop into the dragged branch itself before any command, and leaves the root where it is', () => {
    const session = sessionOf(TREE);
    let changes = 0;
    session.kernel.subscribe(() => changes++);
    for (const [ids, target] of [[['a'], 'a1'], [['a'], 'a'], [['b', 'c'], 'b1'], [['r'], 'a']] as const) {
      expect(session.moveBranches(ids, target)).toMatchObject({ ok: true, affectedNodeIds: [] });
    }
    expect(changes).toBe(0);
    expect(session.canUndo()).toBe(false);
  });
});

describe('selection and group ranges', () => {
  it.each<[string, string, string, string[] | null]>([
    ['forwards', 'a1', 'a3', ['a1', 'a2', 'a3']],
    ['backwards, the clicked topic last', 'a3', 'a1', ['a3', 'a2', 'a1']],
    ['not siblings', 'a1', 'b1', null],
    ['the root', 'r', 'a', null],
  ])('a Shift-click range %s', (_name, anchor, id, expected) => {
    expect(siblingRange(SHEET, anchor, id)).toEqual(expected);
  });

  it.each<[string, string[], 'boundary' | 'summary', unknown]>([
    ['siblings in any order', ['a3', 'a1'], 'summary', { ok: true, range: { parentId: 'a', startNodeId: 'a1', endNodeId: 'a3' } }],
    ['the root alone: a frame round the map', ['r'], 'boundary', { ok: true, range: { parentId: null, startNodeId: 'r', endNodeId: 'r' } }],
    ['the root alone: no summary', ['r'], 'summary', { ok: false, message: ROOT_SUMMARY }],
    ['different parents', ['a1', 'b1'], 'boundary', { ok: false, message: NOT_SIBLINGS }],
  ])('%s', (_name, ids, kind, expected) => {
    expect(groupRange(SHEET, ids, kind)).toEqual(expected);
  });
});

/** A run context over a session, recording what commands say and select. */
function contextOf(session: EditorSession, initial: SheetViewState): CommandRunContext & { said: (string | null | undefined)[] } {
  let state = initial;
  const said: (string | null | undefined)[] = [];
  const context = {
    session,
    clipboard: undefined as never,
    get state() {
      return state;
    },
    canvas: null,
    said,
    setState: (next: SheetViewState) => (state = next),
    select: (ids: readonly string[]) => (state = withSelection(state, ids)),
    selectItem: (item: SheetViewState['item']) => (state = withItem(state, item)),
    startItemEditing: () => undefined,
    startEditing: () => undefined,
    commitEditing: () => undefined,
    stopEditing: () => null,
    say: (message: string | null | undefined) => said.push(message),
    openDialog: () => undefined,
    switchView: () => undefined,
    focusView: () => undefined,
    focusOut: () => undefined,
    goHome: () => undefined,
    fileAction: () => undefined,
    saveNow: () => false,
    openPanel: () => undefined,
    togglePanel: () => undefined,
    openSheet: () => undefined,
  };
  return context;
}

describe('group commands', () => {
  it('adds a boundary and a summary over the selection, selects each, and removes them by selection or by topic', () => {
    const session = sessionOf(TREE);
    const c = contextOf(session, withSelection(EMPTY_SHEET_VIEW, ['a1', 'a2']));
    addGroup('boundary')(c);
    const boundary = readGroups(session.sheet.extensions).boundaries[0]!;
    expect(boundary).toMatchObject({ parentId: 'a', startNodeId: 'a1', endNodeId: 'a2' });
    expect(c.state.item).toEqual({ kind: 'boundary', id: boundary.id });

    c.select(['a2']);
    addGroup('summary')(c);
    expect(readGroups(session.sheet.extensions).summaries).toMatchObject([{ parentId: 'a', startNodeId: 'a2', endNodeId: 'a2', title: '' }]);

    // By topic: every boundary holding the primary topic; by selection: the selected summary.
    c.select(['a1']);
    removeGroup('boundary')(c);
    expect(readGroups(session.sheet.extensions).boundaries).toEqual([]);
    c.selectItem({ kind: 'summary', id: readGroups(session.sheet.extensions).summaries[0]!.id });
    removeGroup('summary')(c);
    expect(readGroups(session.sheet.extensions).summaries).toEqual([]);
    expect(c.state.item).toBeNull();
  });

  it('says why when the selection is not one run of siblings', () => {
    const session = sessionOf(TREE);
    const c = contextOf(session, withSelection(EMPTY_SHEET_VIEW, ['a1', 'b1']));
    addGroup('boundary')(c);
    expect(c.said).toEqual([NOT_SIBLINGS]);
    expect(readGroups(session.sheet.extensions).boundaries).toEqual([]);
  });
});

describe('relations by keyboard', () => {
  it('steps from a topic through its own relations round the ends, and Esc goes back to the topic', () => {
    const session = sessionOf(TREE);
    for (const [from, to] of [['a', 'b'], ['c', 'a'], ['b', 'c'], ['a', 'a1']] as const) expect(session.createRelation(from, to).ok).toBe(true);
    const [ab, ca, bc, aa1] = session.sheet.relations!.map((r) => r.id);
    const c = contextOf(session, withSelection(EMPTY_SHEET_VIEW, ['a']));
    const selected = () => c.state.item?.id;
    selectFirstRelation(c);
    expect(selected()).toBe(ab);
    const steps: [1 | -1, string | undefined][] = [[1, ca], [1, aa1], [1, ab], [-1, aa1], [-1, ca]];
    for (const [step, expected] of steps) {
      stepRelation(step)(c);
      expect(selected()).toBe(expected);
    }
    exitNavigation(c);
    expect(c.state.selection).toEqual(['a']);
    expect(c.state.item).toBeNull();

    // A relation picked by mouse steps through those of its start topic.
    c.selectItem({ kind: 'relation', id: ca! });
    stepRelation(1)(c);
    expect(c.state.item).toEqual({ kind: 'relation', id: bc, via: 'c' });
  });

  it('says so for a topic without relations, and leaves Tab to topics when no relation is selected', () => {
    const session = sessionOf(TREE);
    const c = contextOf(session, withSelection(EMPTY_SHEET_VIEW, ['b1']));
    expect(selectFirstRelation(c)).toBe(true);
    expect(c.said).toEqual(['所选节点没有关系线']);
    expect(c.state.selection).toEqual(['b1']);
    expect(stepRelation(1)(c)).toBe(false);
  });
});

describe('move picker targets', () => {
  it('leaves out the moving branches and matches every word against the title path', () => {
    expect(moveTargets(SHEET, ['a']).map((t) => t.id)).toEqual(['r', 'b', 'b1', 'c']);
    expect(moveTargets(SHEET, ['c'], 'b B1')).toEqual([{ id: 'b1', title: 'b1', path: ['r', 'b'] }]);
  });
});

describe('context menus', () => {
  it.each<[Parameters<typeof contextMenu>[0], string[]]>([
    ['relation', ['编辑标签', '反转关系线', '恢复自动曲线', '删除关系线']],
    ['boundary', ['编辑标题', '移除外框']],
    ['topics', ['建立关系', '删除', '复制', '剪切', '添加外框', '添加概要', '移动到…']],
  ])('offer what applies to a %s', (target, labels) => {
    expect(contextMenu(target, COMMAND_CATALOGUE).flatMap((s) => s.items.map((i) => i.label))).toEqual(labels);
  });
});

describe('outline drops', () => {
  // Rows of r ─ a ─ a1, a2, a3; b ─ b1; c, all open.
  const rows = outlineRows(SHEET, null, new Set());
  const at = (id: string) => rows.findIndex((r) => r.id === id);
  it.each<[string, string, number, unknown]>([
    ['the top quarter of a row: before it', 'a2', 0.1, { parentId: 'a', index: 1, place: 'before' }],
    ['the bottom quarter: after it', 'b', 0.9, { parentId: 'r', index: 2, place: 'after' }],
    ['the middle: its last child', 'c', 0.5, { parentId: 'c', place: 'inside' }],
    ['the first row: always inside', 'r', 0.05, { parentId: 'r', place: 'inside' }],
  ])('%s', (_name, id, fraction, expected) => {
    expect(rowDropTarget(rows, at(id), fraction, draggedRows(rows, ['a1']))).toMatchObject(expected as object);
  });

  it('never offers the dragged branch to itself', () => {
    const excluded = draggedRows(rows, ['a']);
    expect([...excluded].sort()).toEqual(['a', 'a1', 'a2', 'a3']);
    expect(rowDropTarget(rows, at('a2'), 0.5, excluded)).toBeNull();
  });
});
