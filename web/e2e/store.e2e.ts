// The document store on the real browser database of Debian's Chromium: the same cases as the
// memory backend's unit tests, plus those only a browser database can show.
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { storeCases } from '../test-fixtures/store-cases';
import { indexedDBCases } from './fixtures/indexeddb-cases';
import type { StoreCaseReport } from './fixtures/store-page';
import { collectPageErrors, launchChromium, serveFixturePage, type ServedFixture } from './harness';

let browser: Browser;
let served: ServedFixture | undefined;
let report: StoreCaseReport;
let errors: string[];

beforeAll(async () => {
  served = await serveFixturePage('store.html');
  browser = await launchChromium();
  const page = await browser.newPage();
  errors = collectPageErrors(page);
  await page.goto(served.url);
  // A case that leaves a connection open can stall the ones after it: report what did run.
  await page
    .waitForFunction(() => (window as unknown as { storeCaseResults?: StoreCaseReport }).storeCaseResults?.done === true, undefined, { timeout: 120_000 })
    .catch(() => undefined);
  report = await page.evaluate(() => (window as unknown as { storeCaseResults: StoreCaseReport }).storeCaseResults);
}, 240_000);

afterAll(async () => {
  await browser?.close();
  await served?.close();
});

describe('document store on the browser database', () => {
  it('ran every case, and the page reported no errors', () => {
    expect(report.results.map((result) => result.name)).toEqual([...storeCases, ...indexedDBCases].map((item) => item.name));
    expect(errors).toEqual([]);
  });

  it.each([...storeCases, ...indexedDBCases].map((item) => item.name))('%s', (name) => {
    const result = report.results.find((item) => item.name === name);
    expect(result?.error).toBeUndefined();
    expect(result?.ok).toBe(true);
  });
});
