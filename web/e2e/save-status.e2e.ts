// The save status tells the truth about the local store: a real quota failure turns it to the
// alarm with its storage line and its ways out (retry, the text recovery copy, the full copy), Mod+S brings it back
// once the store takes writes again, leaving the page while failing asks first, and documents the
// catalog lists but the store lost are counted.
import { readFile } from 'node:fs/promises';
import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { readPackage } from '../formats/index';
import { validateDocument } from '../model/index';
import { appUrl, collectPageErrors, useChromium } from './harness';

let context: BrowserContext;

const browser = useChromium();
beforeEach(async () => {
  context = await browser().newContext({ acceptDownloads: true });
});
afterEach(async () => {
  await context.close();
});

const MAP_TOPIC = '[data-view="mindmap"] [data-node-id]';
const STATUS = '.save-status';

async function newDocument(): Promise<{ page: Page; errors: string[] }> {
  const page = await context.newPage();
  const errors = collectPageErrors(page);
  await page.goto(appUrl('?doc=new'));
  await page.waitForSelector(MAP_TOPIC);
  await page.waitForSelector(`${STATUS}[data-save-kind="savedLocal"]`);
  return { page, errors };
}

/**
 * A page on the structure overview whose origin has a quota of one byte, so that its first save
 * (the stored copy of the sample) fails as a full disk would. Chromium applies the override to
 * storage the context opens after it, so it comes before the page loads.
 */
async function pageWithoutRoom(): Promise<Page> {
  const page = await context.newPage();
  await overrideQuota(page, 1);
  await page.goto(appUrl('?doc=sample-overview'));
  await page.waitForSelector(MAP_TOPIC);
  return page;
}

async function addChild(page: Page, title: string): Promise<void> {
  await page.locator(`${MAP_TOPIC}.map-topic--root`).click();
  await page.keyboard.press('Tab');
  await page.keyboard.type(title);
  await page.keyboard.press('Enter');
}

/** Gives the application's origin a quota of `bytes`, or its own again when undefined; the override lasts while the page's session does. */
async function overrideQuota(page: Page, bytes: number | undefined): Promise<void> {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(appUrl()).origin, ...(bytes === undefined ? {} : { quotaSize: bytes }) });
}

it('shows a real quota failure as the alarm with its ways out, and Mod+S saves again once there is room', async () => {
  const page = await pageWithoutRoom();
  await addChild(page, '配额之外');
  await page.waitForSelector(`${STATUS}[data-save-kind="localWriteFailed"][data-tone="alarm"]`);
  expect(await page.locator('.save-status-text').textContent()).toBe('未能保存到本机');
  expect(await page.locator('.save-status-badge').textContent()).toBe('未能保存到本机');
  expect(await page.locator('.save-status-live').getAttribute('aria-live')).toBe('assertive');
  await page.waitForSelector('.workspace-storage-text:text-is("未能保存到本机：存储配额不足")');

  await page.locator('.save-status-button').click();
  const popover = page.locator('.save-status-popover');
  expect(await popover.locator('p').first().textContent()).toBe('本机：当前内容仍在内存中，尚未保存到本机');
  const [download] = await Promise.all([page.waitForEvent('download'), popover.getByRole('button', { name: '正文恢复 JSON（不含附件）' }).click()]);
  expect(download.suggestedFilename()).toMatch(/^[^/]+-正文恢复-不含附件\.nodera\.json$/);
  const copy = JSON.parse(await readFile((await download.path())!, 'utf8')) as unknown;
  expect(validateDocument(copy).ok).toBe(true);
  expect(JSON.stringify(copy)).toContain('配额之外');
  await page.waitForSelector('.save-status-message:has-text("正文恢复 JSON 不含附件字节；图片等附件需另行保留。")');
  // The full copy is offered whatever the state, and is a package that reads back with the edit.
  const [full] = await Promise.all([page.waitForEvent('download'), popover.getByRole('button', { name: '导出脑图副本（含附件，不含演说）' }).click()]);
  expect(full.suggestedFilename()).toMatch(/^[^/]+\.nodera$/);
  const read = await readPackage(new Uint8Array(await readFile((await full.path())!)));
  expect(read.ok && JSON.stringify(read.document)).toContain('配额之外');
  await page.keyboard.press('Escape');
  expect(await popover.count()).toBe(0);

  await overrideQuota(page, undefined);
  await page.locator(`${MAP_TOPIC}.map-topic--root`).click();
  await page.keyboard.press('Control+s');
  await page.waitForSelector(`${STATUS}[data-flashing="true"]`);
  await page.waitForSelector(`${STATUS}[data-save-kind="savedLocal"]`);
  expect(await page.locator('.save-status-text').textContent()).toBe('已保存到本机');
  expect(await page.locator('.save-status-live').getAttribute('aria-live')).toBe('polite');
  expect(await page.locator('.workspace-storage-line[data-tone="alarm"]').count()).toBe(0);
  await page.waitForSelector(`${STATUS}:not([data-flashing])`);
  // The edit that could not be stored is in the store now.
  const stored = await page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const open = indexedDB.open('nodera-documents');
        open.onsuccess = () => {
          const count = open.result.transaction('updates').objectStore('updates').count(IDBKeyRange.bound(['sample-overview'], ['sample-overview', []]));
          count.onsuccess = () => resolve(count.result);
        };
      }),
  );
  expect(stored).toBeGreaterThan(0);
});

