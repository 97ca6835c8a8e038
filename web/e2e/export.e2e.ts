// Exporting from the screen: the dialog opened by key and by menu, the content-loss confirmation,
// and the written files captured as browser downloads and read back.
import { readFile } from 'node:fs/promises';
import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { unzipSync } from 'fflate';
import { execFileSync } from 'node:child_process';
import { PdfOnDisk } from '../test-fixtures/pdf-tools';
import { appUrl, collectPageErrors, useChromium } from './harness';

let context: BrowserContext;
let errors: string[];

const browser = useChromium();
beforeEach(async () => {
  context = await browser().newContext({ acceptDownloads: true });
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

/** Saves from the open export dialog and answers the downloaded file's name and bytes. */
async function saveDownloadBytes(page: Page): Promise<{ name: string; bytes: Uint8Array }> {
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('dialog', { name: '导出' }).getByRole('button', { name: '保存文件' }).click()]);
  return { name: download.suggestedFilename(), bytes: new Uint8Array(await readFile((await download.path())!)) };
}

/** Saves from the open export dialog and answers the downloaded file's name and text. */
async function saveDownload(page: Page): Promise<{ name: string; text: string }> {
  const { name, bytes } = await saveDownloadBytes(page);
  return { name, text: new TextDecoder().decode(bytes) };
}

