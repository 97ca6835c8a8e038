// Drop-to-preview in Debian's Chromium: a package of 20,000 topics and 20 MiB of pictures dropped
// on the window, until the import preview is drawn (aim: under 1.5 s), beside `readPackage` alone
// on the same bytes on the same page.
import { it } from 'vitest';
import { openBenchPage } from './chromium-page';
import { median } from './measure';

const ROUNDS = 5;

it('drop of a 20,000-topic package to its preview', async () => {
  const bench = await openBenchPage(new URL('./import-page/', import.meta.url));
  try {
    const { page } = bench;
    await page.waitForFunction(() => 'importBench' in window);
    const call = <T>(name: string) =>
      page.evaluate((name) => (window as unknown as { importBench: Record<string, () => Promise<unknown>> }).importBench[name]!(), name) as Promise<T>;
    const size = await call<number>('prepare');
    const drop: number[] = [];
    const read: number[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      drop.push(await call<number>('dropToPreview'));
      read.push(await call<number>('readAlone'));
    }
    console.log(
      `drop to preview of a ${(size / 1048576).toFixed(1)} MiB package (20,000 topics): median ${median(drop).toFixed(0)} ms (aim under 1500); ` +
        `readPackage alone ${median(read).toFixed(0)} ms; ratio ${(median(drop) / median(read)).toFixed(2)}`,
    );
  } finally {
    await bench.close();
  }
});
