// Pictures pasted onto topics: their bytes go into the browser database, the topic refers to them,
// and after a reload the map draws them again from what was stored.
import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appUrl, collectPageErrors, useChromium } from './harness';

let context: BrowserContext;
let errors: string[];

const browser = useChromium();
beforeEach(async () => {
  context = await browser().newContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  errors = [];
});
afterEach(async () => {
  await context.close();
});

const ROOT = '[data-view="mindmap"] [data-node-id].map-topic--root';
const ROOT_PICTURE = `${ROOT} img.map-topic-image`;

/** Puts a small red PNG where the way under test takes it from. */
type PasteWay = (page: Page) => Promise<void>;

const redPng = `async () => {
  const canvas = document.createElement('canvas');
  canvas.width = 6;
  canvas.height = 4;
  const g = canvas.getContext('2d');
  g.fillStyle = '#ff0000';
  g.fillRect(0, 0, 6, 4);
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}`;

const byShortcut: PasteWay = async (page) => {
  await page.evaluate(`(${redPng})().then((blob) => navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]))`);
  await page.locator(ROOT).click();
  await page.keyboard.press('Control+V');
};

const whileTyping: PasteWay = async (page) => {
  await page.locator(ROOT).click();
  await page.keyboard.press('F2');
  await page.waitForSelector('.title-editor');
  await page.evaluate(`(${redPng})().then((blob) => {
    const data = new DataTransfer();
    data.items.add(new File([blob], 'red.png', { type: 'image/png' }));
    document.querySelector('.title-editor').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  })`);
};

/** The size the browser decoded the root's picture at, once it is drawn. */
async function rootPictureSize(page: Page): Promise<[number, number]> {
  const picture = page.locator(ROOT_PICTURE);
  await picture.waitFor();
  await page.waitForFunction((selector) => document.querySelector<HTMLImageElement>(selector)?.complete, ROOT_PICTURE);
  return picture.evaluate((img: HTMLImageElement) => [img.naturalWidth, img.naturalHeight]);
}

describe('pictures pasted onto topics', () => {
  it.each<[string, PasteWay]>([
    ['from the clipboard with the paste shortcut', byShortcut],
    ['into a title being typed', whileTyping],
  ])('keeps a picture pasted %s, drawn from the stored bytes after a reload', async (_, paste) => {
    const page = await context.newPage();
    errors.push(...collectPageErrors(page));
    await page.goto(appUrl('?doc=new'));
    await page.waitForSelector(ROOT);
    await page.waitForFunction(() => new URL(location.href).searchParams.get('doc') !== 'new');
    // A new document opens with its root's title in the editor; leave it to start from the map.
    await page.keyboard.press('Escape');
    await paste(page);
    await page.getByText('已保存 1 张图片到本机；云端状态以同步详情为准。').waitFor();
    expect(await page.locator(ROOT_PICTURE).getAttribute('src')).toMatch(/^blob:/);
    expect(await rootPictureSize(page)).toEqual([6, 4]);

    await page.reload();
    await page.waitForSelector(ROOT);
    expect(await rootPictureSize(page)).toEqual([6, 4]);
    expect(errors).toEqual([]);
  });
});