it('asks before leaving the page while a save has failed', async () => {
  const page = await pageWithoutRoom();
  await addChild(page, '未保存');
  await page.waitForSelector(`${STATUS}[data-save-kind="localWriteFailed"]`);
  const asked = page.waitForEvent('dialog');
  await page.close({ runBeforeUnload: true });
  const dialog = await asked;
  expect(dialog.type()).toBe('beforeunload');
  await dialog.dismiss();
  expect(page.isClosed()).toBe(false);
});

it('counts a listed document whose records are gone in the partial-loss line', async () => {
  const { page: first } = await newDocument();
  const lost = new URL(first.url()).searchParams.get('doc')!;
  const { page, errors } = await newDocument();
  await first.close();
  await page.evaluate(
    (documentId) =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open('nodera-documents');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction(['updates', 'checkpoints', 'watermarks'], 'readwrite');
          tx.objectStore('updates').delete(IDBKeyRange.bound([documentId], [documentId, []]));
          tx.objectStore('checkpoints').delete(documentId);
          tx.objectStore('watermarks').delete(documentId);
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    lost,
  );
  await page.reload();
  await page.waitForSelector('.workspace-storage-text:text-is("本机有 1 份文档无法读取")');
  expect(await page.locator('.workspace-storage-action').first().textContent()).toBe('可从保留的备份文件或云端恢复；其余文档不受影响');
  expect(errors).toEqual([]);
});

it('shows the document windows’ write health in the settings section "存储"', async () => {
  const settings = await context.newPage();
  await settings.goto(appUrl('?window=settings&section=storage'));
  await settings.waitForSelector('.settings-storage-summary:text-is("本次会话尚无已观测写入，状态未知。")');
  const page = await pageWithoutRoom();
  await addChild(page, '写不进去');
  await page.waitForSelector(`${STATUS}[data-save-kind="localWriteFailed"]`);
  await settings.waitForSelector('.settings-storage-summary:text-is("1 项写入未确认，请保留页面。")');
  expect(await settings.locator('[data-pool="documents"] dd').textContent()).toBe('1 项写入未确认，请保留页面并重试对应操作');
  expect(await settings.locator('[data-pool="documents"] dt').textContent()).toBe('脑图原生存储');

  await overrideQuota(page, undefined);
  await page.keyboard.press('Control+s');
  await page.waitForSelector(`${STATUS}[data-save-kind="savedLocal"]`);
  await settings.waitForSelector('[data-pool="documents"] dd:text-is("最近一次写入已获本机存储确认")');
  await page.close();
  // A window that goes takes its counts with it.
  await settings.waitForSelector('.settings-storage-summary:text-is("本次会话尚无已观测写入，状态未知。")');
});

it('replaces a workspace whose drawing fails with the recovery alert, and draws it again on "重试打开"', async () => {
  const page = await context.newPage();
  // Drawing the title editor fails while the page says so.
  await page.addInitScript(() => {
    const escape = CSS.escape.bind(CSS);
    CSS.escape = (value: string) => {
      if ((window as unknown as { breakDrawing?: boolean }).breakDrawing) throw new Error('drawing failed');
      return escape(value);
    };
  });
  await page.goto(appUrl('?doc=new'));
  await page.waitForSelector(MAP_TOPIC);
  // A new document opens with its root's title in the editor; leave it to start from the map.
  await page.keyboard.press('Escape');
  await page.locator(`${MAP_TOPIC}.map-topic--root`).click();
  await page.evaluate(() => ((window as unknown as { breakDrawing: boolean }).breakDrawing = true));
  await page.keyboard.press('F2');
  const alert = page.locator('.workspace-crashed[role="alert"]');
  await alert.waitFor();
  expect(await alert.locator('h2').textContent()).toBe('暂时无法打开这个工作区');
  const [download] = await Promise.all([page.waitForEvent('download'), alert.getByRole('button', { name: '导出正文恢复副本' }).click()]);
  expect(validateDocument(JSON.parse(await readFile((await download.path())!, 'utf8'))).ok).toBe(true);

  await page.evaluate(() => ((window as unknown as { breakDrawing: boolean }).breakDrawing = false));
  await alert.getByRole('button', { name: '重试打开' }).click();
  await page.waitForSelector(MAP_TOPIC);
  expect(await alert.count()).toBe(0);
});
