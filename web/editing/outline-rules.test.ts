import { describe, expect, it } from 'vitest';
import type { Node, Sheet } from '../model';
import type { CreateSessions } from './create-sessions';
import { NO_CREATE_SESSIONS, markAllUnknown, markOutbound, markTyped, startCreateSession } from './create-sessions';
import { applyEscape, escapeAction } from './escape-action';
import { breadcrumb, outlineRows, pathToNode, subtreeIds } from './outline-rows';
import { remoteChangeEffect } from './remote-change';
import { fallbackSelection, focusRootAfterRemoval, requestFocusRoot, unfocusOneLevel } from './selection-rules';

/** A sheet from "parent: child child" lines; the first line's parent is the root. */
function sheetOf(spec: string): Pick<Sheet, 'rootNodeId' | 'nodes'> {
  const nodes = new Map<string, Node>();
  const lines = spec.trim().split('\n');
  const rootNodeId = lines[0]!.split(':')[0]!.trim();
  for (const line of lines) {
    const [parent, rest] = line.split(':');
    const id = parent!.trim();
    const children = rest!.trim().split(/\s+/).filter(Boolean);
    nodes.set(id, { id, title: id.toUpperCase(), children });
    for (const child of children) if (!nodes.has(child)) nodes.set(child, { id: child, title: child.toUpperCase(), children: [] });
  }
  return { rootNodeId, nodes: [...nodes.values()] };
}

// r ─ a ─ a1, a2
//   ├ b ─ b1 ─ b11
//   └ c
const SHEET = sheetOf(`
r: a b c
a: a1 a2
b: b1
b1: b11
`);

describe('outlineRows', () => {
  it('walks depth first with depths and parents, hiding the children of collapsed topics', () => {
    const rows = outlineRows(SHEET, null, new Set(['b']));
    expect(rows.map((r) => `${r.id}@${r.depth}<${r.parentId ?? '-'}${r.collapsed ? ' collapsed' : ''}${r.hasChildren ? ' +' : ''}`)).toEqual([
      'r@0<- +',
      'a@1<r +',
      'a1@2<a',
      'a2@2<a',
      'b@1<r collapsed +',
      'c@1<r',
    ]);
  });

  it('starts at the focus root, whose parent is the sheet parent', () => {
    expect(outlineRows(SHEET, 'b').map((r) => [r.id, r.depth, r.parentId])).toEqual([
      ['b', 0, 'r'],
      ['b1', 1, 'b'],
      ['b11', 2, 'b1'],
    ]);
    expect(outlineRows(SHEET, 'missing')[0]!.id).toBe('r');
    expect(outlineRows({ rootNodeId: 'x', nodes: [] })).toEqual([]);
  });

  it('ends on a damaged sheet whose topics loop', () => {
    const looped = { rootNodeId: 'r', nodes: [{ id: 'r', title: '', children: ['a'] }, { id: 'a', title: '', children: ['r', 'a'] }] };
    expect(outlineRows(looped).length).toBeLessThanOrEqual(2);
  });

  it('reads a pre-order list straight and gives the same rows as a walk of a shuffled list', () => {
    let seed = 11;
    const random = (n: number): number => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    for (let round = 0; round < 200; round += 1) {
      // A random tree in pre-order, then the same topics in a scrambled order.
      const count = 1 + random(40);
      const byId = new Map<string, Node>([['t0', { id: 't0', title: 'T0', children: [] }]]);
      for (let i = 1; i < count; i += 1) {
        const node: Node = { id: `t${i}`, title: `T${i}`, children: [] };
        byId.get(`t${random(i)}`)!.children.push(node.id);
        byId.set(node.id, node);
      }
      const preOrder: Node[] = [];
      const stack = ['t0'];
      while (stack.length > 0) {
        const node = byId.get(stack.pop()!)!;
        preOrder.push(node);
        for (let k = node.children.length - 1; k >= 0; k -= 1) stack.push(node.children[k]!);
      }
      const scrambled = preOrder.slice().sort((a, b) => ((a.id.length * 7 + a.id.charCodeAt(a.id.length - 1)) % 5) - ((b.id.length * 7 + b.id.charCodeAt(b.id.length - 1)) % 5));
      const collapsed = new Set(preOrder.filter(() => random(5) === 0).map((node) => node.id));
      const focus = random(3) === 0 ? `t${random(count)}` : null;
      const expected = outlineRows({ rootNodeId: 't0', nodes: scrambled.reverse() }, focus, collapsed);
      expect(outlineRows({ rootNodeId: 't0', nodes: preOrder }, focus, collapsed)).toEqual(expected);
    }
  });

  it('handles a very deep chain without recursion', () => {
    const nodes: Node[] = [];
    for (let i = 0; i < 20000; i += 1) nodes.push({ id: `n${i}`, title: '', children: i < 19999 ? [`n${i + 1}`] : [] });
    const rows = outlineRows({ rootNodeId: 'n0', nodes });
    expect(rows.length).toBe(20000);
    expect(rows[19999]!.depth).toBe(19999);
    expect(pathToNode({ rootNodeId: 'n0', nodes }, 'n19999').length).toBe(20000);
  });
});

