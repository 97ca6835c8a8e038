import { describe, expect, it } from 'vitest';
import type { Document, Node, Sheet, Theme } from '../../model/index';
import { oneSheetDocument } from '../../test-fixtures/one-sheet-document';
import { buildSheetScene, sceneTooLargeMessage } from './build-sheet-scene';
import { mixColour } from './mix-colour';
import { branchSlot } from './branch-colours';

function doc(sheet: Sheet, theme?: Theme): Document {
  return oneSheetDocument(sheet, theme ? { theme } : {});
}

function sheetOf(nodes: Node[], extra: Partial<Sheet> = {}): Sheet {
  return { id: 's', title: '页', rootNodeId: nodes[0]!.id, layout: { type: 'mindmap', direction: 'right' }, nodes, ...extra };
}

const fixed = (w: number, h = 40) => () => ({ width: w, height: h });

describe('mixColour', () => {
  it.each([
    ['#E8F2ED', '#173F32', 0.08, '#d7e4de'],
    ['#000000', '#ffffff', 0.5, '#808080'],
    ['#ABCDEF', '#000000', 0, '#abcdef'],
    ['red', '#000000', 0.5, 'red'],
    ['#000000', '#12', 0.5, '#000000'],
  ])('%s with %s at %s', (a, b, t, want) => expect(mixColour(a, b, t)).toBe(want));
});

describe('buildSheetScene failures', () => {
  const one = sheetOf([{ id: 'r', title: 'Root', children: [] }]);
  it('refuses a cancelled build before doing anything', () => {
    expect(buildSheetScene(doc(one), one, { signal: { aborted: true } })).toEqual({
      ok: false,
      code: 'cancelled',
      message: '导出已取消',
    });
  });
  it('refuses a branch scope whose topic is not on the sheet', () => {
    const r = buildSheetScene(doc(one), one, { scope: { kind: 'branch', sheetId: 's', nodeId: 'nope' } });
    expect(r).toEqual({ ok: false, code: 'node-not-found', message: '导出范围找不到节点' });
  });
  it('passes content of 4048 before the margin pass and fails after it with the final size', () => {
    const s = sheetOf([{ id: 'r', title: 'x', children: [] }]);
    const r = buildSheetScene(doc(s), s, { measure: fixed(4048) });
    expect(r).toEqual({ ok: false, code: 'scene-too-large', message: sceneTooLargeMessage(4112, 104, 4096) });
    expect(sceneTooLargeMessage(4112, 104, 4096)).toBe('图像 4112×104 超过单边上限 4096');
    const fits = buildSheetScene(doc(s), s, { measure: fixed(4032) });
    expect(fits.ok && fits.scene.width).toBe(4096);
  });
  it('fails before the margin pass when the padded content is already too large', () => {
    const s = sheetOf([{ id: 'r', title: 'x', children: [] }]);
    expect(buildSheetScene(doc(s), s, { measure: fixed(5000) })).toMatchObject({
      code: 'scene-too-large',
      message: '图像 5048×88 超过单边上限 4096',
    });
  });
  it('calls an empty layout an empty scene', () => {
    const s = sheetOf([{ id: 'r', title: 'x', children: [] }]);
    expect(buildSheetScene(doc(s), s, { measure: fixed(0, 0), padding: 0 })).toEqual({
      ok: false,
      code: 'scene-empty',
      message: '布局结果为空',
    });
  });
});

