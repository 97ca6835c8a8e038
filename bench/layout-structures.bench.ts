// Layout engine throughput: every structure and direction at 1,000, 10,000 and 100,000 topics,
// against d3-flextree (a linear tidy-tree layout) on the same trees, plus a 100,000-deep chain.
// Topic sizes come from the canvas estimate of random titles (with a note now and then).
import { flextree } from 'd3-flextree';
import { test } from 'vitest';
import {
  computeLayout,
  estimateTopicSize,
  type LayoutInput,
  type LayoutNode,
  type LayoutSpec,
  STRUCTURE_CATALOGUE,
} from '../web/layout/index';
import { randomLayoutNodes, seededRandom } from '../web/layout/structures/randomTree';

interface NestedTopic {
  width: number;
  height: number;
  children: NestedTopic[];
}

const SIZES = [1_000, 10_000, 100_000];
const SPECS: LayoutSpec[] = STRUCTURE_CATALOGUE.flatMap((e) =>
  e.directions.map((d) => ({ structure: e.structure, direction: d.direction })),
);
const CHARACTERS = '思维导图布局引擎项目计划目标风险里程碑复盘 abcdefghijklmnopqrstuvwxyz0123456789';

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

/** Median and best wall time of `run` after one warm-up, over at least five repetitions. */
function measure(run: () => void, budgetMs = 600): { median: number; best: number } {
  run();
  const times: number[] = [];
  const started = performance.now();
  while (times.length < 5 || (performance.now() - started < budgetMs && times.length < 31)) {
    const t0 = performance.now();
    run();
    times.push(performance.now() - t0);
  }
  return { median: median(times), best: Math.min(...times) };
}

function estimatedTree(seed: number, count: number): LayoutNode[] {
  const random = seededRandom(seed);
  return randomLayoutNodes(seed, count, (topic) => {
    let title = '';
    const length = 1 + Math.floor(random() * (random() < 0.2 ? 60 : 14));
    for (let i = 0; i < length; i++) title += CHARACTERS[Math.floor(random() * CHARACTERS.length)];
    const note = random() < 0.1 ? 'note text for the topic' : undefined;
    return estimateTopicSize(title, note === undefined ? { level: topic.level } : { level: topic.level, note });
  });
}

function nest(nodes: readonly LayoutNode[]): NestedTopic {
  const byId = new Map<string, NestedTopic>();
  let root: NestedTopic | undefined;
  for (const n of nodes) {
    const topic = { width: n.width, height: n.height, children: [] };
    byId.set(n.id, topic);
    if (n.parentId === null) root = topic;
    else byId.get(n.parentId)!.children.push(topic);
  }
  return root!;
}

function input(nodes: readonly LayoutNode[], spec: LayoutSpec): LayoutInput {
  return { sheetId: 'bench', direction: 'right', spec, nodes, documentVersion: 1, visibleSetVersion: 1, measurementVersion: 1, gap: { x: 48, y: 16 } };
}

const cell = (ms: number): string => ms.toFixed(2).padStart(9);
const ratio = (a: number, b: number): string => (a / b).toFixed(2).padStart(7);

test('layout structures against d3-flextree', () => {
  const rows = new Map<string, { median: number[]; best: number[] }>();
  const row = (name: string) => rows.get(name) ?? rows.set(name, { median: [], best: [] }).get(name)!;
  for (const count of SIZES) {
    const nodes = estimatedTree(20261214, count);
    const data = nest(nodes);
    // Horizontal tidy tree: siblings stack along y, so a topic's extent is its height by its width plus the level gap.
    const layout = flextree<NestedTopic>({ nodeSize: (n) => [n.data.height + 16, n.data.width + 48] });
    const flex = () => measure(() => layout(layout.hierarchy(data, (d) => d.children)));
    // The baseline is measured before and after the structures; the faster of the two counts.
    const before = flex();
    for (const spec of SPECS) {
      const m = measure(() => computeLayout(input(nodes, spec)));
      row(`${spec.structure}/${spec.direction}`).median.push(m.median);
      row(`${spec.structure}/${spec.direction}`).best.push(m.best);
    }
    const after = flex();
    row('d3-flextree').median.push(Math.min(before.median, after.median));
    row('d3-flextree').best.push(Math.min(before.best, after.best));
  }
  const flex = rows.get('d3-flextree')!;
  const lines = [
    `median ms (best ms)       ${SIZES.map((s) => `${s}`.padStart(19)).join('')}   ×flex 1k  ×flex 10k ×flex 100k  100k/10k`,
  ];
  for (const [name, r] of [['d3-flextree', flex] as const, ...[...rows].filter(([n]) => n !== 'd3-flextree')]) {
    const sizes = r.median.map((m, i) => `${cell(m)} (${cell(r.best[i]!).trim().padStart(7)})`).join(' ');
    const ratios = name === 'd3-flextree' ? '' : r.median.map((m, i) => ratio(m, flex.median[i]!)).join('    ');
    lines.push(`${name.padEnd(20)}${sizes}   ${ratios}    ${ratio(r.median[2]!, r.median[1]!)}`);
  }
  console.log(lines.join('\n'));
});

test('a 100,000-deep chain in every structure', () => {
  const chain: LayoutNode[] = [];
  for (let i = 0; i < 100_000; i++) chain.push({ id: `c${i}`, parentId: i === 0 ? null : `c${i - 1}`, width: 120, height: 40 });
  const lines = [`${'structure'.padEnd(20)}  median ms`];
  for (const spec of SPECS) lines.push(`${`${spec.structure}/${spec.direction}`.padEnd(20)}${cell(measure(() => computeLayout(input(chain, spec)), 300).median)}`);
  console.log(lines.join('\n'));
});
