import { describe, expect, it } from 'vitest';
import type { Asset, Document, LayoutSpec, Node, Sheet } from '../model/index';
import { seededRandom } from '../test-fixtures/random-tree';
import { oneSheetDocument } from '../test-fixtures/one-sheet-document';
import { buildCanvasModel, type CanvasModel } from './canvas-model';
import { TopicMeasureCache } from './topic-measure-cache';
import { IncrementalLayout } from '../layout/index';

const LAYOUT_KEY = 'org.nodera.layout';
const GROUPS_KEY = 'org.nodera.groups';

interface State {
  doc: Document;
  sheet: Sheet;
  collapsed: ReadonlySet<string>;
  /** Whether edits keep the topic list in preorder. */
  listed: boolean;
}

function stateOf(nodes: Node[], structure: LayoutSpec, assets: Asset[] = [], listed = true): State {
  const sheet: Sheet = {
    id: 's',
    title: '页',
    rootNodeId: 'r',
    layout: { type: 'mindmap', direction: 'right' },
    nodes,
    extensions: { [LAYOUT_KEY]: { ...structure } },
  };
  return { doc: oneSheetDocument(sheet, { assets }), sheet, collapsed: new Set(), listed };
}

/** The topics in preorder from the root, records kept: how the document projection lists them. */
function inPreorder(nodes: readonly Node[]): Node[] {
  const byId = new Map(nodes.map((n) => [n.id, n]));
  const out: Node[] = [];
  const stack = ['r'];
  while (stack.length > 0) {
    const n = byId.get(stack.pop()!)!;
    out.push(n);
    for (let i = n.children.length - 1; i >= 0; i--) stack.push(n.children[i]!);
  }
  return out;
}

/**
 * An edit as the document projection makes it: changed topics get new objects, the rest are
 * kept, and the list stays in preorder (`listed`) or keeps edits where they were made.
 */
function withNodes(s: State, nodes: Node[], extra: Partial<Sheet> = {}): State {
  const sheet = { ...s.sheet, nodes: s.listed ? inPreorder(nodes) : nodes, ...extra };
  return { ...s, sheet, doc: { ...s.doc, sheets: [sheet] } };
}

function withSheet(s: State, extra: Partial<Sheet>): State {
  return withNodes(s, s.sheet.nodes, extra);
}

function addRelation(s: State, id: string, from: string, to: string): State {
  return withSheet(s, { relations: [...(s.sheet.relations ?? []), { id, from, to, label: `关系 ${id}` }] });
}

function addGroups(s: State): State {
  const groups = {
    boundaries: [{ id: 'g1', parentId: 'a', startNodeId: 'a1', endNodeId: 'a2', title: '范围' }],
    summaries: [{ id: 'g2', parentId: 'r', startNodeId: 'b', endNodeId: 'c', title: '概要' }],
  };
  return withSheet(s, { extensions: { ...s.sheet.extensions, [GROUPS_KEY]: groups } });
}

function replace(s: State, changes: Map<string, Node | null>, added: Node[] = []): State {
  const nodes: Node[] = [];
  for (const n of s.sheet.nodes) {
    const c = changes.get(n.id);
    if (c === undefined) nodes.push(n);
    else if (c !== null) nodes.push(c);
  }
  return withNodes(s, [...nodes, ...added]);
}

function node(s: State, id: string): Node {
  return s.sheet.nodes.find((n) => n.id === id)!;
}

function subtree(s: State, id: string): string[] {
  const out = [id];
  for (let i = 0; i < out.length; i++) out.push(...node(s, out[i]!).children);
  return out;
}

let fresh = 0;
function addChild(s: State, parentId: string, index?: number): State {
  const id = `new-${++fresh}`;
  const parent = node(s, parentId);
  const children = [...parent.children];
  children.splice(index ?? children.length, 0, id);
  return replace(s, new Map([[parentId, { ...parent, children }]]), [{ id, title: `新主题 ${fresh}`, children: [] }]);
}