describe('buildSheetScene output', () => {
  const tree = sheetOf([
    { id: 'r', title: 'Root', children: ['a', 'b'] },
    { id: 'a', title: 'A', children: ['a1'], style: { color: '#112233' } },
    { id: 'a1', title: 'A1', children: [], style: { shape: 'pill', fontWeight: 'bold' } },
    { id: 'b', title: 'B', children: [] },
  ]);

  it('places the picture with padding 24 and a margin of 8 and resolves the default colours', () => {
    const r = buildSheetScene(doc(tree), tree, { measure: fixed(100) });
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    const { scene } = r;
    const root = scene.nodes[0]!;
    expect(scene.nodes.map((n) => n.id)).toEqual(['r', 'a', 'a1', 'b']);
    expect(Math.min(...scene.nodes.map((n) => n.rect.x))).toBe(32);
    expect(Math.min(...scene.nodes.map((n) => n.rect.y))).toBe(32);
    expect(root).toMatchObject({ backgroundColor: '#E8F2ED', color: '#173F32', borderColor: '#173F32', radius: 8, borderWidth: 1 });
    expect(root.childIds).toEqual(['a', 'b']);
    // A custom text colour is also the frame colour.
    expect(scene.nodes[1]).toMatchObject({ color: '#112233', borderColor: '#112233' });
    expect(scene.nodes[2]).toMatchObject({ radius: 20, bold: true });
    expect(scene.edges).toHaveLength(3);
    expect(scene.edges.every((e) => e.kind === 'branch' && e.color === '#71947F' && e.width === 1.5)).toBe(true);
    expect(scene).toMatchObject({ canvasColor: '#FAFBF8', relationColor: '#5F6F67', labelRadius: -1, labelStroke: 1 });
  });

  it('colours connectors by the branch slot and the root by the root tokens', () => {
    const theme: Theme = {
      id: 't',
      tokens: {
        'root.surface': '#000001',
        'branch.color': '#000002',
        [`branch.${branchSlot('a')}`]: '#0000aa',
        'node.border.style': 'double',
        'node.border.width': '4px',
        'line.style': 'dashed',
      },
    };
    const r = buildSheetScene(doc(tree, theme), tree, { measure: fixed(100) });
    if (!r.ok) throw new Error(r.message);
    const [root, , a1] = r.scene.nodes;
    // The root's frame falls back to its surface when no root border is set.
    expect(root).toMatchObject({ backgroundColor: '#000001', borderColor: '#000001', borderWidth: 1, borderInset: 3 });
    expect(a1!.backgroundColor).toBe('#E8F2ED');
    const colourTo = (id: string) => {
      const box = r.scene.nodes.find((n) => n.id === id)!.rect;
      return r.scene.edges.find((e) => e.cubic.x2 === box.x && e.cubic.y2 === box.y + box.height / 2)!.color;
    };
    expect(colourTo('a1')).toBe('#0000aa');
    if (branchSlot('b') !== branchSlot('a')) expect(colourTo('b')).toBe('#000002');
    expect(r.scene.edges[0]!.dash).toEqual([8, 6]);
  });

  it('exports collapsed branches and the branch scope with the branch root\'s own structure', () => {
    const s = sheetOf(
      [
        { id: 'r', title: 'Root', children: ['a'] },
        {
          id: 'a',
          title: 'A',
          children: ['a1', 'a2'],
          extensions: { 'org.nodera.layout': { structure: 'fishbone', direction: 'right' } },
        },
        { id: 'a1', title: 'A1', children: [] },
        { id: 'a2', title: 'A2', children: [] },
      ],
      { extensions: { 'org.nodera.layout': { structure: 'mindmap', direction: 'both' } } },
    );
    const r = buildSheetScene(doc(s), s, { scope: { kind: 'branch', sheetId: 's', nodeId: 'a' }, measure: fixed(100) });
    if (!r.ok) throw new Error(r.message);
    expect(r.scene.nodes.map((n) => n.id)).toEqual(['a', 'a1', 'a2']);
    const kinds = new Set((r.scene.decorations ?? []).map((d) => d.kind));
    expect(kinds.has('fishbone-spine')).toBe(true);
    // The branch root is the export root and takes the root's colours.
    expect(r.scene.nodes[0]!.childIds).toEqual(['a1', 'a2']);
  });

  it('draws table headers in the surface mixed 8% towards the frame colour, with square solid frames', () => {
    const s = sheetOf(
      [
        { id: 'r', title: 'Root', children: ['a', 'b'] },
        { id: 'a', title: 'A', children: ['a1'] },
        { id: 'a1', title: 'A1', children: [] },
        { id: 'b', title: 'B', children: [] },
      ],
      { extensions: { 'org.nodera.layout': { structure: 'treetable', direction: 'right' } } },
    );
    const theme: Theme = { id: 't', tokens: { 'node.border.style': 'none' } };
    const r = buildSheetScene(doc(s, theme), s, { measure: fixed(100) });
    if (!r.ok) throw new Error(r.message);
    const headers = r.scene.nodes.filter((n) => n.tableHeader);
    expect(headers.length).toBeGreaterThan(0);
    for (const h of headers) expect(h).toMatchObject({ backgroundColor: '#d7e4de', radius: 0, borderWidth: 1, bold: true });
    const frame = r.scene.decorations?.find((d) => d.kind === 'table-frame');
    expect(frame).toMatchObject({ color: '#173F32', width: 1.25 });
  });

  it('adds relations after the connectors, with the relation style and a placed label, only between exported topics', () => {
    const s = sheetOf(
      [
        { id: 'r', title: 'Root', children: ['a', 'b'] },
        { id: 'a', title: 'A', children: ['a1'] },
        { id: 'a1', title: 'A1', children: [] },
        { id: 'b', title: 'B', children: [] },
      ],
      {
        relations: [
          { id: 'x', from: 'a1', to: 'b', label: '  depends \n on ' },
          { id: 'y', from: 'a', to: 'a1' },
          { id: 'self', from: 'b', to: 'b' },
        ],
      },
    );
    const r = buildSheetScene(doc(s), s, { measure: fixed(100) });
    if (!r.ok) throw new Error(r.message);
    const relations = r.scene.edges.filter((e) => e.kind === 'relation');
    expect(r.scene.edges.slice(0, 3).every((e) => e.kind === 'branch')).toBe(true);
    expect(relations).toHaveLength(2);
    expect(relations[0]).toMatchObject({ color: '#5F6F67', width: 1.5, dash: [4, 3], label: 'depends on' });
    expect(relations[0]!.labelFrame).toMatchObject({ height: 20 });
    expect(relations[1]!.label).toBeUndefined();
    // A branch export keeps only relations whose two ends are inside it.
    const branch = buildSheetScene(doc(s), s, { scope: { kind: 'branch', sheetId: 's', nodeId: 'a' }, measure: fixed(100) });
    if (!branch.ok) throw new Error(branch.message);
    expect(branch.scene.edges.filter((e) => e.kind === 'relation')).toHaveLength(1);
  });

  it('draws boundaries and summaries in their own or the branch colour, and includes them in the picture', () => {
    const s = sheetOf(
      [
        { id: 'r', title: 'Root', children: ['a', 'b', 'c'] },
        { id: 'a', title: 'A', children: [] },
        { id: 'b', title: 'B', children: [] },
        { id: 'c', title: 'C', children: [] },
      ],
      {
        extensions: {
          'org.nodera.groups': {
            boundaries: [{ id: 'bd', parentId: 'r', startNodeId: 'a', endNodeId: 'b', title: 'Frame', color: '#aa0000' }],
            summaries: [{ id: 'sm', parentId: 'r', startNodeId: 'b', endNodeId: 'c', title: '' }],
          },
        },
      },
    );
    const r = buildSheetScene(doc(s), s, { measure: fixed(100) });
    if (!r.ok) throw new Error(r.message);
    expect(r.scene.boundaries).toHaveLength(1);
    expect(r.scene.boundaries![0]).toMatchObject({ strokeColor: '#aa0000', fillColor: '#aa0000', textColor: '#173F32', title: 'Frame' });
    expect(r.scene.summaries![0]).toMatchObject({ strokeColor: '#71947F', fillColor: '#E8F2ED', textColor: '#173F32' });
    expect(r.scene.summaries![0]!.braceSegments).toHaveLength(6);
    // Everything lies inside the picture with the 8 margin kept.
    const box = r.scene.summaries![0]!.boxRect;
    expect(box.x + box.width).toBeLessThanOrEqual(r.scene.width - 8);
    expect(r.scene.boundaries![0]!.rect.y).toBeGreaterThanOrEqual(8);
  });

  it('moves a dragged topic with its subtree by its stored offset', () => {
    const nodes: Node[] = [
      { id: 'r', title: 'Root', children: ['a', 'b'] },
      { id: 'a', title: 'A', children: ['a1'] },
      { id: 'a1', title: 'A1', children: [] },
      { id: 'b', title: 'B', children: [] },
    ];
    const plain = sheetOf(nodes);
    const moved = sheetOf(nodes.map((n) => (n.id === 'b' ? { ...n, extensions: { 'org.nodera.canvas': { x: 0, y: 300 } } } : n)));
    const at = (sheet: Sheet) => {
      const r = buildSheetScene(doc(sheet), sheet, { measure: fixed(100) });
      if (!r.ok) throw new Error(r.message);
      const byId = new Map(r.scene.nodes.map((n) => [n.id, n.rect]));
      return byId.get('b')!.y - byId.get('a')!.y;
    };
    expect(at(moved) - at(plain)).toBe(300);
  });
});
