// A title keystroke saved to the browser database in Debian's Chromium: the change made in the
// editing kernel, saved by the persist queue through the repository, until the record is committed.
// 10,000 topics against 100 in the same page. The main thread's time per save is read from a trace
// and split into the snapshot export, the delta export, the append and the checkpoint write (which
// only the saves whose checkpoint is due make).
import { it } from 'vitest';
import type { KeystrokeFigure } from './store-page/main';
import { openBenchPage } from './chromium-page';
import { traceMainThread, type MainThreadTrace } from './main-thread-trace';
import { percentile } from './measure';

const KEYSTROKES = 220;
const WARM_UP = 20;

interface StoreBench {
  prepare(topics: number): Promise<void>;
  type(count: number): Promise<KeystrokeFigure[]>;
  finish(): Promise<void>;
}

/** One save: its wall time until committed and the main thread's time, in total and by step. */
interface SaveFigures {
  committed: number;
  main: number;
  /** The main thread's processor time, which leaves out waiting for a core. */
  processor: number;
  snapshot: number;
  delta: number;
  append: number;
  checkpoint: number;
}

/** The main thread's time between the `index`-th marks `name:start` and `name:end`. */
function busyBetween(trace: MainThreadTrace, name: string, index: number): number {
  return trace.busy(trace.marks(`${name}:start`)[index]!, trace.marks(`${name}:end`)[index]!);
}

/** The main thread's time inside the `name` spans that start between `from` and `to` (none: 0). */
function busyWithin(trace: MainThreadTrace, name: string, from: number, to: number): number {
  const ends = trace.marks(`${name}:end`);
  return trace.marks(`${name}:start`).reduce((total, start, k) => (start >= from && start <= to ? total + trace.busy(start, ends[k]!) : total), 0);
}

function saveFigures(figures: KeystrokeFigure[], trace: MainThreadTrace): SaveFigures[] {
  const saves = trace.marks('save:start').length;
  const appends = trace.marks('append:start').length;
  if (saves !== figures.length || appends !== figures.length) throw new Error(`expected one append per keystroke: ${figures.length} keystrokes, ${saves} saves, ${appends} appends`);
  return figures.map((figure, i) => {
    const [start, end] = [trace.marks('save:start')[i]!, trace.marks('save:end')[i]!];
    return {
      committed: figure.committed,
      main: trace.busy(start, end),
      processor: trace.processor(start, end),
      snapshot: figure.snapshot,
      delta: figure.delta,
      append: busyBetween(trace, 'append', i),
      // Only the saves whose checkpoint is due write one.
      checkpoint: busyWithin(trace, 'checkpoint', start, end),
    };
  });
}

const f = (value: number) => value.toFixed(2);

function summary(saves: SaveFigures[], key: keyof SaveFigures): { median: number; p95: number } {
  const values = saves.map((save) => save[key]);
  return { median: percentile(values, 50), p95: percentile(values, 95) };
}

it('title keystroke saved to the browser database: 10,000 topics against 100', async () => {
  const bench = await openBenchPage(new URL('./store-page/', import.meta.url));
  try {
    const { page, context } = bench;
    await page.waitForFunction(() => 'storeBench' in window);
    const run = async (topics: number): Promise<SaveFigures[]> => {
      await page.evaluate((n) => (window as unknown as { storeBench: StoreBench }).storeBench.prepare(n), topics);
      const { result, trace } = await traceMainThread(context, page, () =>
        page.evaluate((count) => (window as unknown as { storeBench: StoreBench }).storeBench.type(count), KEYSTROKES),
      );
      await page.evaluate(() => (window as unknown as { storeBench: StoreBench }).storeBench.finish());
      return saveFigures(result, trace).slice(WARM_UP);
    };
    const small = await run(100);
    const large = await run(10_000);
    const committedSmall = summary(small, 'committed');
    const committedLarge = summary(large, 'committed');
    const mainSmall = summary(small, 'main');
    const mainLarge = summary(large, 'main');
    const processorLarge = summary(large, 'processor');
    console.log(
      `keystroke to committed record: median ${f(committedSmall.median)} ms on 100 topics, ${f(committedLarge.median)} ms on 10,000; ` +
        `p95 ${f(committedSmall.p95)} / ${f(committedLarge.p95)} ms; ratio 10k/100 median ${f(committedLarge.median / committedSmall.median)}, ` +
        `p95 ${f(committedLarge.p95 / committedSmall.p95)} (target < 3)`,
    );
    console.log(
      `main thread per save: median ${f(mainSmall.median)} ms on 100 topics, ${f(mainLarge.median)} ms on 10,000; ` +
        `p95 ${f(mainSmall.p95)} / ${f(mainLarge.p95)} ms (target p95 < 8 on 10,000); ratio 10k/100 median ${f(mainLarge.median / mainSmall.median)}; ` +
        `its processor time on 10,000 topics median ${f(processorLarge.median)} ms, p95 ${f(processorLarge.p95)} ms`,
    );
    const steps = (['snapshot', 'delta', 'append', 'checkpoint'] as const).map((key) => {
      const step = summary(large, key);
      return `${key} ${f(step.median)} (p95 ${f(step.p95)})`;
    });
    const checkpointed = large.filter((save) => save.checkpoint > 0);
    const mainWith = summary(checkpointed, 'main');
    const other = large.map((save) => save.main - save.snapshot - save.delta - save.append - save.checkpoint);
    console.log(
      `main thread per save on 10,000 topics by step, median ms: ${steps.join(', ')}, ` +
        `everything else ${f(percentile(other, 50))} (p95 ${f(percentile(other, 95))}); ` +
        `${checkpointed.length} of ${large.length} saves wrote a checkpoint, main thread median ${f(mainWith.median)} ms, longest ${f(percentile(checkpointed.map((save) => save.main), 100))} ms`,
    );
  } finally {
    await bench.close();
  }
});
