// The document store on the real browser database of Debian's Chromium: the same cases as the
// memory backend's unit tests, plus those only a browser database can show.
import { mkdtempSync, rmSync } from 'node:fs';
import type { Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
// @ts-expect-error -- a plain ES module without type declarations
import { startStaticServer } from '../../scripts/serve.mjs';
import { storeCases } from '../test-fixtures/store-cases';
import { indexedDBCases } from './fixtures/indexeddb-cases';
import type { StoreCaseReport } from './fixtures/store-page';
import { collectPageErrors, launchChromium } from './harness';

let browser: Browser;
let server: Server;
let outDir: string;
let report: StoreCaseReport;
let errors: string[];

beforeAll(async () => {
  // The page is built like the application (Vite, production mode) from a small fixture.
  const fixtures = fileURLToPath(new URL('./fixtures/', import.meta.url));
  outDir = mkdtempSync(join(tmpdir(), 'nodera-store-'));
  await build({
    configFile: false,
    root: fixtures,
    base: './',
    logLevel: 'error',
    build: { outDir, emptyOutDir: true, target: 'es2022', rollupOptions: { input: join(fixtures, 'store.html') } },
  });
  const served = (await startStaticServer({ root: outDir })) as { server: Server; url: string };
  server = served.server;
  browser = await launchChromium();
  const page = await browser.newPage();
  errors = collectPageErrors(page);
  await page.goto(new URL('store.html', served.url).href);
  // A case that leaves a connection open can stall the ones after it: report what did run.
  await page
    .waitForFunction(() => (window as unknown as { storeCaseResults?: StoreCaseReport }).storeCaseResults?.done === true, undefined, { timeout: 120_000 })
    .catch(() => undefined);
  report = await page.evaluate(() => (window as unknown as { storeCaseResults: StoreCaseReport }).storeCaseResults);
}, 240_000);

afterAll(async () => {
  await browser?.close();
  await new Promise<void>((resolve) => (server ? server.close(() => resolve()) : resolve()));
  if (outDir) rmSync(outDir, { recursive: true, force: true });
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
