// Packages from end to end in Chromium: a sample exported as a `.nodera` download holds exactly its
// document and pictures; the file comes back through the import button and by a drop as a copy
// with its pictures, opened in the outline; a hostile package is refused with its reason.
import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { packPackage, sha256Hex } from '../formats/index';
import type { Document } from '../model/index';
import { sampleDocument, samplePictureUrl } from '../samples/index';
import { buildZip, readZipEntries } from '../test-fixtures/zip-builder';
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
const NOTES = sampleDocument('sample-notes')!;

async function openPage(query: string): Promise<Page> {
  const page = await context.newPage();
  errors.push(...collectPageErrors(page));
  await page.goto(appUrl(query));
  await page.waitForSelector(MAP_TOPIC);
  return page;
}

/** Exports the open document as a package through the button and answers the downloaded file. */
async function exportPackage(page: Page): Promise<{ name: string; bytes: Uint8Array }> {
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: '导出脑图副本（含附件）' }).click()]);
  const stream = await download.createReadStream();
  const chunks: Buffer[] = [];
  for await (const chunk of stream) chunks.push(chunk as Buffer);
  return { name: download.suggestedFilename(), bytes: new Uint8Array(Buffer.concat(chunks)) };
}

/** Drops files on the page the way a file manager does. */
async function dropFiles(page: Page, files: { name: string; bytes: Uint8Array }[]): Promise<void> {
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const file of list) transfer.items.add(new File([new Uint8Array(file.bytes)], file.name));
    const target = document.querySelector('.map-host') ?? document.body;
    target.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    const drop = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true });
    target.dispatchEvent(drop);
    (window as unknown as { lastDropPrevented: boolean }).lastDropPrevented = drop.defaultPrevented;
  }, files.map((file) => ({ name: file.name, bytes: [...file.bytes] })));
}

/** Confirms the reviewed import and waits for the imported document in the outline. */
async function confirmImport(page: Page): Promise<void> {
  const dialog = page.getByRole('dialog', { name: '检查后导入' });
  await dialog.waitFor();
  await dialog.getByRole('button', { name: '导入为本机文档' }).click();
  await page.waitForSelector('[data-view="outline"]');
}

