// PNG export in Chromium: a painted picture decoded by the browser's own PNG reader with known
// colours at known places, and the format from the export dialog (a download read back, the
// budget refusal, 取消 during a long export).
import { readFile } from 'node:fs/promises';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ExportScene } from '../layout/index';
import type { Document, Node } from '../model/index';
import { PdfOnDisk } from '../test-fixtures/pdf-tools';
import { pngChunks } from '../test-fixtures/png-file';
import { appUrl, collectPageErrors, launchChromium, serveFixturePage, type ServedFixture } from './harness';

let browser: Browser;
let served: ServedFixture | undefined;

beforeAll(async () => {
  served = await serveFixturePage('png.html');
  browser = await launchChromium();
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await served?.close();
});

type Rgb = [number, number, number];
const rgbOf = (hex: string): Rgb => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)) as Rgb;
const near = (a: readonly number[], b: readonly number[], tolerance = 0) => a.every((value, i) => i > 2 || Math.abs(value - b[i]!) <= tolerance);

/** A map with 4px connectors, dashed topic frames, an underlined relation label and an emoji title. */
function pictureDocument(): Document {
  const titles = ['调研 Plan', '😀 表情', '设计', '发布'];
  const children: Node[] = titles.map((title, i) => ({ id: `c${i}`, title, children: [] }));
  return {
    format: 'nodera',
    formatVersion: '0.1.0',
    documentId: 'doc-png',
    title: '图片导出',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    theme: { id: 'moss-paper', tokens: { 'line.width': '4px', 'node.border.style': 'dashed', 'node.border.width': '2px', 'relation.label.style': 'underline' } },
    sheets: [
      {
        id: 's',
        title: '图页',
        rootNodeId: 'root',
        layout: { type: 'mindmap', direction: 'right' },
        nodes: [{ id: 'root', title: '季度计划', children: children.map((child) => child.id) }, ...children],
        relations: [{ id: 'rel', from: 'c0', to: 'c3', label: '依赖' }],
      },
    ],
    assets: [],
  };
}

describe('a PNG decoded by Chromium', () => {
  it('shows the canvas, fills, dashed frames round the corners, text, a solid 4px connector, the underline and an emoji', async () => {
    const page = await browser.newPage();
    const errors = collectPageErrors(page);
    await page.goto(served!.url);
    await page.waitForFunction(() => 'probe' in window);
    const result = (await page.evaluate((json) => (window as unknown as { probe: { exportAndDecode(d: unknown): Promise<unknown> } }).probe.exportAndDecode(JSON.parse(json)), JSON.stringify(pictureDocument()))) as {
      ok: boolean;
      file: string;
      width: number;
      height: number;
      pixels: string;
      scene: ExportScene;
    };
    expect(result.ok).toBe(true);
    const { scene, width, height } = result;
    expect(pngChunks(new Uint8Array(Buffer.from(result.file, 'base64'))).map((chunk) => chunk.type)).toEqual(['IHDR', 'IDAT', 'IEND']);
    expect([width, height]).toEqual([scene.width, scene.height]);
    const pixels = Buffer.from(result.pixels, 'base64');
    const pixel = (x: number, y: number) => Array.from(pixels.subarray((y * width + x) * 4, (y * width + x) * 4 + 4));
    expect(pixel(0, 0)).toEqual([...rgbOf(scene.canvasColor), 255]);

    const design = scene.nodes.find((node) => node.title === '设计')!;
    const box = { x: Math.round(design.rect.x), y: Math.round(design.rect.y), w: Math.round(design.rect.width), h: Math.round(design.rect.height) };
    const fill = rgbOf(design.backgroundColor);
    const border = rgbOf(design.borderColor);
    expect(pixel(box.x + 6, box.y + Math.floor(box.h / 2))).toEqual([...fill, 255]);
    // The dashes run along the top edge and on round the corner: frame and gaps (fill) both show.
    const top = Array.from({ length: box.w }, (_, i) => pixel(box.x + i, box.y));
    expect(top.some((p) => near(p, border))).toBe(true);
    expect(top.some((p) => near(p, fill))).toBe(true);
    expect(design.radius).toBeGreaterThan(4);
    const corner: number[][] = [];
    for (let y = box.y; y < box.y + design.radius; y += 1) for (let x = box.x + box.w - design.radius; x < box.x + box.w; x += 1) corner.push(pixel(x, y));
    expect(corner.filter((p) => near(p, border)).length).toBeGreaterThan(2);
    expect(corner.some((p) => near(p, fill))).toBe(true);
    // Dark title pixels inside the box.
    let dark = 0;
    for (let y = box.y + 3; y < box.y + box.h - 3; y += 1) for (let x = box.x + 3; x < box.x + box.w - 3; x += 1) if (pixel(x, y).slice(0, 3).reduce((a, b) => a + b) < 300) dark += 1;
    expect(dark).toBeGreaterThan(30);

    // A 4px connector is solid across its width: one unbroken run of its colour down a middle column.
    const edge = scene.edges.find((candidate) => candidate.kind === 'branch' && Math.abs(candidate.cubic.y2 - candidate.cubic.y1) < 30)!;
    expect(edge.width).toBe(4);
    const column = Math.round((edge.cubic.x1 + edge.cubic.x2) / 2);
    const middle = Math.round((edge.cubic.y1 + edge.cubic.y2) / 2);
    const painted = Array.from({ length: 21 }, (_, i) => middle - 10 + i).filter((y) => near(pixel(column, y), rgbOf(edge.color)));
    expect(painted.length).toBeGreaterThanOrEqual(3);
    expect(painted.at(-1)! - painted[0]!).toBe(painted.length - 1);

    // The underlined label: its bottom row in the border colour, its top row the bare surface.
    const label = scene.edges.find((candidate) => candidate.kind === 'relation')!.labelFrame!;
    const [lx, ly, lh] = [Math.round(label.x), Math.round(label.y), Math.round(label.height)];
    expect(scene.labelUnderline).toBe(true);
    expect(pixel(lx + 2, ly + lh - 1)).toEqual([...rgbOf(scene.labelBorder), 255]);
    expect(pixel(lx + 2, ly)).toEqual([...rgbOf(scene.labelSurface), 255]);

    // The emoji, which the export font lacks, comes from the system's colour emoji font.
    const emoji = scene.nodes.find((node) => node.title.startsWith('😀'))!.rect;
    let yellow = 0;
    for (let y = Math.round(emoji.y); y < emoji.y + emoji.height; y += 1) {
      for (let x = Math.round(emoji.x); x < emoji.x + emoji.width; x += 1) {
        const [r, g, b] = pixel(x, y);
        if (r! > 200 && g! > 150 && b! < 110) yellow += 1;
      }
    }
    expect(yellow).toBeGreaterThan(20);
    expect(errors).toEqual([]);
    await page.close();
  });
});

