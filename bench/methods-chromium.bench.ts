// Starting a document from a thinking method, against opening a new blank document, in Chromium on
// the built application: from the user's action (the click on 开始, or the address of a new
// document) to the first complete frame of the map. Run after `npm run build`.
import type { Server } from 'node:http';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Page } from 'playwright-core';
import { it } from 'vitest';
// @ts-expect-error -- a plain ES module without type declarations
import { startStaticServer } from '../scripts/serve.mjs';
import { median } from './measure';

const ROUNDS = 7;
const MAP_TOPIC = '[data-view="mindmap"] [data-node-id]';

/** The page's clock two animation frames after the map's topics (`topic`) are in the DOM: the first complete frame. */
async function firstCompleteFrame(page: Page, topic = MAP_TOPIC): Promise<number> {
  await page.waitForSelector(topic, { timeout: 60_000 });
  return page.evaluate(() => new Promise<number>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(Date.now())))));
}

async function blank(page: Page, url: string): Promise<number> {
  const start = Date.now();
  await page.goto(`${url}index.html?doc=new`);
  return (await firstCompleteFrame(page)) - start;
}

async function fromMethod(page: Page, url: string): Promise<number> {
  await page.goto(`${url}index.html?doc=sample-overview`);
  await page.waitForSelector(MAP_TOPIC);
  await page.getByRole('menubar').getByRole('menuitem', { name: '文档' }).click();
  await page.getByRole('menu', { name: '文档' }).getByRole('menuitem', { name: '从思考方法开始' }).click();
  const start = page.getByRole('button', { name: '用「做一个取舍」开始' });
  await start.waitFor();
  const clicked = Date.now();
  await start.click();
  // The document opens in the same page, so the map counts once its own root is drawn.
  await page.waitForURL((address) => address.searchParams.get('doc')?.startsWith('doc-') ?? false);
  return (await firstCompleteFrame(page, `${MAP_TOPIC}.map-topic--root:has-text("要决定的是什么")`)) - clicked;
}

it('a document started from a method, against a new blank document: action to first complete frame', async () => {
  const { server, url } = (await startStaticServer()) as { server: Server; url: string };
  const profile = mkdtempSync(join(tmpdir(), 'nodera-bench-methods-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    const runs = { blank: [] as number[], method: [] as number[] };
    for (let round = 0; round < ROUNDS + 1; round++) {
      const b = await blank(page, url);
      const m = await fromMethod(page, url);
      if (round === 0) continue;
      runs.blank.push(b);
      runs.method.push(m);
    }
    const ratio = median(runs.method) / median(runs.blank);
    console.log(
      `first complete frame: from a method ${median(runs.method).toFixed(0)} ms (click on 开始), new blank document ${median(runs.blank).toFixed(0)} ms (address); ` +
        `ratio ${ratio.toFixed(2)} (aim within 1.20)`,
    );
  } finally {
    await context.close();
    await new Promise<void>((resolve) => server.close(() => resolve()));
    rmSync(profile, { recursive: true, force: true });
  }
});
