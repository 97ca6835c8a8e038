import { describe, expect, it } from 'vitest';
import { STRUCTURE_CATALOGUE } from './catalogue';
import { computeLayout } from './compute-layout';
import { IncrementalLayout } from './incremental-layout';
import { randomLayoutNodes, seededRandom } from '../../test-fixtures/random-tree';
import { layoutInput, topics } from '../../test-fixtures/test-trees';
import type { LayoutInput, LayoutNode, LayoutResult, LayoutSpec, LineShape } from './types';

const ALL_SPECS: LayoutSpec[] = STRUCTURE_CATALOGUE.flatMap((e) => e.directions.map((d) => ({ structure: e.structure, direction: d.direction })));
const SHAPES: LineShape[] = ['curve', 'straight', 'orthogonal'];

/** Every part of a result as plain values, so that equality covers each number and each record. */
function parts(result: LayoutResult) {
  return {
    rects: [...result.rects],
    bounds: result.bounds,
    meta: result.nodeMeta ? [...result.nodeMeta] : null,
    edges: result.edges ?? null,
    decorations: result.decorations ?? null,
    versions: [result.sheetId, result.documentVersion, result.visibleSetVersion, result.measurementVersion],
  };
}

/** A sheet under random edits: its topics in sibling order, collapsed topics and per-topic structures. */
class EditedSheet {
  nodes: LayoutNode[];
  readonly collapsed = new Set<string>();
  readonly overrides = new Map<string, LayoutSpec>();
  private made = 0;

  constructor(
    private readonly random: () => number,
    count: number,
    seed: number,
  ) {
    this.nodes = randomLayoutNodes(seed, count);
    // A few nested structures from the start, so that every structure has boxes to keep.
    for (let i = 0; i < 3; i++) this.overrides.set(this.pickBelowRoot()!.id, ALL_SPECS[Math.floor(random() * ALL_SPECS.length)]!);
  }

  private pick(): LayoutNode {
    return this.nodes[Math.floor(this.random() * this.nodes.length)]!;
  }

  private pickBelowRoot(): LayoutNode | undefined {
    return this.nodes.length > 1 ? this.nodes[1 + Math.floor(this.random() * (this.nodes.length - 1))] : undefined;
  }

  private subtree(id: string): Set<string> {
    const inside = new Set([id]);
    // Parents may follow their children in the list after a move, so repeat until nothing joins.
    for (let grew = true; grew; ) {
      grew = false;
      for (const n of this.nodes) {
        if (n.parentId !== null && inside.has(n.parentId) && !inside.has(n.id)) {
          inside.add(n.id);
          grew = true;
        }
      }
    }
    return inside;
  }

  private insertAt(node: LayoutNode): void {
    this.nodes.splice(1 + Math.floor(this.random() * this.nodes.length), 0, node);
  }

  /** One random edit; returns its name for the failure message. */
  edit(): string {
    const r = this.random();
    if (r < 0.25) {
      const parent = this.pick();
      this.insertAt({ id: `new-${this.made++}`, parentId: parent.id, width: 30 + Math.floor(this.random() * 150), height: 20 + Math.floor(this.random() * 40) });
      return `add a leaf under ${parent.id}`;
    }
    if (r < 0.5) {
      // A title edit: the box grows or shrinks, by fractions too.
      const node = this.pick();
      const index = this.nodes.indexOf(node);
      this.nodes[index] = { ...node, width: Math.max(10, node.width + (this.random() - 0.4) * 57.3), height: Math.max(10, node.height + Math.floor(this.random() * 3 - 1) * 13.25) };
      return `resize ${node.id}`;
    }
    if (r < 0.6) {
      const node = this.pickBelowRoot();
      if (!node) return 'nothing to delete';
      const gone = this.subtree(node.id);
      this.nodes = this.nodes.filter((n) => !gone.has(n.id));
      return `delete ${node.id}`;
    }
    if (r < 0.75) {
      const node = this.pickBelowRoot();
      if (!node) return 'nothing to move';
      const inside = this.subtree(node.id);
      const targets = this.nodes.filter((n) => !inside.has(n.id));
      const parent = targets[Math.floor(this.random() * targets.length)]!;
      this.nodes.splice(this.nodes.indexOf(node), 1);
      this.insertAt({ ...node, parentId: parent.id });
      return `move ${node.id} under ${parent.id}`;
    }
    if (r < 0.9) {
      const node = this.pick();
      if (!this.collapsed.delete(node.id)) this.collapsed.add(node.id);
      return `toggle collapse of ${node.id}`;
    }
    const node = this.pickBelowRoot();
    if (!node) return 'nothing to restructure';
    if (this.overrides.has(node.id)) this.overrides.delete(node.id);
    else this.overrides.set(node.id, ALL_SPECS[Math.floor(this.random() * ALL_SPECS.length)]!);
    return `toggle the structure of ${node.id}`;
  }