describe('PNG from the export dialog', () => {
  let context: BrowserContext;
  let errors: string[];

  async function openDialog(query: string): Promise<Page> {
    context = await browser.newContext({ acceptDownloads: true });
    const page = await context.newPage();
    errors = collectPageErrors(page);
    await page.goto(appUrl(query));
    await page.locator('[data-view="mindmap"] [data-node-id]').first().click();
    await page.keyboard.press('Control+Shift+E');
    await page.getByRole('dialog', { name: '导出' }).getByRole('combobox', { name: '格式' }).selectOption({ label: 'PNG' });
    return page;
  }

  it('downloads the current sheet as a PNG that Chromium decodes, after the visual losses are confirmed', async () => {
    const page = await openDialog('?doc=sample-notes');
    const dialog = page.getByRole('dialog', { name: '导出' });
    await dialog.getByRole('combobox', { name: '范围' }).selectOption({ index: 1 });
    await dialog.getByText(/^\d+ 个图片文件不会出现在此视觉导出中$/).waitFor();
    await dialog.getByRole('checkbox', { name: '我已了解上述损失，仍按此格式导出' }).check();
    const [download] = await Promise.all([page.waitForEvent('download'), dialog.getByRole('button', { name: '保存文件' }).click()]);
    expect(download.suggestedFilename()).toMatch(/\.png$/);
    const bytes = new Uint8Array(await readFile((await download.path())!));
    const chunks = pngChunks(bytes);
    expect(chunks.map((chunk) => chunk.type)).toEqual(['IHDR', 'IDAT', 'IEND']);
    const header = new DataView(chunks[0]!.data.buffer, chunks[0]!.data.byteOffset);
    const decoded = await page.evaluate(async (base64) => {
      const file = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([file], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context2d = canvas.getContext('2d')!;
      context2d.drawImage(bitmap, 0, 0);
      return { width: bitmap.width, height: bitmap.height, corner: Array.from(context2d.getImageData(0, 0, 1, 1).data) };
    }, Buffer.from(bytes).toString('base64'));
    expect([decoded.width, decoded.height]).toEqual([header.getUint32(0), header.getUint32(4)]);
    expect(decoded.corner[3]).toBe(255);
    await page.locator('.editing-status').getByText(`已发起下载 ${download.suggestedFilename()}，请在浏览器中确认保存结果`).waitFor();
    expect(errors).toEqual([]);
    await context.close();
  });

  it('refuses a map beyond the PNG budget with the limit, and its way out writes a one-page PDF', async () => {
    const page = await openDialog('?doc=sample-generated-2000');
    const dialog = page.getByRole('dialog', { name: '导出' });
    await dialog.getByRole('button', { name: '保存文件' }).click();
    const alert = dialog.getByRole('alert');
    await alert.waitFor({ timeout: 60_000 });
    expect(await alert.textContent()).toMatch(/^图像 \d+×\d+ 超过单边上限 16384。超大图请改用矢量格式 SVG \/ PDF，或将范围缩小为当前图页 \/ 聚焦分支。$/);
    expect(await dialog.getByRole('button', { name: '保存文件' }).isEnabled()).toBe(true);
    // The way out: the same map as a one-page PDF.
    await dialog.getByRole('button', { name: '改用 PDF 导出' }).click();
    expect(await dialog.getByRole('combobox', { name: '格式' }).inputValue()).toBe('pdf');
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 60_000 }), dialog.getByRole('button', { name: '保存文件' }).click()]);
    expect(download.suggestedFilename()).toMatch(/\.pdf$/);
    const pdf = new PdfOnDisk(new Uint8Array(await readFile((await download.path())!)));
    try {
      expect(pdf.pageSizes()).toHaveLength(1);
    } finally {
      pdf.remove();
    }
    expect(errors).toEqual([]);
    await context.close();
  });

  it('stops a long export on 取消 and says the document is unchanged', async () => {
    const page = await openDialog('?doc=sample-generated-350');
    let downloads = 0;
    page.on('download', () => (downloads += 1));
    const dialog = page.getByRole('dialog', { name: '导出' });
    await dialog.getByRole('button', { name: '保存文件' }).click();
    await dialog.getByRole('progressbar', { name: '导出进度' }).waitFor();
    await dialog.getByText(/^正在(绘制|编码)…$/).waitFor();
    await dialog.getByRole('button', { name: '取消' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.locator('.editing-status').getByText('导出已取消，原文档未改变。').waitFor({ timeout: 30_000 });
    expect(downloads).toBe(0);
    expect(errors).toEqual([]);
    await context.close();
  });
});