/** The notes sample with one more picture of its own (drawn by the page), packed as a package. */
async function notesWithNewPicture(page: Page): Promise<{ name: string; bytes: Uint8Array; assetId: string }> {
  const png = new Uint8Array(
    await page.evaluate(async () => {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 64;
      const context = canvas.getContext('2d')!;
      context.fillStyle = '#c0392b';
      context.fillRect(8, 8, 48, 48);
      const blob = await new Promise<Blob>((resolve) => canvas.toBlob((b) => resolve(b!), 'image/png'));
      return [...new Uint8Array(await blob.arrayBuffer())];
    }),
  );
  const sha256 = await sha256Hex(png);
  const withPicture: Document = structuredClone(NOTES);
  const asset = { id: `sha256:${sha256}`, path: `assets/${sha256}.png`, sha256, sizeBytes: png.length, mimeType: 'image/png', originalName: '红块.png' };
  withPicture.assets.push(asset);
  const sheet = withPicture.sheets[0]!;
  const root = sheet.nodes.find((node) => node.id === sheet.rootNodeId)!;
  root.assetIds = [asset.id];
  const assets = new Map([[asset.path, png]]);
  for (const known of NOTES.assets) {
    const url = samplePictureUrl(known.id)!;
    assets.set(known.path, new Uint8Array(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64')));
  }
  const packed = await packPackage(withPicture, { assets });
  if (!packed.ok) throw new Error(packed.message);
  return { name: 'notes.nodera', bytes: packed.bytes, assetId: asset.id };
}

async function expectImportedCopy(page: Page): Promise<void> {
  const documentId = new URL(page.url()).searchParams.get('doc');
  expect(documentId).not.toBe('sample-notes');
  expect(documentId).toMatch(/^doc-/);
  await page.waitForFunction(() => document.title.includes('导入副本'));
  // Pictures come from the attachment store.
  await page.getByRole('button', { name: '脑图', exact: true }).click();
  await page.waitForSelector(MAP_TOPIC);
  const sources = await page.$$eval('img.map-topic-image', (images) => images.map((image) => (image as HTMLImageElement).src));
  expect(sources.length).toBeGreaterThan(0);
  await page.waitForFunction(() => [...document.querySelectorAll<HTMLImageElement>('img.map-topic-image')].every((image) => image.complete && image.naturalWidth === 64));
  // It is stored: a reload opens it from the store.
  await page.reload();
  await page.waitForSelector(MAP_TOPIC);
  expect(await page.$$eval('img.map-topic-image', (images) => images.length)).toBe(sources.length);
}

describe('packages', () => {
  it('exports the notes sample as a package holding its document and pictures, in order, byte for byte', async () => {
    const page = await openPage('?doc=sample-notes');
    const file = await exportPackage(page);
    expect(file.name).toBe('青藤示例-笔记与公式.nodera');
    const entries = readZipEntries(file.bytes);
    expect(entries.map((entry) => entry.name)).toEqual(['document.json', ...NOTES.assets.map((asset) => asset.path)]);
    expect(JSON.parse(new TextDecoder().decode(entries[0]!.data))).toEqual(NOTES);
    for (const [i, asset] of NOTES.assets.entries()) {
      const url = samplePictureUrl(asset.id)!;
      expect(entries[i + 1]!.data).toEqual(new Uint8Array(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64')));
    }
    await page.getByText(`已发起下载 ${file.name}，请在浏览器中确认保存结果`).waitFor();
    expect(errors).toEqual([]);
  });

  it('imports the exported package back through the import button as a copy, in the outline, with its pictures', async () => {
    const page = await openPage('?doc=sample-notes');
    const file = await exportPackage(page);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: '导入', exact: true }).click()]);
    await chooser.setFiles({ name: file.name, mimeType: 'application/octet-stream', buffer: Buffer.from(file.bytes) });
    const dialog = page.getByRole('dialog', { name: '检查后导入' });
    await dialog.getByText(`nodera-package：${NOTES.sheets.reduce((n, s) => n + s.nodes.length, 0)} 个节点，0 项需要检查 · ${NOTES.sheets.length} 张图页`).waitFor();
    await dialog.getByText('原文件保持原样。确认后创建本机文档，可继续在大纲中核对。').waitFor();
    await confirmImport(page);
    await expectImportedCopy(page);
    expect(errors).toEqual([]);
  });

  it('imports a dropped package with a picture of its own, shown from the attachment store; only drags that carry files are taken', async () => {
    const page = await openPage('?doc=sample-notes');
    const file = await notesWithNewPicture(page);
    await dropFiles(page, [file]);
    expect(await page.evaluate(() => (window as unknown as { lastDropPrevented: boolean }).lastDropPrevented)).toBe(true);
    await confirmImport(page);
    await expectImportedCopy(page);
    const own = await page.$eval(`[data-node-id] img.map-topic-image[alt="红块.png"]`, (image) => (image as HTMLImageElement).src);
    expect(own.startsWith('blob:')).toBe(true);
    // A drag without files (a topic drag) is left to whoever handles it.
    const prevented = await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.setData('text/plain', 'topic');
      const drop = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true });
      document.body.dispatchEvent(drop);
      return drop.defaultPrevented;
    });
    expect(prevented).toBe(false);
    expect(await page.getByRole('dialog').count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it('refuses a hostile package with its reason and creates nothing', async () => {
    const page = await openPage('?doc=sample-notes');
    const hostile = buildZip([{ name: 'document.json', data: new TextEncoder().encode('{}') }, { name: '../evil.txt', data: new TextEncoder().encode('x') }]);
    await dropFiles(page, [{ name: 'evil.nodera', bytes: hostile }]);
    const dialog = page.getByRole('dialog', { name: '无法导入' });
    await dialog.getByText('拒绝非法归档路径 ../evil.txt').waitFor();
    expect(await dialog.getByRole('button', { name: '导入为本机文档' }).count()).toBe(0);
    await dialog.getByRole('button', { name: '关闭' }).click();
    expect(new URL(page.url()).searchParams.get('doc')).toBe('sample-notes');
    expect(errors).toEqual([]);
  });
});
