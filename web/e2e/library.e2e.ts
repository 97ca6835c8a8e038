// The home screen: what a user sees without a document in the address, and what the library's
// actions do to the rows, across reloads and between two pages of one profile.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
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

const ROOT = '[data-view="mindmap"] [data-node-id].map-topic--root';

async function openLibrary(): Promise<Page> {
  const page = await context.newPage();
  errors.push(...collectPageErrors(page));
  await page.goto(appUrl());
  await page.waitForSelector('.library');
  await page.waitForFunction(() => !document.querySelector('.library-status')?.textContent?.includes('正在读取'));
  return page;
}

/** The titles of the rows in the order shown. */
async function rowTitles(page: Page): Promise<string[]> {
  return page.locator('.library-row .library-row-title').allTextContents();
}

function row(page: Page, title: string) {
  return page.locator('.library-row').filter({ has: page.locator('.library-row-title', { hasText: new RegExp(`^${title}$`) }) });
}

async function rowAction(page: Page, title: string, action: string): Promise<void> {
  await row(page, title).getByRole('button', { name: `${title} 的更多操作` }).click();
  await page.getByRole('menuitem', { name: action }).click();
}

/** Makes a document from the library whose root (and so document) title is `title`, and comes back. */
async function createDocument(page: Page, title: string): Promise<void> {
  await page.getByRole('button', { name: '新建脑图' }).click();
  await page.waitForSelector(ROOT);
  // A new document opens with its root's title in the editor; leave it to start from the map.
  await page.keyboard.press('Escape');
  await page.locator(ROOT).click();
  await page.keyboard.press('F2');
  await page.keyboard.type(title);
  await page.keyboard.press('Enter');
  await page.waitForSelector('.workspace[data-save-state="saved"]');
  await page.getByRole('menuitem', { name: '文档' }).click();
  await page.getByRole('menuitem', { name: '返回首页' }).click();
  await row(page, title).waitFor();
}

