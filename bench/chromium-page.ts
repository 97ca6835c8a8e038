// A benchmark page in Debian's Chromium on a profile of its own, so that its browser database is
// written to disk as the application's is: the page folder is built the way the application is
// built (Vite, production mode) into a temporary folder and served on a loopback port.
import { mkdtempSync, rmSync } from 'node:fs';
import type { Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { build } from 'vite';
// @ts-expect-error -- a plain ES module without type declarations
import { startStaticServer } from '../scripts/serve.mjs';

// @ts-expect-error -- a plain ES module without type declarations
import { BENCH_CHROMIUM as launchOptions } from './bench-chromium.mjs';

/** How every benchmark starts Debian's Chromium: headless, without a sandbox, the GPU or background work. */
export const BENCH_CHROMIUM = launchOptions as { executablePath: string; headless: boolean; args: string[] };

/** The loaded page, its browser context, and how to end both. */
export interface BenchPage {
  page: Page;
  context: BrowserContext;
  close(): Promise<void>;
}

/** Builds the page whose `index.html` is in `folder`, serves it and loads it in Chromium on a fresh profile. */
export async function openBenchPage(folder: URL): Promise<BenchPage> {
  const outDir = mkdtempSync(join(tmpdir(), 'nodera-bench-page-'));
  const profile = mkdtempSync(join(tmpdir(), 'nodera-bench-profile-'));
  await build({
    configFile: false,
    root: fileURLToPath(folder),
    base: './',
    logLevel: 'error',
    build: { outDir, emptyOutDir: true, target: 'es2022', assetsInlineLimit: 0, chunkSizeWarningLimit: 100_000 },
    // Module workers are built as the application builds them, with their lazily loaded parts split off.
    worker: { format: 'es' },
  });
  const { server, url } = (await startStaticServer({ root: outDir })) as { server: Server; url: string };
  const context = await chromium.launchPersistentContext(profile, BENCH_CHROMIUM);
  const page = context.pages()[0] ?? (await context.newPage());
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.goto(url);
  return {
    page,
    context,
    close: async () => {
      await context.close();
      await new Promise<void>((resolve) => server.close(() => resolve()));
      rmSync(outDir, { recursive: true, force: true });
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
