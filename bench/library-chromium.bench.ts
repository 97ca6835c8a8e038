// The library in Debian's Chromium on 1,000 stored documents of 200 topics: the home screen's first
// rows after the page starts against the repository's hydrate alone; the content search with no
// hit, cold and warm, against the same load loop on the page and a substring scan of the titles
// in memory; and the search worker's start until "ready" against an empty module worker.
import { it } from 'vitest';
import { openBenchPage } from './chromium-page';
import { median } from './measure';

const DOCUMENTS = 1000;
const TOPICS = 200;
const ROUNDS = 3;

type Call = <T>(name: string, ...args: unknown[]) => Promise<T>;

const f = (value: number) => value.toFixed(0);

it('library of 1,000 documents × 200 topics: first rows, content search, worker start', async () => {
  const bench = await openBenchPage(new URL('./library-page/', import.meta.url));
  try {
    const { page } = bench;
    const call: Call = async (name, ...args) => {
      await page.waitForFunction(() => 'libraryBench' in window);
      return page.evaluate(
        ({ name, args }) => (window as unknown as { libraryBench: Record<string, (...a: unknown[]) => Promise<unknown>> }).libraryBench[name]!(...args),
        { name, args },
      ) as Promise<never>;
    };
    await call('seed', DOCUMENTS, TOPICS);
    const rows: number[] = [];
    const hydrate: number[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      await page.reload();
      rows.push(await call<number>('libraryFirstRows'));
      await page.reload();
      hydrate.push(await call<number>('hydrateAlone'));
    }
    console.log(
      `library first rows after start: median ${f(median(rows))} ms (aim under 1000); hydrate alone ${f(median(hydrate))} ms; ratio ${(median(rows) / median(hydrate)).toFixed(2)}`,
    );

    await page.reload();
    const cold = await call<number>('searchNoHit');
    const warm = await call<number>('searchNoHit');
    const loop = await call<number>('loadLoop');
    const scan = await call<number>('titleScan');
    console.log(
      `content search without a hit over ${DOCUMENTS} documents: cold ${f(cold)} ms (aim 3000), warm ${f(warm)} ms (aim 300); ` +
        `load loop alone on the page ${f(loop)} ms (search/loop ${(warm / loop).toFixed(2)}); substring scan of the titles in memory ${scan.toFixed(1)} ms`,
    );

    const search = await call<number>('workerReady', 'search', 7);
    const empty = await call<number>('workerReady', 'empty', 7);
    console.log(`search worker start to "ready": median ${search.toFixed(1)} ms; empty module worker ${empty.toFixed(1)} ms; ratio ${(search / empty).toFixed(1)}`);
  } finally {
    await bench.close();
  }
});