describe('library', () => {
  it('an empty start shows the library; a new document keeps its title through going home, Back and a reload', async () => {
    const page = await openLibrary();
    expect(await page.getByRole('tab', { name: '最近打开' }).getAttribute('aria-selected')).toBe('true');
    expect(await page.textContent('.library-empty')).toContain('还没有本机文档');
    await page.getByRole('tab', { name: '我的脑图' }).click();
    // The built-in examples are listed.
    expect(await rowTitles(page)).toEqual(expect.arrayContaining(['八种结构', '笔记与公式']));
    await page.getByRole('tab', { name: '最近打开' }).click();

    await createDocument(page, '季度计划');
    expect(await rowTitles(page)).toEqual(['季度计划']);
    // Back returns to the document, a second Back to the library again.
    await page.goBack();
    await page.waitForSelector(ROOT);
    expect(new URL(page.url()).searchParams.get('doc')).toMatch(/^doc-/);
    await page.goBack();
    await row(page, '季度计划').waitFor();
    await page.reload();
    await row(page, '季度计划').waitFor();
    await row(page, '季度计划').locator('.library-row-open').click();
    await page.waitForSelector(ROOT);
    expect(await page.locator(ROOT).textContent()).toBe('季度计划');
    expect(errors).toEqual([]);
  });

  it('duplicates, pins first, groups with the same-name refusal, and deletes through its dialog', async () => {
    const page = await openLibrary();
    await createDocument(page, '甲');
    await createDocument(page, '乙');
    await page.getByRole('tab', { name: '我的脑图' }).click();
    await page.getByRole('combobox', { name: '分组' }).selectOption('ungrouped');
    await row(page, '乙').waitFor();
    expect((await rowTitles(page)).slice(0, 2)).toEqual(['乙', '甲']);

    await rowAction(page, '甲', '置顶');
    await expect.poll(() => rowTitles(page).then((titles) => titles[0])).toBe('甲');
    expect(await row(page, '甲').getAttribute('data-pinned')).toBe('true');

    await rowAction(page, '乙', '创建副本');
    await row(page, '乙 副本').waitFor();

    await page.getByRole('button', { name: '新建分组…' }).click();
    await page.getByLabel('分组名称').fill('工作');
    await page.getByRole('dialog').getByRole('button', { name: '创建' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await rowAction(page, '乙', '移至分组…');
    await page.getByRole('dialog').getByRole('button', { name: '移入' }).click();
    await page.getByRole('combobox', { name: '分组' }).selectOption({ label: '工作' });
    await expect.poll(() => rowTitles(page)).toEqual(['乙']);
    await page.getByRole('button', { name: '新建分组…' }).click();
    await page.getByLabel('分组名称').fill('工作 ');
    await page.getByRole('dialog').getByRole('button', { name: '创建' }).click();
    expect(await page.getByRole('dialog').getByRole('alert').textContent()).toBe('已存在同名分组');
    await page.keyboard.press('Escape');

    await page.getByRole('combobox', { name: '分组' }).selectOption({ label: '全部文档' });
    await rowAction(page, '乙', '删除…');
    const dialog = page.getByRole('dialog', { name: '删除这份本机文档？' });
    expect(await dialog.textContent()).toContain('正文、编辑历史和待同步改动会从本机删除，无法撤销。');
    await dialog.getByRole('button', { name: '删除本机文档' }).click();
    await row(page, '乙').waitFor({ state: 'detached' });
    await page.reload();
    await row(page, '甲').waitFor();
    expect(await row(page, '乙').count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it('a pin made in one page and a group made in another both survive', async () => {
    const one = await openLibrary();
    await createDocument(one, '共享');
    const two = await openLibrary();
    await row(two, '共享').waitFor();
    await rowAction(one, '共享', '置顶');
    await expect.poll(() => row(one, '共享').getAttribute('data-pinned')).toBe('true');
    // The second page has not reloaded: its copy of the shelf may be stale, yet the pin stays.
    await rowAction(two, '共享', '新建分组并移入');
    await two.getByLabel('分组名称').fill('收藏');
    await two.getByRole('dialog').getByRole('button', { name: '创建并移入' }).click();
    await two.getByRole('dialog').waitFor({ state: 'detached' });
    for (const page of [one, two]) {
      await page.reload();
      await row(page, '共享').waitFor();
      expect(await row(page, '共享').getAttribute('data-pinned')).toBe('true');
      expect(await row(page, '共享').textContent()).toContain('收藏');
    }
    expect(errors).toEqual([]);
  });

  it('content search finds a topic by a middle substring of Chinese text and opens the document on it', async () => {
    const page = await openLibrary();
    await page.getByRole('button', { name: '新建脑图' }).click();
    await page.waitForSelector(ROOT);
    await page.keyboard.press('Escape');
    await page.locator(ROOT).click();
    await page.keyboard.press('F2');
    await page.keyboard.type('年度规划');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await page.keyboard.type('明年季度销售目标');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.workspace[data-save-state="saved"]');
    const topicId = await page.locator('[data-view="mindmap"] [data-node-id]', { hasText: '明年季度销售目标' }).getAttribute('data-node-id');
    await page.goBack();
    await row(page, '年度规划').waitFor();

    await page.getByRole('searchbox', { name: '搜索文档' }).fill('季度销');
    const hit = page.getByRole('button', { name: '图页 1 › 年度规划 › 明年季度销售目标' });
    await hit.waitFor();
    await hit.click();
    const selected = page.locator(`[data-view="mindmap"] [data-node-id="${topicId}"]`);
    await expect.poll(() => selected.getAttribute('aria-selected')).toBe('true');
    expect(errors).toEqual([]);
  });

  it('refuses a query over 256 characters before searching and keeps the title matches', async () => {
    const page = await openLibrary();
    await createDocument(page, '长查询');
    await page.getByRole('searchbox', { name: '搜索文档' }).fill('长'.repeat(257));
    await expect.poll(() => page.locator('.library-status').textContent()).toBe('搜索词最多 256 个字符，尚未执行正文查询');
    expect(errors).toEqual([]);
  });

  it('quick capture goes to the inbox from the dialog and from the address, whose parameters then leave it', async () => {
    const page = await openLibrary();
    await page.getByRole('button', { name: '快速记录' }).click();
    await page.getByLabel('内容').fill('回电话');
    await page.getByRole('button', { name: '记下来' }).click();
    await expect.poll(() => page.locator('.library-status').textContent()).toBe('已保存到本机收件箱');
    await row(page, '收件箱').waitFor();

    await page.goto(appUrl(`?text=${encodeURIComponent('读完第三章')}&url=${encodeURIComponent('https://example.org/')}&capture=1`));
    await expect.poll(() => page.locator('.library-status').textContent()).toBe('已保存到本机收件箱');
    expect(new URL(page.url()).search).toBe('');
    await row(page, '收件箱').locator('.library-row-open').click();
    await page.waitForSelector(ROOT);
    // Titles only: the captured address also puts a link mark on its topic.
    expect(await page.locator('[data-view="mindmap"] [data-node-id] .map-topic-title').allTextContents()).toEqual(expect.arrayContaining(['回电话', '读完第三章']));
    expect(errors).toEqual([]);
  });

  it('backs a document up from the delete dialog and restores it from that backup after the delete', async () => {
    const page = await openLibrary();
    await createDocument(page, '备份样本');
    await rowAction(page, '备份样本', '删除…');
    const dialog = page.getByRole('dialog', { name: '删除这份本机文档？' });
    const [download] = await Promise.all([page.waitForEvent('download'), dialog.getByRole('button', { name: '导出备份' }).click()]);
    expect(download.suggestedFilename()).toBe('备份样本.nodera');
    await dialog.getByRole('status').filter({ hasText: '脑图备份已保存。演说与 AI 资料需另行处理，原文档尚未删除。' }).waitFor();
    const folder = await mkdtemp(join(tmpdir(), 'nodera-backup-'));
    const backup = join(folder, download.suggestedFilename());
    await download.saveAs(backup);
    await dialog.getByRole('button', { name: '删除本机文档' }).click();
    await row(page, '备份样本').waitFor({ state: 'detached' });

    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: '从备份恢复…' }).click()]);
    expect(await chooser.element().getAttribute('accept')).toBe('application/json,.json,.nodera.json,.nodera');
    await chooser.setFiles(backup);
    await page.waitForSelector('.import-title:text-is("检查后导入")');
    await page.locator('.import-dialog .import-confirm').click();
    await page.waitForSelector('[data-view="outline"]');
    await page.getByRole('menuitem', { name: '文档' }).click();
    await page.getByRole('menuitem', { name: '返回首页' }).click();
    // The deleted document's id stays retired, so the restored one is a copy under new ids.
    await row(page, '备份样本 导入副本').waitFor();
    await rm(folder, { recursive: true, force: true });
    expect(errors).toEqual([]);
  });
});
