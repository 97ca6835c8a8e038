// The title keystroke and the snapshot opening in Debian's Chromium, with the engine's WebAssembly
// build loaded as the application loads it: 10,000 topics against 100 in the same page.
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { readFile } from 'node:fs/promises';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { BENCH_CHROMIUM } from './chromium-page';
import { chromium } from 'playwright-core';
import { build } from 'vite';
import { it } from 'vitest';

const TYPES: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

function percentile(values: number[], p: number): number {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))]!;
}

it('node.setTitle and opening in Chromium', async () => {
  const outDir = mkdtempSync(join(tmpdir(), 'crdt-bench-'));
  await build({
    root: fileURLToPath(new URL('./crdt-page', import.meta.url)),
    base: './',
    logLevel: 'warn',
    configFile: false,
    build: { outDir, emptyOutDir: true, target: 'es2022', assetsInlineLimit: 0 },
  });
  const server = createServer((request, response) => {
    const path = join(outDir, decodeURIComponent((request.url ?? '/').split('?')[0]!).replace(/^\/$/, '/index.html'));
    readFile(path).then(
      (bytes) => {
        response.writeHead(200, { 'Content-Type': TYPES[extname(path)] ?? 'application/octet-stream' });
        response.end(bytes);
      },
      () => {
        response.writeHead(404);
        response.end();
      },
    );
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const browser = await chromium.launch(BENCH_CHROMIUM);
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${(server.address() as AddressInfo).port}/`);
    const figures = await page.evaluate(
      () => (window as unknown as { benchResult: Promise<{ small: number[]; large: number[]; openLarge: number }> }).benchResult,
    );
    const p95Small = percentile(figures.small, 95);
    const p95Large = percentile(figures.large, 95);
    const medianSmall = percentile(figures.small, 50);
    const medianLarge = percentile(figures.large, 50);
    console.log(
      `Chromium setTitle: p95 ${p95Small.toFixed(2)} ms on 100 topics, ${p95Large.toFixed(2)} ms on 10,000 (target < 16); ` +
        `median ${medianSmall.toFixed(2)} / ${medianLarge.toFixed(2)} ms; ratio 10k/100 p95 ${(p95Large / p95Small).toFixed(2)}, ` +
        `median ${(medianLarge / medianSmall).toFixed(2)} (target < 3); open+project 10,000 topics ${figures.openLarge.toFixed(1)} ms (target < 300)`,
    );
  } finally {
    await browser.close();
    server.close();
  }
});
