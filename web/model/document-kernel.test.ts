import { describe, expect, it } from 'vitest';
import fixture from '../test-fixtures/model-sample-document.json';
import type { Command, CommandOutcome } from './command-types';
import { DocumentKernel, UNPAIRED_SURROGATE_MESSAGE } from './document-kernel';
import type { KernelEvent } from './document-kernel';
import { NoderaError } from './errors';
import { readGroups } from './groups';
import type { Document } from './types';

const HASH = 'a'.repeat(64);
const ASSET = { id: `sha256:${HASH}`, path: `assets/${HASH}.png`, sha256: HASH, sizeBytes: 3, mimeType: 'image/png' };

function ticking(): () => number {
  let t = Date.UTC(2026, 0, 1);
  return () => (t += 1000);
}

/** Sheet "s": root r with children a, b, c; a has a1, a2; b has b1. */
function kernel(): DocumentKernel {
  const k = DocumentKernel.createEmpty('doc', '文档', 's', '图页', 'r', '中心', undefined, { now: ticking() });
  const commands: Command[] = [
    { type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'a', title: 'A' },
    { type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'b', title: 'B' },
    { type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'c', title: 'C' },
    { type: 'node.createChild', sheetId: 's', parentId: 'a', newNodeId: 'a1', title: 'A1' },
    { type: 'node.createChild', sheetId: 's', parentId: 'a', newNodeId: 'a2', title: 'A2' },
    { type: 'node.createChild', sheetId: 's', parentId: 'b', newNodeId: 'b1', title: 'B1' },
  ];
  for (const command of commands) expect(k.apply(command).ok).toBe(true);
  return k;
}

const children = (k: DocumentKernel, id: string) => k.getNode('s', id)?.children;
const failure = (outcome: CommandOutcome) => (outcome.ok ? 'ok' : `${outcome.code} ${outcome.message}`);

describe('DocumentKernel loading and projection', () => {
  it('round-trips the sample document unchanged', () => {
    const k = DocumentKernel.fromPortable(fixture);
    expect(k.toPortable()).toEqual(fixture);
    expect(JSON.stringify(k.toPortable())).toBe(JSON.stringify(fixture));
    expect(k.listSheets().map((s) => s.id)).toEqual(['sheet-plan', 'sheet-timeline', 'sheet-empty']);
    expect(k.getNode('sheet-plan', 'risk-2a')?.parentId).toBe('risk-2');
    expect(k.getNode('sheet-plan', 'root-plan')?.parentId).toBeNull();
  });

  it('keeps its state apart from the objects it was given and hands out', () => {
    const input = structuredClone(fixture) as Document;
    const k = DocumentKernel.fromPortable(input);
    input.sheets[0]!.nodes[1]!.title = 'changed outside';
    const out = k.toPortable();
    out.sheets[0]!.nodes[1]!.children.push('ghost');
    k.getNode('sheet-plan', 'goals')!.children.push('ghost');
    expect(k.toPortable()).toEqual(fixture);
  });

  it('refuses an invalid document and a restore of another document', () => {
    expect(() => DocumentKernel.fromPortable({ ...fixture, extra: true })).toThrow(NoderaError);
    const k = DocumentKernel.fromPortable(fixture);
    expect(() => k.restore({ ...fixture, documentId: 'other' })).toThrow('不能把另一份文档恢复进当前内核');
  });

  it('restores a document of the same id, bumping the version and telling listeners', () => {
    const k = kernel();
    const events: KernelEvent[] = [];
    k.subscribe((e) => events.push(e));
    const before = k.version;
    const other = DocumentKernel.createEmpty('doc', '新标题', 'x', 'X', 'xr', 'XR').toPortable();
    k.restore(other);
    expect(k.version).toBe(before + 1);
    expect(k.listSheets()).toEqual([{ id: 'x', title: 'X', rootNodeId: 'xr' }]);
    expect(events[0]?.command).toEqual({ type: 'document.rename', title: '新标题' });
    expect(k.apply({ type: 'node.createChild', sheetId: 'x', parentId: 'xr', newNodeId: 'a', title: '' }).ok).toBe(true);
  });

  it('projects a 100,000-deep chain without overflowing the stack', () => {
    const nodes = Array.from({ length: 100_000 }, (_, i) => ({
      id: `n${i}`,
      title: '',
      children: i + 1 < 100_000 ? [`n${i + 1}`] : [],
    }));
    const doc = DocumentKernel.createEmpty('d', '', 's', '', 'n0', '').toPortable();
    doc.sheets[0]!.nodes = nodes;
    const k = DocumentKernel.fromPortable(doc);
    expect(k.toPortable().sheets[0]!.nodes).toHaveLength(100_000);
    expect(failure(k.apply({ type: 'node.move', sheetId: 's', nodeId: 'n1', placement: { parentId: 'n99999', index: 0 } }))).toBe(
      'CYCLE 不能把节点移动到自身或其后代之下',
    );
  });
});

