import { mkdtempSync, rmSync } from 'node:fs';
import type { Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, inject } from 'vitest';
// @ts-expect-error -- a plain ES module without type declarations
import { startStaticServer } from '../../scripts/serve.mjs';

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

export function launchChromium(): Promise<Browser> {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
}

/** The address of the built front end, with an optional query such as "?doc=new". */
export function appUrl(query = ''): string {
  return new URL(query, inject('baseUrl')).href;
}

/** Collects the page's uncaught errors and console errors so a test can insist there were none. */
export function collectPageErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  return errors;
}

/** One Chromium for the tests of a file: launched before them, closed after them. */
export function useChromium(): () => Browser {
  let browser: Browser | undefined;
  beforeAll(async () => {
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
  });
  return () => {
    if (!browser) throw new Error('Chromium has not started');
    return browser;
  };
}

/** A fixture page built and served on 127.0.0.1: its address, and how to stop serving it. */
export interface ServedFixture {
  url: string;
  close(): Promise<void>;
}

/**
 * Builds one page of `web/e2e/fixtures/` the way the application is built (Vite, production mode)
 * into a temporary folder and serves it on a loopback port.
 */
export async function serveFixturePage(htmlFile: string): Promise<ServedFixture> {
  const fixtures = fileURLToPath(new URL('./fixtures/', import.meta.url));
  const outDir = mkdtempSync(join(tmpdir(), 'nodera-fixture-'));
  await build({
    configFile: false,
    root: fixtures,
    base: './',
    logLevel: 'error',
    build: { outDir, emptyOutDir: true, target: 'es2022', rollupOptions: { input: join(fixtures, htmlFile) } },
  });
  const { server, url } = (await startStaticServer({ root: outDir })) as { server: Server; url: string };
  return {
    url: new URL(htmlFile, url).href,
    close: async () => {
      await new Promise<void>((resolve) => server.close(() => resolve()));
      rmSync(outDir, { recursive: true, force: true });
    },
  };
}

/** Titles of the outline, indented by depth with two spaces. */
export async function outlineText(page: Page): Promise<string[]> {
  return page.$$eval('[data-view="outline"] [role="treeitem"]', (rows) =>
    rows
      .map((row) => ({ top: parseFloat((row as HTMLElement).style.top), level: Number(row.getAttribute('aria-level')), text: row.textContent!.replace(/[▸▾]/g, '').trim() }))
      .sort((a, b) => a.top - b.top)
      .map((r) => `${'  '.repeat(r.level - 1)}${r.text}`),
  );
}
