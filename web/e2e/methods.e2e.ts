// Thinking methods from the screen: a document started from an official method, and a sheet kept
// as a personal method that the browser offers again after a reload.
import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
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

const MAP_TOPIC = '[data-view="mindmap"] [data-node-id]';

async function openPage(query: string): Promise<Page> {
  const page = await context.newPage();
  errors.push(...collectPageErrors(page));
  await page.goto(appUrl(query));
  await page.waitForSelector(MAP_TOPIC);
  return page;
}

/** Runs a command of the document menu by its label. */
async function documentMenu(page: Page, label: string): Promise<void> {
  await page.getByRole('menubar').getByRole('menuitem', { name: '文档' }).click();
  await page.getByRole('menu', { name: '文档' }).getByRole('menuitem', { name: label }).click();
}

/** The root's title and its children's titles, read from the outline. */
async function rootAndBranches(page: Page): Promise<string[]> {
  await page.getByRole('button', { name: '大纲', exact: true }).click();
  await page.waitForSelector('[data-view="outline"] [role="treeitem"][aria-level="2"]');
  const rows = await page.locator('[data-view="outline"] [role="treeitem"]').evaluateAll((items) =>
    items.filter((item) => ['1', '2'].includes(item.getAttribute('aria-level')!)).map((item) => item.textContent!.replace(/[▸▾]/g, '').trim()),
  );
  await page.getByRole('button', { name: '脑图', exact: true }).click();
  return rows;
}

describe('thinking methods', () => {
  it('starts a stored document from "做一个取舍", and keeps a sheet as a personal method offered after a reload', async () => {
    const page = await openPage('?doc=new');
    await documentMenu(page, '从思考方法开始');
    const browserDialog = page.getByRole('dialog', { name: '从思考方法开始' });
    await browserDialog.getByRole('button', { name: '做决定' }).click();
    expect(await browserDialog.locator('.method-card h4').allTextContents()).toEqual(['做一个取舍']);
    await browserDialog.getByRole('button', { name: '用「做一个取舍」开始' }).click();
    await page.waitForURL((url) => /^doc-/.test(url.searchParams.get('doc') ?? '') && !page.url().includes('doc=new'));
    await page.waitForSelector(MAP_TOPIC);
    const expected = ['要决定的是什么', '选项', '用什么判断', '对照', '选择与理由', '何时重看'];
    expect(await rootAndBranches(page)).toEqual(expected);

    await documentMenu(page, '收成思考方法');
    const harvest = page.getByRole('dialog', { name: '收成思考方法' });
    await expect.poll(() => harvest.getByLabel('方法名称').inputValue()).toBe('做一个取舍');
    await harvest.getByLabel('方法名称').fill('我的取舍');
    await page.keyboard.press('Enter');
    await page.getByText('已收成思考方法「我的取舍」，可在「从思考方法开始」里找到。').waitFor();

    await page.reload();
    await page.waitForSelector(MAP_TOPIC);
    expect(await rootAndBranches(page)).toEqual(expected);
    await documentMenu(page, '从思考方法开始');
    const again = page.getByRole('dialog', { name: '从思考方法开始' });
    await again.getByLabel('搜索方法').fill('我的 取舍');
    expect(await again.locator('section[aria-label="我的方法"] .method-card h4').allTextContents()).toEqual(['我的取舍']);
    await again.getByRole('button', { name: '移除「我的取舍」' }).click();
    await again.getByText('已移除这个方法。').waitFor();
    await page.keyboard.press('Escape');
    await again.waitFor({ state: 'detached' });
    expect(errors).toEqual([]);
  });

  it('starts from the library by keyboard: the new document opens with its root selected and is listed back in the library', async () => {
    const page = await context.newPage();
    errors.push(...collectPageErrors(page));
    await page.goto(appUrl(''));
    await page.getByRole('button', { name: '从思考方法开始' }).focus();
    await page.keyboard.press('Enter');
    const browserDialog = page.getByRole('dialog', { name: '从思考方法开始' });
    await page.keyboard.type('复盘');
    expect(await browserDialog.locator('.method-card h4').allTextContents()).toEqual(['复盘一次尝试']);
    await browserDialog.getByRole('button', { name: '用「复盘一次尝试」开始' }).focus();
    await page.keyboard.press('Enter');
    await page.waitForSelector(MAP_TOPIC);
    const selected = page.locator('[data-view="mindmap"] [aria-selected="true"]');
    await expect.poll(() => selected.evaluateAll((items) => items.map((item) => item.classList.contains('map-topic--root')))).toEqual([true]);
    expect(await selected.textContent()).toMatch(/^复盘哪一次/);
    await page.goBack();
    await page.locator('.library').getByText('复盘一次尝试').first().waitFor();
    expect(errors).toEqual([]);
  });
});
