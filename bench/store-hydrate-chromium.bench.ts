// The library's hydrate in Debian's Chromium: a fresh repository loading 50 stored documents of
// 1,000 topics from the browser database. The application does not run it after a document's
// first frame yet, so this measures what it would cost that frame: how long the main thread is
// busy, its longest task, and the frame intervals meanwhile against idle ones in the same page;
// then opening a stored document until its next frame alone against with hydrate beside it.
import { it } from 'vitest';
import type { FrameFigures, OpenFigures } from './store-page/main';
import { openBenchPage } from './chromium-page';
import { traceMainThread } from './main-thread-trace';
import { median, percentile } from './measure';

const DOCUMENTS = 50;
const TOPICS = 1000;
const ROUNDS = 9;

interface StoreBench {
  seedLibrary(documents: number, topics: number): Promise<void>;
  hydrate(): Promise<FrameFigures>;
  idleFrames(ms: number): Promise<FrameFigures>;
  openToFrame(documentId: string, withHydrate: boolean): Promise<OpenFigures>;
}

const f = (value: number) => value.toFixed(1);
const frames = (figures: FrameFigures) => `median ${f(median(figures.frames))} ms, p95 ${f(percentile(figures.frames, 95))} ms, longest ${f(percentile(figures.frames, 100))} ms`;

it('hydrate of 50 stored documents of 1,000 topics: main-thread blocking', async () => {
  const bench = await openBenchPage(new URL('./store-page/', import.meta.url));
  try {
    const { page, context } = bench;
    await page.waitForFunction(() => 'storeBench' in window);
    const call = <T>(name: keyof StoreBench, ...args: unknown[]): Promise<T> =>
      page.evaluate(
        ({ name, args }) => ((window as unknown as { storeBench: Record<string, (...a: unknown[]) => Promise<unknown>> }).storeBench[name]!(...args) as Promise<T>),
        { name, args },
      );
    await call('seedLibrary', DOCUMENTS, TOPICS);
    const { result: hydrated, trace } = await traceMainThread(context, page, () => call<FrameFigures>('hydrate'));
    const idle = await call<FrameFigures>('idleFrames', Math.max(500, Math.round(hydrated.wall)));
    const start = trace.marks('hydrate:start')[0]!;
    const end = trace.marks('hydrate:end')[0]!;
    console.log(
      `hydrate of ${DOCUMENTS} documents of ${TOPICS} topics: ${f(hydrated.wall)} ms wall, main thread busy ${f(trace.busy(start, end))} ms ` +
        `(${f(trace.processor(start, end))} ms processor), ` +
        `longest task ${f(trace.longestTask(start, end))} ms; frame intervals meanwhile ${frames(hydrated)}; idle ${frames(idle)}`,
    );
    const alone: number[] = [];
    const beside: number[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      alone.push((await call<OpenFigures>('openToFrame', 'library-0', false)).open);
      beside.push((await call<OpenFigures>('openToFrame', 'library-0', true)).open);
    }
    console.log(
      `opening a stored ${TOPICS}-topic document until its next frame: median ${f(median(alone))} ms alone, ${f(median(beside))} ms with hydrate beside it ` +
        `(ratio ${(median(beside) / median(alone)).toFixed(2)}, target within 1.10)`,
    );
  } finally {
    await bench.close();
  }
});
