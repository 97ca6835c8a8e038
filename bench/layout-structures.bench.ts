// Layout engine throughput: every structure and direction at 1,000, 10,000 and 100,000 topics,
// against d3-flextree (a linear tidy-tree layout) on the same trees, plus a 100,000-deep chain.
import { flextree } from 'd3-flextree';
import { test } from 'vitest';
import { computeLayout, type LayoutInput, type LayoutNode, type LayoutSpec, STRUCTURE_CATALOGUE } from '../web/layout/index';
import { randomLayoutNodes } from '../web/layout/structures/randomTree';

interface NestedTopic {
  width: number;
  height: number;
  children: NestedTopic[];
}

const SIZES = [1_000, 10_000, 100_000];
const SPECS: LayoutSpec[] = STRUCTURE_CATALOGUE.flatMap((e) =>
  e.directions.map((d) => ({ structure: e.structure, direction: d.direction })),
);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

/** Median wall time of `run`, after one warm-up, over enough repetitions for a stable figure. */
function measure(run: () => void, budgetMs = 400): number {
  run();
  const times: number[] = [];
  const started = performance.now();
  while (times.length < 5 || (performance.now() - started < budgetMs && times.length < 41)) {
    const t0 = performance.now();
    run();
    times.push(performance.now() - t0);
  }
  return median(times);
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

const fmt = (ms: number): string => ms.toFixed(2).padStart(8);
const ratio = (a: number, b: number): string => (a / b).toFixed(2).padStart(6);

test('layout structures against d3-flextree', () => {
  const trees = SIZES.map((count) => randomLayoutNodes(20261214, count));
  const flexMs = trees.map((nodes) => {
    const data = nest(nodes);
    // Horizontal tidy tree: the sibling axis is y, so a topic's size is its height by its width plus the level gap.
    const layout = flextree<NestedTopic>({ nodeSize: (n) => [n.data.height + 16, n.data.width + 48] });
    return measure(() => layout(layout.hierarchy(data, (d) => d.children)));
  });

  const header = `${'structure'.padEnd(20)}${SIZES.map((s) => `${s}`.padStart(9) + ' ms').join('')}   ×flex@1k ×flex@10k ×flex@100k  100k/10k`;
  const lines = [header, `${'d3-flextree'.padEnd(20)}${flexMs.map((m) => fmt(m) + '   ').join('')}`];
  for (const spec of SPECS) {
    const ms = trees.map((nodes) => measure(() => computeLayout(input(nodes, spec))));
    lines.push(
      `${`${spec.structure}/${spec.direction}`.padEnd(20)}${ms.map((m) => fmt(m) + '   ').join('')}` +
        `${ratio(ms[0]!, flexMs[0]!)}   ${ratio(ms[1]!, flexMs[1]!)}    ${ratio(ms[2]!, flexMs[2]!)}    ${ratio(ms[2]!, ms[1]!)}`,
    );
  }
  console.log(lines.join('\n'));
});

test('a 100,000-deep chain in every structure', () => {
  const chain: LayoutNode[] = [];
  for (let i = 0; i < 100_000; i++) chain.push({ id: `c${i}`, parentId: i === 0 ? null : `c${i - 1}`, width: 120, height: 40 });
  const lines = [`${'structure'.padEnd(20)}   chain ms`];
  for (const spec of SPECS) {
    const ms = measure(() => computeLayout(input(chain, spec)), 200);
    lines.push(`${`${spec.structure}/${spec.direction}`.padEnd(20)}${fmt(ms)}`);
  }
  console.log(lines.join('\n'));
});
