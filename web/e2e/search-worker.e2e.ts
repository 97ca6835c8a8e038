// The library's search worker in Debian's Chromium, reading the real browser database read-only.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { SearchWorkerRun } from './fixtures/search-worker-page';
import { collectPageErrors, launchChromium, serveFixturePage, type ServedFixture } from './harness';

let browser: Browser;
let served: ServedFixture | undefined;
let page: Page;
let errors: string[];

beforeAll(async () => {
  served = await serveFixturePage('search-worker.html');
  browser = await launchChromium();
  page = await browser.newPage();
  errors = collectPageErrors(page);
  await page.goto(served.url);
  await page.waitForFunction(() => 'searchWorker' in window);
  await page.evaluate(() => (window as unknown as { searchWorker: { seed(): Promise<void> } }).searchWorker.seed());
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await served?.close();
});

function run(query: string, documentIds: string[]): Promise<SearchWorkerRun> {
  return page.evaluate(
    ({ query, documentIds }) => (window as unknown as { searchWorker: { run(q: string, ids: string[]): Promise<SearchWorkerRun> } }).searchWorker.run(query, documentIds),
    { query, documentIds },
  );
}

describe('search worker', () => {
  it('says ready, then reports progress and ends with one result that stops at 200 hits', async () => {
    const seen = await run('topic', ['d0', 'd1', 'd2', 'd3', 'd4', 'd5']);
    expect(seen.kinds[0]).toBe('ready');
    expect(seen.kinds.at(-1)).toBe('result');
    expect(seen.kinds.slice(1, -1).every((kind) => kind === 'progress')).toBe(true);
    const result = seen.result!;
    expect(result.matches).toEqual([
      ['d0', 50],
      ['d1', 50],
      ['d2', 50],
      ['d3', 50],
    ]);
    expect(result).toMatchObject({ truncated: true, truncatedDocuments: ['d0', 'd1', 'd2', 'd3'], completed: 4, total: 6 });
    expect(errors).toEqual([]);
  });

  it('skips a deleted document and lists one that does not load as unreadable', async () => {
    const { result } = await run('Topic 1', ['deleted', 'missing', 'd5']);
    expect(result!.matches.map(([id]) => id)).toEqual(['d5']);
    expect(result!.unreadable).toEqual(['missing']);
    expect(result!.completed).toBe(3);
    // Again, now from the title cache: the same answer.
    expect((await run('Topic 1', ['deleted', 'missing', 'd5'])).result).toEqual(result);
  });

  it('finds an edit made after an earlier search, which had cached the old titles', async () => {
    const before = await run('Topic 7', ['d4']);
    expect(before.result!.matches).toEqual([['d4', 1]]);
    await page.evaluate(() =>
      (window as unknown as { searchWorker: { retitle(id: string, from: string, to: string): Promise<void> } }).searchWorker.retitle('d4', 'Topic 7', '季度计划的中段文字'),
    );
    expect((await run('计划的中段', ['d4'])).result!.matches).toEqual([['d4', 1]]);
    expect((await run('Topic 7', ['d4'])).result!.matches).toEqual([]);
    expect(errors).toEqual([]);
  });
});
