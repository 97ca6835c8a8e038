import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it } from 'vitest';
import { measureLabel, parseExportFont, type LoadedExportFont } from '../layout';
import type { Document, Node, Sheet } from '../model';
import { oneSheetDocument } from '../test-fixtures/one-sheet-document';
import { pngChunks, pngPixels } from '../test-fixtures/png-file';
import { exportPng } from './export-png';
import { planStackedScene } from './plan-scenes';
import { runExport } from './run-export';

const FONT_FILE = fileURLToPath(new URL('../generated/NoderaCJKSans-Regular.ttf.gz', import.meta.url));
let font: LoadedExportFont;
beforeAll(async () => {
  font = await parseExportFont(new Uint8Array(readFileSync(FONT_FILE)));
});

const HINT = '。超大图请改用矢量格式 SVG / PDF，或将范围缩小为当前图页 / 聚焦分支。';

function sheet(id: string, rootTitle: string, childTitles: string[] = []): Sheet {
  const children: Node[] = childTitles.map((title, i) => ({ id: `${id}-c${i}`, title, children: [] }));
  return {
    id,
    title: `图页 ${id}`,
    rootNodeId: `${id}-root`,
    layout: { type: 'mindmap', direction: 'right' },
    nodes: [{ id: `${id}-root`, title: rootTitle, children: children.map((child) => child.id) }, ...children],
  };
}

function documentOf(...sheets: Sheet[]): Document {
  return { ...oneSheetDocument(sheets[0]!), sheets };
}

describe('exportPng', () => {
  it('draws a one-topic sheet at the topic size plus padding and margin, in IHDR, IDAT and IEND only', async () => {
    const document = documentOf(sheet('s', '季度计划'));
    const result = await exportPng(document, { loadFont: async () => font });
    if (!result.ok) throw new Error(result.message);
    const planned = planStackedScene(document, { maxEdge: 16384, measure: (title, bold) => measureLabel(font.font, title, bold) });
    if (!planned.ok) throw new Error(planned.message);
    const topic = planned.scene.nodes[0]!.rect;
    expect([result.width, result.height]).toEqual([topic.width + 48 + 16, 40 + 48 + 16]);
    expect(pngChunks(result.bytes).map((chunk) => [chunk.type, chunk.crcMatches])).toEqual([
      ['IHDR', true],
      ['IDAT', true],
      ['IEND', true],
    ]);
    const picture = pngPixels(result.bytes);
    expect([picture.width, picture.height]).toEqual([result.width, 104]);
    expect(picture.pixel(0, 0)).toEqual([250, 251, 248, 255]);
    // Dark pixels of the title inside the topic box, none outside it.
    let inked = 0;
    for (let y = 0; y < picture.height; y += 1) {
      for (let x = 0; x < picture.width; x += 1) {
        const [r, g, b] = picture.pixel(x, y);
        if (r! + g! + b! >= 300) continue;
        inked += 1;
        expect(x >= topic.x && x < topic.x + topic.width && y >= topic.y && y < topic.y + topic.height).toBe(true);
      }
    }
    expect(inked).toBeGreaterThan(40);
  });

  it.each([
    ['101 sheets', () => documentOf(...Array.from({ length: 101 }, (_, i) => sheet(`s${i}`, `页 ${i}`))), {}, 'png-too-large', `图页数量超过导出页数预算${HINT}`],
    ['a sheet 20000 wide', () => documentOf(sheet('s', '宽'.repeat(1500))), {}, 'png-too-large', new RegExp(`^图像 \\d{5}×104 超过单边上限 16384${HINT}$`)],
    [
      'a stack over the budget',
      () => documentOf(sheet('a', '宽'.repeat(1100)), sheet('b', '高', Array.from({ length: 120 }, (_, i) => `子 ${i}`))),
      {},
      'png-too-large',
      new RegExp(`^全部图页拼版 \\d+×\\d+ 超过导出尺寸预算${HINT}$`),
    ],
    ['a fractional edge', () => documentOf(sheet('s', '根')), { maxEdge: 10.5 }, 'invalid-budget', '导出尺寸、像素和页数预算必须为正整数，边距必须为非负有限数'],
    ['an emoji with no raster surface', () => documentOf(sheet('s', '根', ['好 😀'])), {}, 'font-unsupported', '导出字体不支持字符「😀」(U+1F600)，请使用原生包保留完整内容。'],
    ['no export font', () => documentOf(sheet('s', '根')), { loadFont: async () => null as unknown as LoadedExportFont }, 'font-unavailable', '导出字体加载失败'],
    ['a font that fails to load', () => documentOf(sheet('s', '根')), { loadFont: () => Promise.reject(new Error('404')) }, 'font-unavailable', '导出字体加载失败'],
  ])('refuses %s', async (_name, make, options, code, message) => {
    const result = await exportPng(make(), { loadFont: async () => font, ...options });
    expect(result.ok).toBe(false);
    if (result.ok) return;
    expect(result.code).toBe(code);
    if (typeof message === 'string') expect(result.message).toBe(message);
    else expect(result.message).toMatch(message);
  });

  it('stops when cancelled before, while drawing and while encoding, and reports both stages', async () => {
    const document = documentOf(sheet('s', '根', Array.from({ length: 40 }, (_, i) => `主题 ${i}`)));
    const before = new AbortController();
    before.abort();
    expect(await exportPng(document, { loadFont: async () => font, signal: before.signal })).toEqual({ ok: false, code: 'cancelled', message: '导出已取消' });
    for (const stage of ['drawing', 'encoding'] as const) {
      const signal = { aborted: false };
      const result = await exportPng(document, { loadFont: async () => font, signal, onProgress: (at) => (signal.aborted ||= at === stage) });
      expect(result).toEqual({ ok: false, code: 'cancelled', message: '导出已取消' });
    }
    const seen = new Set<string>();
    const done = await exportPng(document, { loadFont: async () => font, onProgress: (stage, at, total) => at === total && seen.add(stage) });
    expect(done.ok).toBe(true);
    expect([...seen]).toEqual(['drawing', 'encoding']);
  });

  it('stacks several sheets, each under its title as a heading above its map', async () => {
    const result = await exportPng(documentOf(sheet('a', '甲'), sheet('b', '乙')), { loadFont: async () => font });
    if (!result.ok) throw new Error(result.message);
    const picture = pngPixels(result.bytes);
    expect(picture.height).toBe(2 * (104 + 36) + 24);
    // The first heading is drawn about y = 24 − 5; the first map starts 36 lower.
    const darkRows = new Set<number>();
    for (let y = 0; y < 60; y += 1) for (let x = 0; x < picture.width; x += 1) if (picture.pixel(x, y).slice(0, 3).reduce((a, b) => a + b) < 300) darkRows.add(y);
    expect(darkRows.size).toBeGreaterThan(5);
    expect(Math.min(...darkRows)).toBeGreaterThanOrEqual(5);
    expect(Math.max(...darkRows)).toBeLessThan(30);
  });

  it('is a format of the export run, named after the scope, from the whole document with the scope passed on', async () => {
    const document = documentOf(sheet('a', '甲'), sheet('b', '乙 Plan/B'));
    const result = await runExport({ format: 'png', snapshot: document, scope: { kind: 'sheet', sheetId: 'b' }, signal: new AbortController().signal, loadFont: async () => font });
    if (!result.ok) throw new Error(result.message);
    expect([result.fileName, result.mimeType, result.stage]).toEqual(['图页-b.png', 'image/png', 'generated']);
    expect(pngPixels(result.bytes).height).toBe(104);
  });
});