describe('paths and subtrees', () => {
  it('gives the path and breadcrumb', () => {
    expect(pathToNode(SHEET, 'b11')).toEqual(['r', 'b', 'b1', 'b11']);
    expect(pathToNode(SHEET, 'zz')).toEqual([]);
    expect(breadcrumb(SHEET, 'b1')).toEqual([
      { id: 'r', title: 'R' },
      { id: 'b', title: 'B' },
      { id: 'b1', title: 'B1' },
    ]);
    expect(breadcrumb(SHEET, null)).toEqual([{ id: 'r', title: 'R' }]);
  });

  it('collects each subtree once and ignores unknown ids', () => {
    expect([...subtreeIds(SHEET, ['b', 'b1', 'zz', 'c'])]).toEqual(['b', 'b1', 'b11', 'c']);
  });
});

describe('fallbackSelection', () => {
  it.each([
    ['middle of three goes to the next sibling', 'b', ['b'], 'c'],
    ['last goes to the previous sibling', 'c', ['c'], 'b'],
    ['only child goes to the parent', 'b11', ['b11'], 'b1'],
    ['skips removed siblings', 'a', ['a', 'b'], 'c'],
    ['climbs to the highest removed ancestor', 'b11', ['b', 'b1', 'b11'], 'c'],
    ['previous sibling when later ones are removed', 'b', ['b', 'c'], 'a'],
    ['the root answers the root', 'r', ['r'], 'r'],
  ])('%s', (_name, node, removed, expected) => {
    expect(fallbackSelection(SHEET, node, new Set(removed))).toBe(expected);
  });
});

describe('branch focus', () => {
  it.each([
    ['no focus', null, ['a'], null],
    ['focus outside the removal stays', 'b1', ['a'], 'b1'],
    ['focus inside moves to the nearest survivor', 'b11', ['b1', 'b11'], 'b'],
    ['survivor being the root clears the focus', 'b1', ['b', 'b1', 'b11'], null],
    ['unknown focus clears', 'zz', [], null],
  ])('focusRootAfterRemoval: %s', (_name, focus, removed, expected) => {
    expect(focusRootAfterRemoval(SHEET, focus, new Set(removed))).toBe(expected);
  });

  it.each([
    [null, 'b', 'b'],
    ['b', '', 'b'],
    ['b', 'r', null],
    ['b', 'deleted', 'b'],
    ['b', 'a1', 'a1'],
  ])('requestFocusRoot(%j, %j)', (current, requested, expected) => {
    expect(requestFocusRoot(SHEET, current, requested)).toBe(expected);
  });

  it.each([
    [null, null],
    ['b11', 'b1'],
    ['b', null],
    ['r', null],
  ])('unfocusOneLevel(%j)', (focus, expected) => {
    expect(unfocusOneLevel(SHEET, focus)).toBe(expected);
  });
});

