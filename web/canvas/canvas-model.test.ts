import { describe, expect, it } from 'vitest';
import type { Document, JsonObject, Node, Sheet } from '../model/index';
import { oneSheetDocument } from '../test-fixtures/one-sheet-document';
import { branchSlot } from '../layout/index';
import { buildCanvasModel } from './canvas-model';

function documentOf(nodes: Node[], extra: Partial<Sheet> = {}): { doc: Document; sheet: Sheet } {
  const sheet: Sheet = { id: 's', title: '页', rootNodeId: 'r', layout: { type: 'mindmap', direction: 'right' }, nodes, ...extra };
  return { doc: oneSheetDocument(sheet), sheet };
}

const nodes: Node[] = [
  { id: 'r', title: '中心', children: ['a', 'b'] },
  { id: 'a', title: 'A', children: ['a1', 'a2'] },
  { id: 'a1', title: 'A1', children: ['a11'] },
  { id: 'a11', title: 'A11', children: [] },
  { id: 'a2', title: 'A2', children: [] },
  { id: 'b', title: 'B', children: [] },
];

describe('buildCanvasModel', () => {
  it('places the content 48 into a stage 96 larger, with collapse buttons inside it', () => {
    const { doc, sheet } = documentOf(nodes);
    const m = buildCanvasModel(doc, sheet, { collapsed: new Set() });
    expect(m.topics.map((t) => t.id)).toEqual(['r', 'a', 'a1', 'a11', 'a2', 'b']);
    expect(m.content.x).toBe(48);
    expect(m.content.y).toBe(48);
    expect(m.stage).toEqual({ width: Math.max(320, m.content.width + 96), height: Math.max(200, m.content.height + 96) });
    const a = m.byId.get('a')!;
    // A basic layout to the right puts the button 8 right of the box, vertically centred.
    expect(a.button).toEqual({ x: a.rect.x + a.rect.width + 8, y: a.rect.y + a.rect.height / 2 - 12, width: 24, height: 24 });
    for (const t of m.topics) if (t.button) expect(t.button.x + t.button.width).toBeLessThanOrEqual(m.content.x + m.content.width);
    expect(m.byId.get('b')!.button).toBeUndefined();
    expect(m.connectors).toHaveLength(5);
  });

  it('leaves out what a collapsed topic hides and counts it on the topic', () => {
    const { doc, sheet } = documentOf(nodes);
    const m = buildCanvasModel(doc, sheet, { collapsed: new Set(['a']) });
    expect(m.topics.map((t) => t.id)).toEqual(['r', 'a', 'b']);
    expect(m.byId.get('a')).toMatchObject({ collapsed: true, hiddenCount: 3, childCount: 2 });
    expect(m.byId.get('a')!.button).toBeDefined();
    expect(m.versions).toEqual({ documentVersion: 1, visibleSetVersion: 1, measurementVersion: 7 });
  });

  it('gives every topic of a branch the branch colour and one region per first-level branch', () => {
    const theme = { id: 't', tokens: { 'branch.1': '#000001', 'branch.2': '#000002', 'branch.3': '#000003', 'branch.4': '#000004', 'branch.5': '#000005', 'branch.6': '#000006' } };
    const { doc, sheet } = documentOf(nodes);
    const m = buildCanvasModel({ ...doc, theme }, sheet, { collapsed: new Set() });
    const colourOfA = m.byId.get('a')!.colour;
    expect(['a1', 'a11', 'a2'].map((id) => m.byId.get(id)!.colour)).toEqual([colourOfA, colourOfA, colourOfA]);
    expect(m.regions.map((r) => [r.branchId, r.count])).toEqual([
      ['a', 4],
      ['b', 1],
    ]);
    expect(m.palette['--map-branch-1']).toBe('#000001');
  });
});