function parentOf(s: State, id: string): Node {
  return s.sheet.nodes.find((n) => n.children.includes(id))!;
}

function remove(s: State, id: string): State {
  const parent = parentOf(s, id);
  const changes = new Map<string, Node | null>(subtree(s, id).map((d) => [d, null]));
  changes.set(parent.id, { ...parent, children: parent.children.filter((c) => c !== id) });
  return replace(s, changes);
}

function move(s: State, id: string, to: string): State {
  const from = parentOf(s, id);
  const target = node(s, to);
  return replace(
    s,
    new Map([
      [from.id, { ...from, children: from.children.filter((c) => c !== id) }],
      [to, { ...target, children: [...target.children, id] }],
    ]),
  );
}

function rename(s: State, id: string, title: string): State {
  return replace(s, new Map([[id, { ...node(s, id), title }]]));
}

function toggle(s: State, id: string): State {
  const collapsed = new Set(s.collapsed);
  if (!collapsed.delete(id)) collapsed.add(id);
  return { ...s, collapsed };
}

/** What a canvas keeps between builds: topic sizes and its layouter. */
interface Remembered {
  measureCache: TopicMeasureCache;
  layouter: IncrementalLayout;
}

function remembered(): Remembered {
  return { measureCache: new TopicMeasureCache(), layouter: new IncrementalLayout() };
}

function build(s: State, kept?: Remembered): CanvasModel {
  return buildCanvasModel(s.doc, s.sheet, { collapsed: s.collapsed, ...kept });
}

/** The build from remembered sizes and layouts after the edit must equal a build from nothing, connector paths included. */
function expectSameAsFresh(cache: Remembered, s: State): void {
  const cached = build(s, cache);
  const full = build(s);
  expect(cached.connectors.map((c) => c.path)).toEqual(full.connectors.map((c) => c.path));
  expect(cached).toEqual(full);
}

const tree: Node[] = [
  { id: 'r', title: '中心主题', children: ['a', 'b', 'c'] },
  { id: 'a', title: '计划', children: ['a1', 'a2'] },
  { id: 'a1', title: '调研用户', children: ['a11', 'a12'] },
  { id: 'a11', title: '访谈', children: [] },
  { id: 'a12', title: '问卷与数据分析', children: [] },
  { id: 'a2', title: '预算', children: [] },
  { id: 'b', title: '风险', children: ['b1'] },
  { id: 'b1', title: '进度延误', children: ['b11'] },
  { id: 'b11', title: '备选方案', children: [] },
  { id: 'c', title: '发布', children: [] },
];

const withOverride = tree.map((n) => (n.id === 'a1' ? { ...n, extensions: { [LAYOUT_KEY]: { structure: 'orgchart', direction: 'down' } } } : n));

/** An edit, and what the map holds before it when that is more than the plain tree. */
const edits: [string, (s: State) => State, ((s: State) => State)?][] = [
  ['adds a leaf', (s) => addChild(s, 'a11')],
  ['adds a sibling between two topics', (s) => addChild(s, 'a', 1)],
  ['deletes a branch', (s) => remove(s, 'a1')],
  ['renames a topic to a longer title', (s) => rename(s, 'a11', '访谈十二位不同行业的用户并记录他们的回答')],
  ['collapses a branch', (s) => toggle(s, 'a1')],
  ['expands a collapsed branch', (s) => toggle(toggle(s, 'b'), 'b')],
  // The moved topics keep their objects but change depth, so their font and size change.
  ['moves a branch one level up', (s) => move(s, 'b1', 'r')],
  ['moves a branch two levels down', (s) => move(s, 'c', 'a11')],
  ['changes the sheet structure', (s) => withNodes(s, s.sheet.nodes, { extensions: { [LAYOUT_KEY]: { structure: 'fishbone', direction: 'right' } } })],
  [
    'gives a topic a structure of its own',
    (s) => replace(s, new Map([['b', { ...node(s, 'b'), extensions: { [LAYOUT_KEY]: { structure: 'timeline', direction: 'right' } } }]])),
  ],
  ['draws a relation', (s) => addRelation(s, 'x1', 'a11', 'b11')],
  ['adds a leaf between related topics', (s) => addChild(s, 'b1'), (s) => addRelation(s, 'x1', 'a11', 'c')],
  ['renames a related topic', (s) => rename(s, 'b11', '一个更长的备选方案标题'), (s) => addRelation(s, 'x1', 'a11', 'b11')],
  ['frames and summarises topics', addGroups],
  ['adds a leaf inside a boundary', (s) => addChild(s, 'a1'), addGroups],
  ['renames a summarised topic', (s) => rename(s, 'b', '风险与应对'), addGroups],
  ['collapses a framed branch', (s) => toggle(s, 'a1'), addGroups],
];

