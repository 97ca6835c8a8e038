// Layout engine throughput: every structure and direction at 1,000, 10,000 and 100,000 topics,
// against d3-flextree (a linear tidy-tree layout) on the same trees, plus a 100,000-deep chain,
// and the kept layouter's relayout after one edit against a full layout.
// Topic sizes come from the canvas estimate of random titles (with a note now and then).
import { flextree } from 'd3-flextree';
import { test } from 'vitest';
import {
  computeLayout,
  estimateTopicSize,
  IncrementalLayout,
  type LayoutInput,
  type LayoutNode,
  type LayoutSpec,
  STRUCTURE_CATALOGUE,
} from '../web/layout/index';
import { randomLayoutNodes, seededRandom } from '../web/test-fixtures/random-tree';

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

function time(run: () => void): number {
  const t0 = performance.now();
  run();
  return performance.now() - t0;
}

/**
 * Runs every contender once per round, in turn, after one warm-up round, so that a change in
 * the machine's load touches all of them alike; returns the median and best time of each.
 */
function measureRounds(contenders: (() => void)[], rounds: number): { median: number; best: number }[] {
  for (const run of contenders) run();
  const times = contenders.map(() => [] as number[]);
  for (let r = 0; r < rounds; r++) contenders.forEach((run, i) => times[i]!.push(time(run)));
  return times.map((t) => ({ median: median(t), best: Math.min(...t) }));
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
  const names = ['d3-flextree', ...SPECS.map((spec) => `${spec.structure}/${spec.direction}`)];
  const results = names.map(() => ({ median: [] as number[], best: [] as number[] }));
  for (const count of SIZES) {
    const nodes = estimatedTree(20261214, count);
    const data = nest(nodes);
    // Horizontal tidy tree: siblings stack along y, so a topic's extent is its height by its width plus the level gap.
    const layout = flextree<NestedTopic>({ nodeSize: (n) => [n.data.height + 16, n.data.width + 48] });
    const contenders = [
      () => void layout(layout.hierarchy(data, (d) => d.children)),
      ...SPECS.map((spec) => () => void computeLayout(input(nodes, spec))),
    ];
    measureRounds(contenders, count >= 100_000 ? 5 : 9).forEach((m, i) => {
      results[i]!.median.push(m.median);
      results[i]!.best.push(m.best);
    });
  }
  const flex = results[0]!;
  const lines = [
    `median ms (best ms)       ${SIZES.map((s) => `${s}`.padStart(19)).join('')}   ×flex 1k  ×flex 10k ×flex 100k  100k/10k`,
  ];
  results.forEach((r, i) => {
    const sizes = r.median.map((m, k) => `${cell(m)} (${cell(r.best[k]!).trim().padStart(7)})`).join(' ');
    const ratios = i === 0 ? ' '.repeat(33) : r.median.map((m, k) => ratio(m, flex.median[k]!)).join('    ');
    lines.push(`${names[i]!.padEnd(20)}${sizes}   ${ratios}    ${ratio(r.median[2]!, r.median[1]!)}`);
  });
  console.log(lines.join('\n'));
});

test('a 100,000-deep chain in every structure', () => {
  const chainOf = (length: number): LayoutNode[] => {
    const chain: LayoutNode[] = [];
    for (let i = 0; i < length; i++) chain.push({ id: `c${i}`, parentId: i === 0 ? null : `c${i - 1}`, width: 120, height: 40 });
    return chain;
  };
  const short = chainOf(10_000);
  const long = chainOf(100_000);
  const shortTimes = measureRounds(SPECS.map((spec) => () => void computeLayout(input(short, spec))), 5);
  const longTimes = measureRounds(SPECS.map((spec) => () => void computeLayout(input(long, spec))), 3);
  const lines = [`${'chain, median ms'.padEnd(20)}   10,000  100,000  100k/10k`];
  SPECS.forEach((spec, i) =>
    lines.push(
      `${`${spec.structure}/${spec.direction}`.padEnd(20)}${cell(shortTimes[i]!.median)}${cell(longTimes[i]!.median)}   ${ratio(longTimes[i]!.median, shortTimes[i]!.median)}`,
    ),
  );
  // The recursive tidy-tree baseline on the same chain, for contrast.
  const layout = flextree<NestedTopic>({ nodeSize: (n) => [n.data.height + 16, n.data.width + 48] });
  for (const chain of [short, long]) {
    let outcome: string;
    try {
      const data = nest(chain);
      outcome = `${time(() => void layout(layout.hierarchy(data, (d) => d.children))).toFixed(2)} ms`;
    } catch (error) {
      outcome = error instanceof RangeError ? 'stack overflow' : String(error);
    }
    lines.push(`d3-flextree on a ${chain.length}-deep chain: ${outcome}`);
  }
  console.log(lines.join('\n'));
});

test('relayout after one edit: the kept layouter against a full layout', () => {
  // Each contender lays out two versions in turn, so that every run follows a one-topic change:
  // a title edit (one topic wider) and a new leaf (one topic more).
  const lines = [`${'after one edit, median ms'.padEnd(40)}      full  layouter  ×full   boxes kept  topics copied`];
  for (const count of [10_000, 100_000]) {
    const nodes = estimatedTree(20261214, count);
    // A topic deep in the list: well inside one first-level branch.
    const edited = Math.floor(count * 0.7);
    const wider = nodes.map((n, i) => (i === edited ? { ...n, width: n.width + 24 } : n));
    const withLeaf = [...nodes.slice(0, edited + 1), { id: 'leaf', parentId: nodes[edited]!.id, width: 80, height: 30 }, ...nodes.slice(edited + 1)];
    for (const spec of [{ structure: 'mindmap', direction: 'both' }, { structure: 'logic', direction: 'right' }] as LayoutSpec[]) {
      for (const [edit, other] of [['title edit', wider], ['new leaf', withLeaf]] as const) {
        const versions = [input(nodes, spec), input(other, spec)];
        const layouter = new IncrementalLayout();
        let fullTurn = 0;
        let keptTurn = 0;
        let kept = 0;
        let copied = 0;
        const [full, incremental] = measureRounds(
          [
            () => void computeLayout(versions[fullTurn++ % 2]!),
            () => {
              layouter.layout(versions[keptTurn++ % 2]!);
              kept = layouter.reusedBoxes;
              copied = layouter.copiedTopics;
            },
          ],
          count >= 100_000 ? 8 : 20,
        );
        lines.push(
          `${`${spec.structure}/${spec.direction} ${count} ${edit}`.padEnd(40)}${cell(full!.median)} ${cell(incremental!.median)} ${ratio(incremental!.median, full!.median)}   ${String(kept).padStart(10)}  ${String(copied).padStart(13)}`,
        );
      }
    }
  }
  console.log(lines.join('\n'));
});