describe('DocumentKernel.apply', () => {
  it('counts versions, stamps updatedAt from the clock and tells listeners only on success', () => {
    const k = kernel();
    const events: KernelEvent[] = [];
    const unsubscribe = k.subscribe((e) => events.push(e));
    const version = k.version;
    const stamp = k.updatedAt;
    expect(k.apply({ type: 'node.setTitle', sheetId: 's', nodeId: 'ghost', title: 'x' }).ok).toBe(false);
    expect([k.version, k.updatedAt, events.length]).toEqual([version, stamp, 0]);
    const outcome = k.apply({ type: 'node.setTitle', sheetId: 's', nodeId: 'a', title: '' });
    expect(outcome).toEqual({ ok: true, appliedTo: 'memory', affectedNodeIds: ['a'], focusNodeId: 'a' });
    expect(k.version).toBe(version + 1);
    expect(k.updatedAt > stamp).toBe(true);
    expect(k.updatedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(events).toEqual([{ type: 'applied', version: version + 1, command: expect.anything(), outcome }]);
    unsubscribe();
    k.apply({ type: 'document.rename', title: 'x' });
    expect(events).toHaveLength(1);
  });

  it.each<[string, Command, string]>([
    ['sibling of the root', { type: 'node.createSibling', sheetId: 's', referenceNodeId: 'r', newNodeId: 'n', title: '', position: 'after' }, 'ROOT_IMMUTABLE 根节点没有同级节点'],
    ['missing sheet', { type: 'node.setTitle', sheetId: 'nope', nodeId: 'a', title: '' }, 'SHEET_NOT_FOUND 图页 nope 不存在'],
    ['missing node', { type: 'node.setTitle', sheetId: 's', nodeId: 'nope', title: '' }, 'NODE_NOT_FOUND 节点 nope 不存在'],
    ['empty new id', { type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: '', title: '' }, 'DUPLICATE_ID 业务 ID 不能为空'],
    ['id in use on another kind', { type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'doc', title: '' }, 'DUPLICATE_ID 业务 ID doc 已存在'],
    ['negative index', { type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'n', title: '', index: -1 }, 'INVALID_PLACEMENT 位置索引必须是非负整数'],
    ['move under own grandchild', { type: 'node.move', sheetId: 's', nodeId: 'r', placement: { parentId: 'a1', index: 0 } }, 'ROOT_IMMUTABLE 根节点不能移动'],
    ['move under a grandchild', { type: 'node.move', sheetId: 's', nodeId: 'a', placement: { parentId: 'a1', index: 0 } }, 'CYCLE 不能把节点移动到自身或其后代之下'],
    ['move under itself', { type: 'node.move', sheetId: 's', nodeId: 'a', placement: { parentId: 'a', index: 0 } }, 'CYCLE 不能把节点移动到自身或其后代之下'],
    ['move to missing parent', { type: 'node.move', sheetId: 's', nodeId: 'a', placement: { parentId: 'zz', index: 0 } }, 'NODE_NOT_FOUND 目标父节点 zz 不存在'],
    ['after itself', { type: 'node.move', sheetId: 's', nodeId: 'a', placement: { parentId: 'r', afterSiblingId: 'a' } }, 'INVALID_PLACEMENT 相邻节点不能是被移动的节点自身'],
    ['after a stranger', { type: 'node.move', sheetId: 's', nodeId: 'a', placement: { parentId: 'r', afterSiblingId: 'b1' } }, 'INVALID_PLACEMENT 节点 b1 不是目标父节点的子节点'],
    ['fractional index', { type: 'node.move', sheetId: 's', nodeId: 'a', placement: { parentId: 'r', index: 1.5 } }, 'INVALID_PLACEMENT 位置索引必须是非负整数'],
    ['delete nothing', { type: 'node.delete', sheetId: 's', nodeIds: [] }, 'COMMAND_REJECTED 没有要删除的节点'],
    ['delete the root', { type: 'node.delete', sheetId: 's', nodeIds: ['a', 'r'] }, 'ROOT_IMMUTABLE 根节点不能删除；清空内容请使用 node.setTitle'],
    ['delete a missing node', { type: 'node.delete', sheetId: 's', nodeIds: ['a', 'zz'] }, 'NODE_NOT_FOUND 节点 zz 不存在'],
    ['last sheet', { type: 'sheet.delete', sheetId: 's' }, 'COMMAND_REJECTED 至少需要保留一个图页'],
    ['sheet moved to a negative place', { type: 'sheet.move', sheetId: 's', index: -1 }, 'INVALID_PLACEMENT 位置索引必须是非负整数'],
    ['missing sheet moved', { type: 'sheet.move', sheetId: 'nope', index: 0 }, 'SHEET_NOT_FOUND 图页 nope 不存在'],
    ['sheet and root share an id', { type: 'sheet.create', sheetId: 'x', title: '', rootNodeId: 'x', rootTitle: '', layout: { type: 'mindmap', direction: 'right' } }, 'DUPLICATE_ID 图页与根节点不能使用同一业务 ID'],
    ['sheet layout with extra key', { type: 'sheet.setLayout', sheetId: 's', layout: { type: 'mindmap', direction: 'right', x: 1 } as never }, 'COMMAND_REJECTED 布局只能包含 type 与 direction'],
    ['sheet layout type', { type: 'sheet.setLayout', sheetId: 's', layout: { type: 'logic', direction: 'right' } as never }, 'COMMAND_REJECTED 布局类型只能是 mindmap'],
    ['sheet layout direction', { type: 'sheet.setLayout', sheetId: 's', layout: { type: 'mindmap', direction: 'up' } as never }, 'COMMAND_REJECTED 布局方向只能是 right、left、both 或 down'],
    ['bad structure', { type: 'sheet.setStructure', sheetId: 's', spec: { structure: 'mindmap', direction: 'left' } }, 'COMMAND_REJECTED 图页结构或方向组合无效'],
    ['root layout override', { type: 'node.setLayoutOverride', sheetId: 's', nodeId: 'r', spec: null }, 'ROOT_IMMUTABLE 根节点布局请使用图页结构设置'],
    ['bad branch structure', { type: 'node.setLayoutOverride', sheetId: 's', nodeId: 'a', spec: { structure: 'tree', direction: 'up' } }, 'COMMAND_REJECTED 分支结构或方向组合无效'],
    ['note keys', { type: 'node.setNote', sheetId: 's', nodeId: 'a', note: { format: 'plain', text: '', x: 1 } as never }, 'COMMAND_REJECTED 备注只能包含 format 与 text'],
    ['note format', { type: 'node.setNote', sheetId: 's', nodeId: 'a', note: { format: 'html', text: '' } as never }, 'COMMAND_REJECTED 备注格式只能是 plain 或 markdown'],
    ['note text', { type: 'node.setNote', sheetId: 's', nodeId: 'a', note: { format: 'plain', text: 3 } as never }, 'COMMAND_REJECTED 备注文本必须是字符串'],
    ['style key', { type: 'node.setStyle', sheetId: 's', nodeId: 'a', style: { border: 'x' } as never }, 'COMMAND_REJECTED 不支持的样式字段 border'],
    ['style colour', { type: 'node.setStyle', sheetId: 's', nodeId: 'a', style: { backgroundColor: 'red' } }, 'COMMAND_REJECTED backgroundColor 必须是 #RGB、#RRGGBB 或 #RRGGBBAA'],
    ['style weight', { type: 'node.setStyle', sheetId: 's', nodeId: 'a', style: { fontWeight: 'heavy' } as never }, 'COMMAND_REJECTED fontWeight 只能是 normal 或 bold'],
    ['style shape', { type: 'node.setStyle', sheetId: 's', nodeId: 'a', style: { shape: 'circle' } as never }, 'COMMAND_REJECTED shape 只能是 rect、roundrect 或 pill'],
    ['link scheme', { type: 'node.setLinks', sheetId: 's', nodeId: 'a', links: [{ href: 'javascript:alert(1)' }] }, 'COMMAND_REJECTED 链接只允许 http、https 与 mailto'],
    ['link label', { type: 'node.setLinks', sheetId: 's', nodeId: 'a', links: [{ href: 'https://x.y', label: 1 } as never] }, 'COMMAND_REJECTED 链接标签必须是字符串'],
    ['offset not finite', { type: 'node.setCanvasOffset', sheetId: 's', nodeId: 'a', offset: { x: Number.NaN, y: 0 } }, 'COMMAND_REJECTED 画布位置必须是有限数字'],
    ['offset too far', { type: 'node.setCanvasOffset', sheetId: 's', nodeId: 'a', offset: { x: 0, y: -100001 } }, 'COMMAND_REJECTED 画布位置超出可编辑范围'],
    ['AI data with a function', { type: 'node.setAIData', sheetId: 's', nodeId: 'a', data: { f: (() => 1) as never } }, 'COMMAND_REJECTED AI 扩展必须是 JSON 数据'],
    ['image layout', { type: 'node.setImageLayout', sheetId: 's', nodeId: 'a', layout: { position: 'top', size: 10 } }, 'COMMAND_REJECTED 图片位置或大小无效'],
    ['relation to itself', { type: 'relation.create', sheetId: 's', relationId: 'rel', from: 'a', to: 'a' }, 'COMMAND_REJECTED 关系不能指向节点自身'],
    ['relation off the sheet', { type: 'relation.create', sheetId: 's', relationId: 'rel', from: 'a', to: 'zz' }, 'NODE_NOT_FOUND 关系的两端都必须是当前图页上的节点'],
    ['unknown relation', { type: 'relation.setLabel', sheetId: 's', relationId: 'zz', label: '' }, 'COMMAND_REJECTED 关系不存在'],
    ['relation restored on a missing sheet', { type: 'relation.restore', sheetId: 'zz', relation: { id: 'q', from: 'a', to: 'b' } }, 'SHEET_NOT_FOUND 恢复关联的图页不存在'],
    ['relation restored off the sheet', { type: 'relation.restore', sheetId: 's', relation: { id: 'q', from: 'a', to: 'zz' } }, 'COMMAND_REJECTED 恢复关联的端点或元数据无效'],
    ['unknown command', { type: 'node.explode' } as never, 'COMMAND_REJECTED 不支持的命令类型 node.explode'],
  ])('%s', (_name, command, expected) => {
    const k = kernel();
    const before = k.toPortable();
    expect(failure(k.apply(command))).toBe(expected);
    expect(k.toPortable()).toEqual(before);
  });

  it('leaves a refused sibling id unused', () => {
    const k = kernel();
    k.apply({ type: 'node.createSibling', sheetId: 's', referenceNodeId: 'r', newNodeId: 'n', title: '', position: 'after' });
    expect(k.hasId('n')).toBe(false);
    expect(k.apply({ type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'n', title: '' }).ok).toBe(true);
  });

  it('places new topics: child at a clamped index, sibling before or after', () => {
    const k = kernel();
    k.apply({ type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'x', title: '', index: 99 });
    k.apply({ type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'y', title: '', index: 0 });
    k.apply({ type: 'node.createSibling', sheetId: 's', referenceNodeId: 'b', newNodeId: 'p', title: '', position: 'before' });
    const outcome = k.apply({ type: 'node.createSibling', sheetId: 's', referenceNodeId: 'b', newNodeId: 'q', title: '', position: 'after' });
    expect(children(k, 'r')).toEqual(['y', 'a', 'p', 'b', 'q', 'c', 'x']);
    expect(outcome).toEqual({ ok: true, appliedTo: 'memory', affectedNodeIds: ['q', 'r'], focusNodeId: 'q' });
  });

  it.each<[string, Record<string, unknown>, string[]]>([
    ['index counts after the node is taken out', { index: 2 }, ['b', 'c', 'a']],
    ['afterSiblingId null puts it first', { afterSiblingId: null }, ['a', 'b', 'c']],
    ['after a sibling', { afterSiblingId: 'b' }, ['b', 'a', 'c']],
    ['index beyond the end is clamped', { index: 50 }, ['b', 'c', 'a']],
  ])('moves within a parent: %s', (_name, placement, expected) => {
    const k = kernel();
    expect(k.apply({ type: 'node.move', sheetId: 's', nodeId: 'a', placement: { parentId: 'r', ...placement } as never }).ok).toBe(true);
    expect(children(k, 'r')).toEqual(expected);
  });

  it('moves to another parent, drops the manual offset and reports the three nodes', () => {
    const k = kernel();
    k.apply({ type: 'node.setCanvasOffset', sheetId: 's', nodeId: 'a1', offset: { x: 5, y: 6 } });
    const outcome = k.apply({ type: 'node.move', sheetId: 's', nodeId: 'a1', placement: { parentId: 'b', afterSiblingId: 'b1' } });
    expect(outcome).toEqual({ ok: true, appliedTo: 'memory', affectedNodeIds: ['a1', 'a', 'b'], focusNodeId: 'a1' });
    expect(k.getNode('s', 'a1')).toEqual({ id: 'a1', title: 'A1', children: [], parentId: 'b' });
    expect(children(k, 'b')).toEqual(['b1', 'a1']);
    expect(children(k, 'a')).toEqual(['a2']);
  });

  it.each<[string, string[], string]>([
    ['next sibling survives', ['a'], 'b'],
    ['next sibling deleted too: first survivor after', ['a', 'b'], 'c'],
    ['no survivor after: nearest before', ['b', 'c'], 'a'],
    ['no sibling left: parent', ['a1', 'a2'], 'a'],
    ['a descendant listed with its ancestor', ['a1', 'a'], 'b'],
  ])('focus after delete: %s', (_name, ids, focus) => {
    const k = kernel();
    const outcome = k.apply({ type: 'node.delete', sheetId: 's', nodeIds: ids });
    expect(outcome.ok && outcome.focusNodeId).toBe(focus);
  });

  it('deletes subtrees with their ids and relations', () => {
    const k = kernel();
    k.apply({ type: 'relation.create', sheetId: 's', relationId: 'rel', from: 'a1', to: 'c', label: '看' });
    k.apply({ type: 'relation.create', sheetId: 's', relationId: 'keep', from: 'b', to: 'c' });
    const outcome = k.apply({ type: 'node.delete', sheetId: 's', nodeIds: ['a'] });
    expect(outcome.ok && outcome.affectedNodeIds).toEqual(['a', 'a1', 'a2']);
    expect(['a', 'a1', 'a2', 'rel'].map((id) => k.hasId(id))).toEqual([false, false, false, false]);
    expect(k.toPortable().sheets[0]!.relations).toEqual([{ id: 'keep', from: 'b', to: 'c' }]);
    expect(k.apply({ type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'a1', title: '' }).ok).toBe(true);
  });

  it('creates, renames, restructures, moves and deletes sheets', () => {
    const k = kernel();
    const created = k.apply({ type: 'sheet.create', sheetId: 's2', title: '二', rootNodeId: 'r2', rootTitle: '根', layout: { type: 'mindmap', direction: 'left' } });
    expect(created).toEqual({ ok: true, appliedTo: 'memory', affectedNodeIds: ['r2'], focusNodeId: 'r2' });
    k.apply({ type: 'sheet.setStructure', sheetId: 's2', spec: { structure: 'orgchart', direction: 'up' } });
    let sheet = k.toPortable().sheets[1]!;
    expect([sheet.layout, sheet.extensions]).toEqual([{ type: 'mindmap', direction: 'down' }, { 'org.nodera.layout': { structure: 'orgchart', direction: 'up' } }]);
    k.apply({ type: 'sheet.setLayout', sheetId: 's2', layout: { type: 'mindmap', direction: 'both' } });
    sheet = k.toPortable().sheets[1]!;
    expect([sheet.layout, sheet.extensions]).toEqual([{ type: 'mindmap', direction: 'both' }, undefined]);
    const order = () => k.listSheets().map((listed) => listed.id);
    expect(k.apply({ type: 'sheet.move', sheetId: 's2', index: 0 }).ok).toBe(true);
    expect(order()).toEqual(['s2', 's']);
    // A place past the end is the last place.
    expect(k.apply({ type: 'sheet.move', sheetId: 's2', index: 9 }).ok).toBe(true);
    expect(order()).toEqual(['s', 's2']);
    const deleted = k.apply({ type: 'sheet.delete', sheetId: 's' });
    expect(deleted.ok && deleted.focusNodeId).toBe('r2');
    expect(['s', 'r', 'a1'].map((id) => k.hasId(id))).toEqual([false, false, false]);
    expect(k.listSheets()).toEqual([{ id: 's2', title: '二', rootNodeId: 'r2' }]);
  });

  it('restores a whole subtree and refuses broken ones', () => {
    const k = kernel();
    const subtree = [
      { id: 'n1', title: 'top', children: ['n2'], note: { format: 'plain', text: '备注' } },
      { id: 'n2', title: 'leaf', children: [] },
    ];
    const restore = (nodes: unknown[], index = 1): CommandOutcome =>
      k.apply({ type: 'node.restoreSubtree', sheetId: 's', parentId: 'r', index, nodes: nodes as never });
    expect(failure(restore([]))).toBe('INVALID_PLACEMENT 恢复子树需要有效位置和节点');
    expect(failure(restore(subtree, -1))).toBe('INVALID_PLACEMENT 恢复子树需要有效位置和节点');
    expect(failure(restore([subtree[0], subtree[0]]))).toBe('DUPLICATE_ID 恢复子树有重复标识');
    expect(failure(restore([{ ...subtree[1], id: 'a' }, subtree[0]]))).toBe('DUPLICATE_ID 业务 ID a 已存在');
    expect(failure(restore([subtree[0]]))).toBe('COMMAND_REJECTED 只能恢复一棵完整子树');
    expect(failure(restore([...subtree, { id: 'n3', title: '', children: [] }]))).toBe('COMMAND_REJECTED 只能恢复一棵完整子树');
    expect(
      failure(restore([{ id: 'n1', title: '', children: [] }, { id: 'x', title: '', children: ['y'] }, { id: 'y', title: '', children: ['x'] }])),
    ).toBe('COMMAND_REJECTED 只能恢复一棵完整子树');
    expect(failure(restore([subtree[0], { ...subtree[1], style: { color: 'red' } }]))).toBe('COMMAND_REJECTED 恢复子树的结构、资源或元数据无效');
    expect(failure(restore([subtree[0], { ...subtree[1], assetIds: [`sha256:${HASH}`] }]))).toBe('COMMAND_REJECTED 恢复子树的结构、资源或元数据无效');
    expect(failure(restore([subtree[0], { ...subtree[1], parentId: 'r' }]))).toBe('COMMAND_REJECTED 恢复子树的结构、资源或元数据无效');
    expect(k.hasId('n1')).toBe(false);
    k.apply({ type: 'asset.attach', sheetId: 's', nodeId: 'c', asset: { ...ASSET } });
    expect(restore([{ id: 'p', title: '', children: [], assetIds: [ASSET.id] }], 9)).toMatchObject({ ok: true });
    expect(restore(subtree)).toEqual({ ok: true, appliedTo: 'memory', affectedNodeIds: ['n1', 'n2', 'r'], focusNodeId: 'n1' });
    expect(children(k, 'r')).toEqual(['a', 'n1', 'b', 'c', 'p']);
    expect(k.getNode('s', 'n2')?.parentId).toBe('n1');
  });

  it('cancels a fresh empty topic only when that is safe', () => {
    const cancel = (k: DocumentKernel, nodeId: string, outbound = 'never_outbound', typed = false) =>
      failure(k.apply({ type: 'node.cancelLocalCreate', sheetId: 's', nodeId, outbound, hasTypedInCreateSession: typed }));
    const k = kernel();
    k.apply({ type: 'node.createChild', sheetId: 's', parentId: 'c', newNodeId: 'e', title: '  ' });
    expect(cancel(k, 'e', 'outbound')).toBe('CANCEL_NOT_SAFE 节点已进入出站发布流程，取消新建只退出编辑');
    expect(cancel(k, 'e', 'maybe')).toBe('CANCEL_NOT_SAFE 无法证明节点从未出站，取消新建只退出编辑');
    expect(cancel(k, 'e', undefined, true)).toBe('CANCEL_NOT_SAFE 创建流程中已有过输入，取消新建只退出编辑并保留节点');
    expect(cancel(k, 'r')).toBe('ROOT_IMMUTABLE 根节点不能作为新建取消清理');
    expect(cancel(k, 'a1')).toBe('CANCEL_NOT_SAFE 节点仍有用户内容，不能自动清理');
    expect(cancel(k, 'b')).toBe('CANCEL_NOT_SAFE 节点仍有用户内容，不能自动清理');
    k.apply({ type: 'node.setLinks', sheetId: 's', nodeId: 'e', links: [{ href: 'https://example.com' }] });
    expect(cancel(k, 'e')).toBe('CANCEL_NOT_SAFE 节点仍有链接，不能自动清理');
    k.apply({ type: 'node.setLinks', sheetId: 's', nodeId: 'e', links: [] });
    k.apply({ type: 'relation.create', sheetId: 's', relationId: 'rel', from: 'e', to: 'a' });
    expect(cancel(k, 'e')).toBe('CANCEL_NOT_SAFE 节点仍被关系引用，不能自动清理');
    k.apply({ type: 'relation.delete', sheetId: 's', relationId: 'rel' });
    expect(cancel(k, 'e')).toBe('ok');
    expect(k.hasId('e')).toBe(false);
  });

  it('stores node content in its portable form and removes it again', () => {
    const k = kernel();
    const apply = (command: Command) => expect(k.apply(command).ok).toBe(true);
    apply({ type: 'node.setNote', sheetId: 's', nodeId: 'a', note: { format: 'markdown', text: '*x*' } });
    apply({ type: 'node.setStyle', sheetId: 's', nodeId: 'a', style: {} });
    apply({ type: 'node.setLinks', sheetId: 's', nodeId: 'a', links: [{ href: 'mailto:a@b.c', label: '信' }] });
    apply({ type: 'node.setLayoutOverride', sheetId: 's', nodeId: 'a', spec: { structure: 'tree', direction: 'both' } });
    apply({ type: 'node.setCanvasOffset', sheetId: 's', nodeId: 'a', offset: { x: -0, y: 3 } });
    apply({ type: 'node.setAIData', sheetId: 's', nodeId: 'a', data: { drafts: [1, 2] } });
    expect(k.getNode('s', 'a')).toEqual({
      id: 'a',
      title: 'A',
      children: ['a1', 'a2'],
      parentId: 'r',
      note: { format: 'markdown', text: '*x*' },
      links: [{ href: 'mailto:a@b.c', label: '信' }],
      style: {},
      extensions: {
        'org.nodera.layout': { structure: 'tree', direction: 'both' },
        'org.nodera.canvas': { x: 0, y: 3 },
        'org.nodera.ai': { drafts: [1, 2] },
      },
    });
    apply({ type: 'node.setNote', sheetId: 's', nodeId: 'a', note: null });
    apply({ type: 'node.setStyle', sheetId: 's', nodeId: 'a', style: null });
    apply({ type: 'node.setLinks', sheetId: 's', nodeId: 'a', links: [] });
    apply({ type: 'node.setLayoutOverride', sheetId: 's', nodeId: 'a', spec: null });
    apply({ type: 'node.setCanvasOffset', sheetId: 's', nodeId: 'a', offset: { x: 0, y: 0 } });
    apply({ type: 'node.setAIData', sheetId: 's', nodeId: 'a', data: null });
    expect(k.getNode('s', 'a')).toEqual({ id: 'a', title: 'A', children: ['a1', 'a2'], parentId: 'r' });
  });

  it('renames, stores document AI data and picture layouts in their stored form', () => {
    const k = kernel();
    expect(k.apply({ type: 'document.rename', title: '新名' })).toEqual({ ok: true, appliedTo: 'memory', affectedNodeIds: [] });
    k.apply({ type: 'sheet.rename', sheetId: 's', title: '新图页' });
    k.apply({ type: 'document.setAIData', data: { model: 'x', steps: [1, { a: null }] } });
    k.apply({ type: 'node.setImageLayout', sheetId: 's', nodeId: 'b', layout: { position: 'left', size: 64, extra: 1 } as never });
    const doc = k.toPortable();
    expect([doc.title, doc.sheets[0]!.title]).toEqual(['新名', '新图页']);
    expect(doc.extensions).toEqual({ 'org.nodera.ai': { model: 'x', steps: [1, { a: null }] } });
    expect(k.getNode('s', 'b')?.extensions).toEqual({ 'org.nodera.image-layout': { position: 'left', size: 64 } });
    k.apply({ type: 'document.setAIData', data: null });
    k.apply({ type: 'node.setImageLayout', sheetId: 's', nodeId: 'b', layout: null });
    expect(k.toPortable().extensions).toBeUndefined();
    expect(k.getNode('s', 'b')?.extensions).toBeUndefined();
    expect(failure(k.apply({ type: 'document.rename', title: 5 as never }))).toBe('COMMAND_REJECTED title 必须是字符串');
  });

  it('keeps relation labels and curves in their stored form', () => {
    const k = kernel();
    k.apply({ type: 'relation.create', sheetId: 's', relationId: 'rel', from: 'a', to: 'c', label: '因' });
    expect(failure(k.apply({ type: 'relation.create', sheetId: 's', relationId: 'rel', from: 'b', to: 'c' }))).toBe('DUPLICATE_ID 业务 ID rel 已存在');
    expect(failure(k.apply({ type: 'relation.setCurve', sheetId: 's', relationId: 'rel', curve: { c2: { x: 1e9, y: 0 } } }))).toBe(
      'COMMAND_REJECTED 终点控制点坐标超出画布允许范围',
    );
    k.apply({ type: 'relation.setCurve', sheetId: 's', relationId: 'rel', curve: { c1: { x: 2.6, y: -1.2 }, fromSide: 'top' } });
    k.apply({ type: 'relation.setLabel', sheetId: 's', relationId: 'rel', label: '' });
    expect(k.toPortable().sheets[0]!.relations).toEqual([
      { id: 'rel', from: 'a', to: 'c', extensions: { 'org.nodera.curve': { c1: { x: 3, y: -1 }, fromSide: 'top' } } },
    ]);
    k.apply({ type: 'relation.setCurve', sheetId: 's', relationId: 'rel', curve: null });
    expect(k.toPortable().sheets[0]!.relations).toEqual([{ id: 'rel', from: 'a', to: 'c' }]);
    k.apply({ type: 'relation.delete', sheetId: 's', relationId: 'rel' });
    expect(k.apply({ type: 'relation.restore', sheetId: 's', relation: { id: 'rel', from: 'a', to: 'b', label: '回' } }).ok).toBe(true);
    expect(k.toPortable().sheets[0]!.relations).toEqual([{ id: 'rel', from: 'a', to: 'b', label: '回' }]);
  });
});

describe('groups', () => {
  const groupsOf = (k: DocumentKernel) => readGroups(k.toPortable().sheets[0]!.extensions);
  const frame = (k: DocumentKernel, start: string, end: string, id = 'bnd') =>
    k.apply({ type: 'boundary.create', sheetId: 's', boundary: { id, parentId: 'r', startNodeId: start, endNodeId: end } });

  it.each<[string, Command, [string, string] | null]>([
    ['deleting the middle one shrinks it', { type: 'node.delete', sheetId: 's', nodeIds: ['b'] }, ['a', 'c']],
    ['deleting all three drops it', { type: 'node.delete', sheetId: 's', nodeIds: ['a', 'b', 'c'] }, null],
    ['moving the first away shrinks it', { type: 'node.move', sheetId: 's', nodeId: 'a', placement: { parentId: 'b', index: 0 } }, ['b', 'c']],
    ['moving within the parent keeps the members', { type: 'node.move', sheetId: 's', nodeId: 'a', placement: { parentId: 'r', index: 2 } }, ['b', 'a']],
    ['a move elsewhere leaves it alone', { type: 'node.move', sheetId: 's', nodeId: 'a1', placement: { parentId: 'b', index: 0 } }, ['a', 'c']],
  ])('%s', (_name, command, ends) => {
    const k = kernel();
    expect(frame(k, 'c', 'a')).toEqual({ ok: true, appliedTo: 'memory', affectedNodeIds: ['a', 'c'] });
    expect(k.apply(command).ok).toBe(true);
    const boundaries = groupsOf(k).boundaries;
    expect(boundaries.map((b) => [b.startNodeId, b.endNodeId])).toEqual(ends ? [ends] : []);
    if (!ends) expect(k.toPortable().sheets[0]!.extensions).toBeUndefined();
  });

  it('drops groups whose parent was deleted, keeps the root frame', () => {
    const k = kernel();
    k.apply({ type: 'boundary.create', sheetId: 's', boundary: { id: 'root-frame', parentId: null, startNodeId: 'r', endNodeId: 'r' } });
    k.apply({ type: 'summary.create', sheetId: 's', summary: { id: 'sum', parentId: 'a', startNodeId: 'a1', endNodeId: 'a2', title: '' } });
    k.apply({ type: 'node.delete', sheetId: 's', nodeIds: ['a'] });
    expect(groupsOf(k)).toEqual({ boundaries: [{ id: 'root-frame', parentId: null, startNodeId: 'r', endNodeId: 'r' }], summaries: [] });
  });

  it.each<[string, Command, string]>([
    ['id taken by a topic', { type: 'boundary.create', sheetId: 's', boundary: { id: 'a', parentId: 'r', startNodeId: 'a', endNodeId: 'b' } }, 'DUPLICATE_ID 业务 ID a 已存在'],
    ['id taken by a group', { type: 'summary.create', sheetId: 's', summary: { id: 'bnd', parentId: 'r', startNodeId: 'a', endNodeId: 'b', title: '' } }, 'DUPLICATE_ID 业务 ID bnd 已存在'],
    ['summary without parent', { type: 'summary.create', sheetId: 's', summary: { id: 'q', parentId: null as never, startNodeId: 'a', endNodeId: 'b', title: '' } }, 'COMMAND_REJECTED 概要必须归属于一个父节点'],
    ['root frame off the root', { type: 'boundary.create', sheetId: 's', boundary: { id: 'q', parentId: null, startNodeId: 'a', endNodeId: 'r' } }, 'COMMAND_REJECTED 根节点外框的起止节点必须为根节点'],
    ['missing parent', { type: 'boundary.create', sheetId: 's', boundary: { id: 'q', parentId: 'zz', startNodeId: 'a', endNodeId: 'b' } }, 'COMMAND_REJECTED 父节点 zz 不存在'],
    ['ends under different parents', { type: 'boundary.create', sheetId: 's', boundary: { id: 'q', parentId: 'r', startNodeId: 'a', endNodeId: 'b1' } }, 'COMMAND_REJECTED 外框或概要的起止节点必须是同一父节点的子节点'],
    ['boundary title', { type: 'boundary.create', sheetId: 's', boundary: { id: 'q', parentId: 'r', startNodeId: 'a', endNodeId: 'b', title: 5 as never } }, 'COMMAND_REJECTED 外框标题必须是字符串'],
    ['boundary colour', { type: 'boundary.create', sheetId: 's', boundary: { id: 'q', parentId: 'r', startNodeId: 'a', endNodeId: 'b', color: '#abc' } }, 'COMMAND_REJECTED 外框颜色必须是 #RRGGBB'],
    ['boundary shape', { type: 'boundary.create', sheetId: 's', boundary: { id: 'q', parentId: 'r', startNodeId: 'a', endNodeId: 'b', shape: 'wavy' as never } }, 'COMMAND_REJECTED 外框样式无效'],
    ['summary title', { type: 'summary.create', sheetId: 's', summary: { id: 'q', parentId: 'r', startNodeId: 'a', endNodeId: 'b' } as never }, 'COMMAND_REJECTED 概要标题必须是字符串'],
    ['summary colour', { type: 'summary.create', sheetId: 's', summary: { id: 'q', parentId: 'r', startNodeId: 'a', endNodeId: 'b', title: '', color: 'red' } }, 'COMMAND_REJECTED 概要颜色必须是 #RRGGBB'],
    ['update unknown boundary', { type: 'boundary.update', sheetId: 's', boundaryId: 'zz' }, 'COMMAND_REJECTED 外框不存在'],
    ['delete unknown summary', { type: 'summary.delete', sheetId: 's', summaryId: 'zz' }, 'COMMAND_REJECTED 概要不存在'],
    ['update with a bad end', { type: 'boundary.update', sheetId: 's', boundaryId: 'bnd', endNodeId: 'a1' }, 'COMMAND_REJECTED 外框或概要的起止节点必须是同一父节点的子节点'],
  ])('refuses %s', (_name, command, expected) => {
    const k = kernel();
    frame(k, 'a', 'b');
    expect(failure(k.apply(command))).toBe(expected);
  });

  it('updates titles, colours and ends of boundaries and summaries', () => {
    const k = kernel();
    frame(k, 'a', 'b');
    k.apply({ type: 'boundary.update', sheetId: 's', boundaryId: 'bnd', endNodeId: 'c', title: '框', color: '#112233', shape: 'brackets' });
    k.apply({ type: 'boundary.update', sheetId: 's', boundaryId: 'bnd', title: '', color: null });
    k.apply({ type: 'summary.create', sheetId: 's', summary: { id: 'sum', parentId: 'r', startNodeId: 'b', endNodeId: 'a', title: '概', color: '#445566' } });
    k.apply({ type: 'summary.update', sheetId: 's', summaryId: 'sum', color: null });
    expect(groupsOf(k)).toEqual({
      boundaries: [{ id: 'bnd', parentId: 'r', startNodeId: 'a', endNodeId: 'c', shape: 'brackets' }],
      summaries: [{ id: 'sum', parentId: 'r', startNodeId: 'a', endNodeId: 'b', title: '概' }],
    });
    k.apply({ type: 'boundary.delete', sheetId: 's', boundaryId: 'bnd' });
    k.apply({ type: 'summary.delete', sheetId: 's', summaryId: 'sum' });
    expect(k.toPortable().sheets[0]!.extensions).toBeUndefined();
  });
});

describe('assets', () => {
  it('shares one entry between nodes and drops it with the last reference', () => {
    const k = kernel();
    const attach = (nodeId: string) => k.apply({ type: 'asset.attach', sheetId: 's', nodeId, asset: { ...ASSET } });
    const detach = (nodeId: string) => k.apply({ type: 'asset.detach', sheetId: 's', nodeId, assetId: ASSET.id });
    attach('a');
    attach('b');
    attach('b');
    expect(k.toPortable().assets).toEqual([ASSET]);
    expect(k.getNode('s', 'b')?.assetIds).toEqual([ASSET.id]);
    detach('a');
    expect(k.toPortable().assets).toHaveLength(1);
    expect(k.getNode('s', 'a')?.assetIds).toBeUndefined();
    expect(failure(detach('a'))).toBe('COMMAND_REJECTED 节点没有这个附件');
    detach('b');
    expect(k.toPortable().assets).toEqual([]);
  });

  it.each<[string, Record<string, unknown>, string]>([
    ['unknown field', { ...ASSET, url: 'x' }, '不支持的资源字段 url'],
    ['id not the hash', { ...ASSET, id: `sha256:${'b'.repeat(64)}` }, '资源 ID 必须与 sha256 一致'],
    ['path form', { ...ASSET, path: `files/${HASH}.png` }, '资源路径必须是 assets/<sha256>.<ext>'],
    ['path of another hash', { ...ASSET, path: `assets/${'b'.repeat(64)}.png` }, '资源路径必须包含同一 sha256'],
    ['size', { ...ASSET, sizeBytes: 2 ** 53 }, '资源大小无效'],
    ['type', { ...ASSET, mimeType: 'text/html' }, '不支持的附件类型'],
    ['original name', { ...ASSET, originalName: 1 }, '资源原始文件名必须是字符串'],
    ['extension key', { ...ASSET, extensions: { bad: 1 } }, '资源的扩展键名 bad 无效'],
    ['extension value', { ...ASSET, extensions: { 'a.b': Number.POSITIVE_INFINITY } }, '资源的扩展值必须是 JSON 数据'],
    ['same id, other path', { ...ASSET, path: `assets/${HASH}.jpg` }, '同一资源 ID 的内容摘要不一致'],
  ])('refuses %s', (_name, asset, message) => {
    const k = kernel();
    k.apply({ type: 'asset.attach', sheetId: 's', nodeId: 'a', asset: { ...ASSET } });
    expect(failure(k.apply({ type: 'asset.attach', sheetId: 's', nodeId: 'b', asset: asset as never }))).toBe(`COMMAND_REJECTED ${message}`);
  });
});

describe('applyBatch', () => {
  it('changes nothing when a later command is refused', () => {
    const k = kernel();
    const before = k.toPortable();
    const version = k.version;
    const outcome = k.applyBatch([
      { type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'n1', title: '' },
      { type: 'node.setTitle', sheetId: 's', nodeId: 'n1', title: 'x' },
      { type: 'node.delete', sheetId: 's', nodeIds: ['r'] },
    ]);
    expect(failure(outcome)).toBe('ROOT_IMMUTABLE 根节点不能删除；清空内容请使用 node.setTitle');
    expect(k.toPortable()).toEqual(before);
    expect([k.version, k.hasId('n1')]).toEqual([version, false]);
  });

  it('makes one change of a batch, with the union of affected nodes and the last focus', () => {
    const k = kernel();
    const events: KernelEvent[] = [];
    k.subscribe((e) => events.push(e));
    const outcome = k.applyBatch([
      { type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'n1', title: '' },
      { type: 'node.setTitle', sheetId: 's', nodeId: 'a', title: 'x' },
    ]);
    expect(outcome).toMatchObject({ ok: true, changed: true, affectedNodeIds: ['n1', 'r', 'a'], focusNodeId: 'a' });
    expect(events).toHaveLength(1);
    expect(events[0]!.commands).toHaveLength(2);
  });

  it('treats a batch that ends where it started as no change, keeping updatedAt', () => {
    const k = kernel();
    const events: KernelEvent[] = [];
    k.subscribe((e) => events.push(e));
    const [version, stamp] = [k.version, k.updatedAt];
    const outcome = k.applyBatch([
      { type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: 'tmp', title: '' },
      { type: 'node.setTitle', sheetId: 's', nodeId: 'tmp', title: 'typed' },
      { type: 'node.setTitle', sheetId: 's', nodeId: 'a', title: 'changed' },
      { type: 'node.delete', sheetId: 's', nodeIds: ['tmp'] },
      { type: 'node.setTitle', sheetId: 's', nodeId: 'a', title: 'A' },
      { type: 'node.setStyle', sheetId: 's', nodeId: 'b', style: null },
    ]);
    expect(outcome).toMatchObject({ ok: true, changed: false, affectedNodeIds: [] });
    expect([k.version, k.updatedAt, events.length, k.hasId('tmp')]).toEqual([version, stamp, 0, false]);
    expect(k.applyBatch([])).toMatchObject({ ok: true, changed: false, affectedNodeIds: [] });
  });

  it('still sees a change made through records that were replaced within the batch', () => {
    const k = kernel();
    const outcome = k.applyBatch([
      { type: 'node.setTitle', sheetId: 's', nodeId: 'c', title: 'new title' },
      { type: 'node.delete', sheetId: 's', nodeIds: ['c'] },
      { type: 'node.restoreSubtree', sheetId: 's', parentId: 'r', index: 2, nodes: [{ id: 'c', title: 'new title', children: [] }] },
    ]);
    expect(outcome).toMatchObject({ ok: true, changed: true });
    expect(k.getNode('s', 'c')?.title).toBe('new title');
    const same = k.applyBatch([
      { type: 'node.delete', sheetId: 's', nodeIds: ['c'] },
      { type: 'node.restoreSubtree', sheetId: 's', parentId: 'r', index: 2, nodes: [{ id: 'c', title: 'new title', children: [] }] },
    ]);
    expect(same).toMatchObject({ ok: true, changed: false });
  });

  it('refuses lone surrogates in strings and keys', () => {
    const k = kernel();
    for (const commands of [
      [{ type: 'node.setTitle', sheetId: 's', nodeId: 'a', title: 'bad \uD800' }],
      [{ type: 'node.setAIData', sheetId: 's', nodeId: 'a', data: { ['\uDC00key']: 1 } }],
    ] as Command[][]) {
      expect(failure(k.applyBatch(commands))).toBe(`FORMAT_INVALID ${UNPAIRED_SURROGATE_MESSAGE}`);
    }
    expect(k.applyBatch([{ type: 'node.setTitle', sheetId: 's', nodeId: 'a', title: '😀 paired' }]).ok).toBe(true);
  });
});

describe('keys that name object internals stay plain data', () => {
  it('accepts "__proto__" and "constructor" as ids and extension payload keys', () => {
    const k = kernel();
    for (const id of ['__proto__', 'constructor', 'toString']) {
      expect(k.apply({ type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: id, title: id }).ok).toBe(true);
      expect(k.getNode('s', id)?.title).toBe(id);
    }
    expect(failure(k.apply({ type: 'node.createChild', sheetId: 's', parentId: 'r', newNodeId: '__proto__', title: '' }))).toBe(
      'DUPLICATE_ID 业务 ID __proto__ 已存在',
    );
    const data = JSON.parse('{"__proto__": {"polluted": true}, "constructor": 1}') as never;
    expect(k.apply({ type: 'document.setAIData', data }).ok).toBe(true);
    const ai = k.toPortable().extensions!['org.nodera.ai'] as Record<string, unknown>;
    expect(Object.getPrototypeOf(ai)).toBe(Object.prototype);
    expect(Object.keys(ai)).toEqual(['__proto__', 'constructor']);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    const round = DocumentKernel.fromPortable(JSON.parse(JSON.stringify(k.toPortable())));
    expect(round.toPortable()).toEqual(k.toPortable());
    expect(round.getNode('s', 'constructor')?.parentId).toBe('r');
  });

  it('carries "__proto__" and "constructor" theme tokens of a loaded document as data', () => {
    const text = JSON.stringify(fixture).replace(
      '"tokens":{',
      '"tokens":{"__proto__":"#000000","constructor":"x","toString":"#111111",',
    );
    const k = DocumentKernel.fromPortable(JSON.parse(text));
    const theme = k.toPortable().theme!;
    expect(Object.getPrototypeOf(theme.tokens)).toBe(Object.prototype);
    expect(Object.keys(theme.tokens).slice(0, 3)).toEqual(['__proto__', 'constructor', 'toString']);
    expect(JSON.stringify(k.toPortable())).toBe(text);
  });

  it('refuses "__proto__" as a theme token without touching prototypes', () => {
    const k = kernel();
    const theme = JSON.parse('{"id":"t","tokens":{"__proto__":"#000000"}}') as never;
    expect(failure(k.apply({ type: 'document.setTheme', theme }))).toBe('COMMAND_REJECTED 不支持的图面样式项 __proto__');
    expect(k.toPortable().theme).toBeUndefined();
  });
});