describe('buildCanvasModel parents and branches', () => {
  const theme = { id: 't', tokens: { 'branch.1': '#000001', 'branch.2': '#000002', 'branch.3': '#000003', 'branch.4': '#000004', 'branch.5': '#000005', 'branch.6': '#000006' } };
  const logic = { extensions: { 'org.nodera.layout': { structure: 'logic', direction: 'right' } } };
  // 'a11' is listed a second time under 'b': it is drawn once, under its first parent.
  const repeated = nodes.map((n) => (n.id === 'b' ? { ...n, children: ['a11'] } : n));
  const deeper: Node[] = [...nodes.map((n) => (n.id === 'a11' ? { ...n, children: ['x'] } : n)), { id: 'x', title: 'X', children: [] }];

  /** The parent and first-level branch of a topic, found by walking up the document's child lists. */
  function reference(sheetNodes: Node[], rootId: string, id: string): { parentId: string | null; branchId: string } {
    const parent = (c: string): string | null => (c === rootId ? null : (sheetNodes.find((n) => n.children.includes(c))?.id ?? null));
    let branchId = id;
    while (branchId !== rootId && parent(branchId) !== rootId) branchId = parent(branchId)!;
    return { parentId: parent(id), branchId };
  }

  it.each([
    ['a basic layout', nodes, {}, null],
    ['a structured layout', nodes, logic, null],
    ['a focused branch', deeper, logic, 'a'],
    ['a topic listed twice', repeated, {}, null],
    ['four levels', deeper, {}, null],
  ] as const)('match the document in %s', (_name, sheetNodes, extra, focusRootId) => {
    const { doc, sheet } = documentOf([...sheetNodes], extra);
    const m = buildCanvasModel({ ...doc, theme }, sheet, { collapsed: new Set(), focusRootId });
    const rootId = focusRootId ?? 'r';
    expect(m.rootId).toBe(rootId);
    for (const t of m.topics) {
      const { parentId, branchId } = reference(sheet.nodes, rootId, t.id);
      expect({ id: t.id, parentId: t.parentId, branchId: t.branchId }).toEqual({ id: t.id, parentId, branchId });
      expect(t.colour).toBe(t.id === rootId ? m.colours.branch : theme.tokens[`branch.${branchSlot(branchId)}` as keyof typeof theme.tokens]);
    }
    expect(m.connectors.length).toBe(m.topics.length - 1);
    for (const c of m.connectors) expect(c.colour).toBe(m.byId.get(c.childId)!.colour);
  });

  it('moves a topic the user dragged by its offset and places relations between topics', () => {
    const dragged = nodes.map((n) => (n.id === 'b' ? { ...n, extensions: { 'org.nodera.canvas': { x: 30, y: -20 } } } : n));
    const relations = [{ id: 'rel', from: 'a11', to: 'b' }];
    const still = buildCanvasModel(documentOf(nodes).doc, documentOf(nodes, { relations }).sheet, { collapsed: new Set() });
    const moved = buildCanvasModel(documentOf(dragged).doc, documentOf(dragged, { relations }).sheet, { collapsed: new Set() });
    const offsetOf = (m: typeof still, id: string): [number, number] => [
      m.byId.get(id)!.rect.x - m.byId.get('r')!.rect.x,
      m.byId.get(id)!.rect.y - m.byId.get('r')!.rect.y,
    ];
    const [sx, sy] = offsetOf(still, 'b');
    expect(offsetOf(moved, 'b')).toEqual([sx + 30, sy - 20]);
    expect(offsetOf(moved, 'a')).toEqual(offsetOf(still, 'a'));
    expect(moved.relations.map((r) => [r.from, r.to])).toEqual([['a11', 'b']]);
    expect(moved.relations[0]!.path).not.toBe(still.relations[0]!.path);
  });
});

describe('buildCanvasModel pictures', () => {
  it('grows the content by how far a moved picture reaches past its topic beyond 48', () => {
    const asset = { id: 'sha256:' + 'a'.repeat(64), path: 'assets/a.png', mimeType: 'image/png', sha256: 'a'.repeat(64), sizeBytes: 4, originalName: 'a.png' };
    const withPicture = (layout: JsonObject | undefined): Node[] => [
      { id: 'r', title: '中心', children: [], assetIds: [asset.id], ...(layout ? { extensions: { 'org.nodera.image-layout': layout } } : {}) },
    ];
    const build = (layout: JsonObject | undefined) => {
      const { doc, sheet } = documentOf(withPicture(layout));
      return buildCanvasModel({ ...doc, assets: [asset] }, sheet, { collapsed: new Set() });
    };
    const still = build(undefined);
    const moved = build({ position: 'bottom', size: 80, x: 148, y: -60 });
    expect(moved.content.width).toBe(still.content.width + 100);
    expect(moved.content.height).toBe(still.content.height + 12);
    // The topic moves down so that what reaches above it stays on the stage.
    expect(moved.byId.get('r')!.rect.y).toBe(still.byId.get('r')!.rect.y + 12);
  });
});