const maps: [string, Node[], LayoutSpec][] = [
  ['mind map', tree, { structure: 'mindmap', direction: 'both' }],
  ['logic chart', tree, { structure: 'logic', direction: 'right' }],
  ['org chart', tree, { structure: 'orgchart', direction: 'down' }],
  ['mind map with an override box', withOverride, { structure: 'mindmap', direction: 'right' }],
];

describe('canvas builds with remembered topic sizes and layouts', () => {
  describe.each(maps)('%s', (_name, nodes, structure) => {
    it.each(edits)('match a full build after an edit that %s', (_edit, edit, setup) => {
      const cache = remembered();
      const plain = stateOf(nodes, structure);
      const before = setup ? setup(plain) : plain;
      build(before, cache);
      expectSameAsFresh(cache, edit(before));
    });
  });

  it('measure a topic again when the document gets a new asset list', () => {
    const picture: Asset = { id: 'p', path: 'assets/p.png', sha256: '0'.repeat(64), sizeBytes: 10, mimeType: 'image/png' };
    const nodes = tree.map((n) => (n.id === 'a2' ? { ...n, assetIds: ['p'] } : n));
    const cache = remembered();
    const without = stateOf(nodes, { structure: 'logic', direction: 'right' });
    build(without, cache);
    const withPicture = { ...without, doc: { ...without.doc, assets: [picture] } };
    expectSameAsFresh(cache, withPicture);
    expect(build(withPicture, cache).byId.get('a2')!.measurement.images).toHaveLength(1);
  });

  it.each([
    ['kept in preorder', true],
    ['in the order edits leave them', false],
  ])('match a full build after every edit of a seeded random session on 300 topics listed %s', (_order, listed) => {
    const random = seededRandom(20261214);
    const nodes: Node[] = [{ id: 'r', title: '中心', children: [] }];
    for (let i = 1; i < 300; i++) {
      const parent = nodes[Math.floor(random() * nodes.length)]!;
      parent.children.push(`t${i}`);
      nodes.push({ id: `t${i}`, title: `主题 ${i}`.repeat(1 + Math.floor(random() * 3)), children: [] });
    }
    let s = stateOf(listed ? inPreorder(nodes) : nodes, { structure: 'mindmap', direction: 'both' }, [], listed);
    const cache = remembered();
    build(s, cache);
    const pick = (): string => s.sheet.nodes[Math.floor(random() * s.sheet.nodes.length)]!.id;
    for (let step = 0; step < 60; step++) {
      const id = pick();
      const roll = random();
      if (roll < 0.3) s = addChild(s, id);
      else if (roll < 0.45 && id !== 'r') s = remove(s, id);
      else if (roll < 0.6) s = rename(s, id, `${node(s, id).title}改`);
      else if (roll < 0.75) s = toggle(s, id);
      else if (id !== 'r') {
        const to = pick();
        if (!subtree(s, id).includes(to)) s = move(s, id, to);
      }
      expectSameAsFresh(cache, s);
    }
  });
});