describe('export', () => {
  it('asks to confirm the attachments an outline loses, clears the tick on a format change, and downloads the OPML', async () => {
    const page = await openPage('?doc=sample-notes');
    await page.locator(MAP_TOPIC).first().click();
    await page.keyboard.press('Control+Shift+E');
    const dialog = page.getByRole('dialog', { name: '导出' });
    await dialog.waitFor();
    const format = dialog.getByRole('combobox', { name: '格式' });
    expect(await format.locator('option').allTextContents()).toEqual(['青藤思维图包 .nodera', 'JSON', 'Markdown', 'OPML', 'PNG', 'SVG', 'PDF']);
    await format.selectOption({ label: 'Markdown' });
    await dialog.getByText('2 个附件文件不会包含在文本导出中').waitFor();
    const save = dialog.getByRole('button', { name: '保存文件' });
    const tick = dialog.getByRole('checkbox', { name: '我已了解上述损失，仍按此格式导出' });
    expect(await save.isDisabled()).toBe(true);
    await tick.check();
    expect(await save.isEnabled()).toBe(true);
    await format.selectOption({ label: 'OPML' });
    expect(await tick.isChecked()).toBe(false);
    expect(await save.isDisabled()).toBe(true);
    await tick.check();

    const file = await saveDownload(page);
    expect(file.name).toBe('青藤示例-笔记与公式.opml');
    expect(file.text).toMatch(/^<\?xml version="1.0" encoding="UTF-8"\?>\n<opml version="2.0">\n {2}<head>\n {4}<title>青藤示例.笔记与公式<\/title>/);
    await dialog.waitFor({ state: 'detached' });
    await page.locator('.editing-status').getByText('已发起下载 青藤示例-笔记与公式.opml，请在浏览器中确认保存结果').waitFor();
    expect(errors).toEqual([]);
  });

  it('exports the current sheet as JSON from the document menu, and closes on Escape', async () => {
    const page = await openPage('?doc=sample-notes');
    await page.getByRole('menubar').getByRole('menuitem', { name: '文档' }).click();
    await page.getByRole('menu', { name: '文档' }).getByRole('menuitem', { name: /^导出(?!脑图)/ }).click();
    const dialog = page.getByRole('dialog', { name: '导出' });
    await dialog.getByRole('combobox', { name: '格式' }).selectOption({ label: 'JSON' });
    await dialog.getByText('JSON 包含正文结构与附件描述，不包含附件文件。需要连同图片等附件保存时，请选择青藤思维图包 .nodera。').waitFor();
    const scope = dialog.getByRole('combobox', { name: '范围' });
    expect(await scope.locator('option').allTextContents()).toEqual(['整份文档（全部 1 张图页）', expect.stringMatching(/^当前图页：/), '当前聚焦分支（请先聚焦一个分支）']);
    await scope.selectOption({ index: 1 });
    await dialog.getByRole('checkbox').check();
    const file = await saveDownload(page);
    expect(file.name).toMatch(/\.nodera\.json$/);
    const written = JSON.parse(file.text) as { sheets: unknown[]; assets: unknown[] };
    expect(written.sheets).toHaveLength(1);
    expect(written.assets).toHaveLength(2);

    await page.keyboard.press('Control+Shift+E');
    await dialog.waitFor();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(errors).toEqual([]);
  });

  it('runs by keyboard alone: Markdown picked, the loss ticked and saved, focus kept inside the dialog', async () => {
    const page = await openPage('?doc=sample-notes');
    await page.locator(MAP_TOPIC).first().click();
    await page.keyboard.press('Control+Shift+E');
    const dialog = page.getByRole('dialog', { name: '导出' });
    await dialog.waitFor();
    await dialog.getByRole('combobox', { name: '格式' }).selectOption({ label: 'Markdown' });
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Space');
    expect(await dialog.getByRole('checkbox').isChecked()).toBe(true);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    expect(download.suggestedFilename()).toBe('青藤示例-笔记与公式.md');
    const text = await readFile((await download.path())!, 'utf8');
    expect(text).toMatch(/^# \S/);

    await page.keyboard.press('Control+Shift+E');
    await dialog.waitFor();
    for (let i = 0; i < 6; i += 1) await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.closest('[role="dialog"]') !== null)).toBe(true);
    expect(errors).toEqual([]);
  });

  it('downloads the default package with the document and its pictures', async () => {
    const page = await openPage('?doc=sample-notes');
    await page.locator(MAP_TOPIC).first().click();
    await page.keyboard.press('Control+Shift+E');
    await page.getByRole('dialog', { name: '导出' }).getByText('青藤思维图包包含所选范围的正文与可用附件；附件缺失时会报告错误。').waitFor();
    const file = await saveDownloadBytes(page);
    expect(file.name).toBe('青藤示例-笔记与公式.nodera');
    const entries = unzipSync(file.bytes);
    const document = JSON.parse(new TextDecoder().decode(entries['document.json'])) as { assets: { path: string; sizeBytes: number }[] };
    expect(document.assets).toHaveLength(2);
    for (const asset of document.assets) expect(entries[asset.path]?.length).toBe(asset.sizeBytes);
    expect(errors).toEqual([]);
  });

  it('downloads every sheet as a PDF page and the current sheet as an SVG picture', async () => {
    const page = await openPage('?doc=sample-overview');
    await page.keyboard.press('Control+Shift+E');
    const dialog = page.getByRole('dialog', { name: '导出' });
    const format = dialog.getByRole('combobox', { name: '格式' });
    await format.selectOption({ label: 'PDF' });
    await dialog.getByText(/个节点的备注不会出现在此视觉导出中$/).waitFor();
    await dialog.getByRole('checkbox', { name: '我已了解上述损失，仍按此格式导出' }).check();
    const pdfFile = await saveDownloadBytes(page);
    expect(pdfFile.name).toMatch(/\.pdf$/);
    const pdf = new PdfOnDisk(pdfFile.bytes);
    try {
      expect(pdf.pageSizes()).toHaveLength(8);
      expect(pdf.run('pdftotext', ['{}', '-'])).toContain('鱼骨图');
    } finally {
      pdf.remove();
    }
    await dialog.waitFor({ state: 'detached' });

    await page.getByRole('menubar').getByRole('menuitem', { name: '文档' }).click();
    await page.getByRole('menu', { name: '文档' }).getByRole('menuitem', { name: /^导出(?!脑图)/ }).click();
    await format.selectOption({ label: 'SVG' });
    await dialog.getByRole('combobox', { name: '范围' }).selectOption({ index: 1 });
    await dialog.getByRole('checkbox').check();
    const svgFile = await saveDownload(page);
    expect(svgFile.name).toMatch(/\.svg$/);
    execFileSync('xmllint', ['--noout', '-'], { input: svgFile.text });
    expect(svgFile.text).not.toContain('<g aria-label=');
    expect(errors).toEqual([]);
  });
});
