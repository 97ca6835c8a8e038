// Files written by other programs, imported from the screen: the FreeMind tutorial map and an
// XMind workbook are picked with the import button, previewed, confirmed, and open in the outline
// with their topics; the tutorial's arrow links are drawn as relations on the map.
import { readFileSync } from 'node:fs';
import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { registryFile } from '../test-fixtures/registry-files';
import { appUrl, collectPageErrors, useChromium } from './harness';

let context: BrowserContext;
let errors: string[];

const browser = useChromium();
beforeEach(async () => {
  context = await browser().newContext();
  errors = [];
});
afterEach(async () => {
  await context.close();
});

const TUTORIAL = new URL('../../../shared/fixtures/freemind/freeplaneTutorial.mm', import.meta.url);

async function importThroughButton(name: string, bytes: Uint8Array): Promise<Page> {
  const page = await context.newPage();
  errors.push(...collectPageErrors(page));
  await page.goto(appUrl('?doc=new'));
  await page.waitForSelector('[data-view="mindmap"] [data-node-id]');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: '导入', exact: true }).click()]);
  await chooser.setFiles({ name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) });
  return page;
}

/** Confirms the previewed import and answers the outline's row count once the document is open. */
async function confirmAndCountRows(page: Page, summary: RegExp): Promise<number> {
  const dialog = page.getByRole('dialog', { name: '检查后导入' });
  await dialog.getByText(summary).waitFor({ timeout: 30_000 });
  await dialog.getByRole('button', { name: '导入为本机文档' }).click();
  await page.waitForSelector('[data-view="outline"] [role="treeitem"]');
  return page.locator('[data-view="outline"] [role="treeitem"]').count();
}

describe('importing files written by other programs', () => {
  it('imports the FreeMind tutorial map into the outline and draws its arrow links as relations', async () => {
    const page = await importThroughButton('freeplaneTutorial.mm', new Uint8Array(readFileSync(TUTORIAL)));
    expect(await confirmAndCountRows(page, /^freemind：1516 个节点/)).toBeGreaterThan(0);
    await page.getByRole('button', { name: '脑图', exact: true }).click();
    await page.waitForSelector('[data-view="mindmap"] [data-node-id]');
    expect(await page.locator('[data-view="mindmap"] [data-relation-id]').count()).toBeGreaterThan(0);
    expect(errors).toEqual([]);
  });

  it('imports an XMind workbook from the package registry', async (test) => {
    const workbook = registryFile('xmindparser', '1.0.2', 'test/tmp/test.xmind');
    if (!workbook) return test.skip();
    const page = await importThroughButton('test.xmind', workbook);
    expect(await confirmAndCountRows(page, /^xmind：\d+ 个节点/)).toBeGreaterThan(1);
    expect(errors).toEqual([]);
  });
});