describe('escapeAction and applyEscape', () => {
  const sessions = startCreateSession(NO_CREATE_SESSIONS, 's', 'n');

  it('depends on mode and on the create session', () => {
    expect(escapeAction({ mode: 'node', editingNodeId: null, createSessions: sessions })).toEqual({ kind: 'exitNavigation' });
    expect(escapeAction({ mode: 'ui', editingNodeId: 'n', createSessions: sessions })).toEqual({ kind: 'none' });
    expect(escapeAction({ mode: 'text', editingNodeId: null, createSessions: sessions })).toEqual({ kind: 'endEditingOnly' });
    expect(escapeAction({ mode: 'text', editingNodeId: 'other', createSessions: sessions })).toEqual({ kind: 'endEditingOnly' });
    expect(escapeAction({ mode: 'text', editingNodeId: 'n', createSessions: markTyped(sessions, 'n') })).toEqual({
      kind: 'cancelLocalCreate',
      command: { type: 'node.cancelLocalCreate', sheetId: 's', nodeId: 'n', outbound: 'never_outbound', hasTypedInCreateSession: true },
    });
  });

  it('a successful cancel selects the focus topic and ends the session; a refusal keeps both', () => {
    const action = escapeAction({ mode: 'text', editingNodeId: 'n', createSessions: sessions });
    const ok = applyEscape(
      { apply: () => ({ ok: true, appliedTo: 'memory', affectedNodeIds: ['n'], focusNodeId: 'p' }) },
      action,
      'n',
      sessions,
    );
    expect(ok).toMatchObject({ outcome: 'cancelled', selectNodeId: 'p', keepSession: false, cleaned: ['n'] });
    expect(ok.sessions.size).toBe(0);
    const refused = applyEscape(
      { apply: () => ({ ok: false, code: 'CANCEL_NOT_SAFE', message: '节点已进入出站发布流程，取消新建只退出编辑' }) },
      action,
      'n',
      sessions,
    );
    expect(refused).toMatchObject({ outcome: 'refused', selectNodeId: 'n', keepSession: true, message: '节点已进入出站发布流程，取消新建只退出编辑' });
    expect(refused.sessions).toBe(sessions);
  });
});

describe('create sessions', () => {
  it('never changes a previous set in place', () => {
    const s1: CreateSessions = startCreateSession(NO_CREATE_SESSIONS, 's', 'a');
    const s2 = startCreateSession(s1, 's', 'b');
    const typed = markTyped(s2, 'a');
    expect(markTyped(typed, 'a')).toBe(typed);
    const out = markOutbound(typed, ['b']);
    const unknown = markAllUnknown(out);
    expect(s1.get('a')).toEqual({ nodeId: 'a', sheetId: 's', hasTypedInCreateSession: false, outbound: 'never_outbound' });
    expect(s2.get('a')!.hasTypedInCreateSession).toBe(false);
    expect(unknown.get('a')!.outbound).toBe('unknown');
    expect(unknown.get('b')!.outbound).toBe('outbound');
    expect(markAllUnknown(unknown)).toBe(unknown);
  });
});

describe('remoteChangeEffect', () => {
  const base = { sheet: SHEET, selectedNodeId: 'b1', editingNodeId: null, unsubmittedTitle: '', focusRootId: null };

  it('an update to the edited topic only tells the user', () => {
    const effect = remoteChangeEffect({ ...base, editingNodeId: 'b1', unsubmittedTitle: 'typing' }, { kind: 'updated', nodeIds: ['b1'] });
    expect(effect).toMatchObject({ endEditing: false, selectNodeId: null, statusMessage: '其他成员正在编辑同一节点', stealFocus: false, blockInput: false });
    expect('nextFocusRootId' in effect).toBe(false);
  });

  it('removing the edited topic ends editing and keeps a draft', () => {
    const effect = remoteChangeEffect(
      { ...base, editingNodeId: 'b11', unsubmittedTitle: '未完' },
      { kind: 'removed', nodeIds: ['b1'] },
    );
    expect(effect).toMatchObject({
      endEditing: true,
      selectNodeId: 'b',
      draft: { nodeId: 'b11', text: '未完', message: '未提交的输入已保留为草稿', openLabel: '打开恢复副本' },
    });
  });

  it('removing the selection moves it; removing the focus branch moves the focus', () => {
    const effect = remoteChangeEffect({ ...base, selectedNodeId: 'b11', focusRootId: 'b1' }, { kind: 'removed', nodeIds: ['b'] });
    expect(effect).toMatchObject({ selectNodeId: 'c', statusMessage: '远端已删除所选节点', nextFocusRootId: null });
    const deeper = remoteChangeEffect({ ...base, selectedNodeId: 'a', focusRootId: 'b11' }, { kind: 'removed', nodeIds: ['b11'] });
    expect(deeper).toMatchObject({ selectNodeId: null, statusMessage: null, nextFocusRootId: 'b1' });
  });
});