  /** The topics a canvas would lay out: collapsed topics keep their box but hide what is below. */
  visible(): LayoutNode[] {
    const hidden = new Set<string>();
    for (const id of this.collapsed) for (const inner of this.subtree(id)) if (inner !== id) hidden.add(inner);
    return this.nodes.filter((n) => !hidden.has(n.id));
  }
}

describe('IncrementalLayout', () => {
  describe.each(ALL_SPECS)('after random edits in $structure/$direction', (spec) => {
    it('equals a fresh full layout after every step', () => {
      const seed = ALL_SPECS.indexOf(spec) * 7919 + 17;
      const random = seededRandom(seed);
      const sheet = new EditedSheet(random, 50, seed);
      const layouter = new IncrementalLayout();
      const steps: string[] = ['start'];
      let reused = 0;
      let copied = 0;
      for (let step = 0; step < 60; step++) {
        const input: LayoutInput = layoutInput(sheet.visible(), spec, {
          // The line shape changes now and then; every change starts the layouter afresh.
          lineShape: SHAPES[Math.floor(step / 25)]!,
          nodeLayouts: new Map(sheet.overrides),
          documentVersion: step + 1,
        });
        const expected = parts(computeLayout(input));
        expect(parts(layouter.layout(input)), steps.join(', ')).toEqual(expected);
        reused += layouter.reusedBoxes;
        copied += layouter.copiedTopics;
        steps.push(sheet.edit());
      }
      // Every structure nests boxes here (per-topic structures at least), and some are put back.
      expect(reused).toBeGreaterThan(0);
      // A horizontal tree at the top copies the subtrees that stand where they stood.
      const horizontal = spec.structure === 'logic' || spec.structure === 'brace' || (spec.structure === 'mindmap' && spec.direction !== 'both');
      if (horizontal && spec.direction === 'right') expect(copied).toBeGreaterThan(0);
    });
  });

  it('puts back the untouched branches of a mind map and their unmoved rect records after a title edit', () => {
    const spec: LayoutSpec = { structure: 'mindmap', direction: 'both' };
    const nodes = randomLayoutNodes(5, 400);
    const layouter = new IncrementalLayout();
    const before = layouter.layout(layoutInput(nodes, spec));
    const firstLevel = nodes.filter((n) => n.parentId === 'n0').length;
    // The last topic sits in one first-level branch; its sibling branches are laid out as before.
    const edited = nodes.map((n, i) => (i === nodes.length - 1 ? { ...n, width: n.width + 30 } : n));
    const after = layouter.layout(layoutInput(edited, spec));
    expect(layouter.reusedBoxes).toBe(firstLevel - 1);
    expect(parts(after)).toEqual(parts(computeLayout(layoutInput(edited, spec))));
    // Topics above the edited one on the right-hand side keep their records.
    const unmoved = nodes.filter((n) => after.rects.get(n.id) === before.rects.get(n.id));
    expect(unmoved.length).toBeGreaterThan(0);
    for (const n of unmoved) expect(after.rects.get(n.id)).toEqual(computeLayout(layoutInput(edited, spec)).rects.get(n.id));
  });

  it('lays a kept box out again when its subtree moves to another depth', () => {
    const spec: LayoutSpec = { structure: 'logic', direction: 'right' };
    const nodeLayouts = { X: { structure: 'orgchart', direction: 'down' } as LayoutSpec };
    // D moves one level down within the same branch; the box under it keeps its contents.
    const before = topics('R - 80x40', 'A R 60x30', 'B A 60x30', 'C B 60x30', 'D A 60x30', 'X D 50x30', 'Y X 40x20', 'Z X 40x20');
    const after = before.map((n) => (n.id === 'D' ? { ...n, parentId: 'C' } : n));
    const layouter = new IncrementalLayout();
    layouter.layout(layoutInput(before, spec, { nodeLayouts }));
    const moved = layoutInput(after, spec, { nodeLayouts });
    expect(parts(layouter.layout(moved))).toEqual(parts(computeLayout(moved)));
    expect(layouter.reusedBoxes).toBe(0);
  });

  // Pairs of versions after which a subtree of a logic chart stands where it stood, unchanged,
  // yet may not be handed out as it was.
  it.each<{ name: string; before: LayoutNode[]; after: LayoutNode[]; nodeLayouts: Record<string, LayoutSpec> }>([
    {
      name: 'its edges name another first-level branch',
      before: topics('R - 80x40', 'A R 60x30', 'P A 60x30', 'X P 60x30', 'X1 X 40x20', 'X2 X 40x20'),
      after: topics('R - 80x40', 'A2 R 60x30', 'P A2 60x30', 'X P 60x30', 'X1 X 40x20', 'X2 X 40x20'),
      nodeLayouts: {},
    },
    {
      // A's box is as tall as its tree was, so B stays; the line into the box climbs above it.
      name: 'the whole map moves down when a connector climbs above the first box',
      before: topics('R - 80x40', 'A R 60x30', 'A1 A 60x62', 'A2 A 60x62', 'B R 60x30', 'B1 B 40x20', 'B2 B 40x20'),
      after: topics('R - 80x40', 'A R 60x30', 'A1 A 60x62', 'A2 A 60x62', 'B R 60x30', 'B1 B 40x20', 'B2 B 40x20'),
      nodeLayouts: { A: { structure: 'orgchart', direction: 'down' } },
    },
  ])('does not copy a subtree when $name', ({ before, after, nodeLayouts }) => {
    const spec: LayoutSpec = { structure: 'logic', direction: 'right' };
    const layouter = new IncrementalLayout();
    const first = layouter.layout(layoutInput(before, spec));
    const kept = parts(first);
    const next = layoutInput(after, spec, { nodeLayouts });
    expect(parts(layouter.layout(next))).toEqual(parts(computeLayout(next)));
    // The earlier result is left as it was.
    expect(parts(first)).toEqual(kept);
    expect(JSON.parse(JSON.stringify(parts(first)))).toEqual(JSON.parse(JSON.stringify(parts(computeLayout(layoutInput(before, spec))))));
  });

  it('follows changes of gaps, line shape, frames and the basic layout, and an empty sheet', () => {
    const nodes = randomLayoutNodes(9, 120);
    const children = nodes.filter((n) => n.parentId === 'n0').map((n) => n.id);
    const framed = { boundaries: [{ id: 'b', parentId: 'n0', startNodeId: children[0]!, endNodeId: children[1]!, title: '范围' }], summaries: [] };
    const spec: LayoutSpec = { structure: 'mindmap', direction: 'both' };
    const inputs: LayoutInput[] = [
      layoutInput(nodes, spec),
      layoutInput(nodes, spec, { gap: { x: 60, y: 20 } }),
      layoutInput(nodes, spec, { gap: { x: 60, y: 20 }, lineShape: 'straight' }),
      layoutInput(nodes, spec, { groups: framed }),
      layoutInput(nodes, undefined, { direction: 'both' }),
      layoutInput(nodes, undefined, { direction: 'down' }),
      layoutInput([], spec),
      layoutInput(nodes, spec),
    ];
    const layouter = new IncrementalLayout();
    inputs.forEach((input, i) => expect(parts(layouter.layout(input)), `input ${i}`).toEqual(parts(computeLayout(input))));
  });
});
