import { describe, expect, it } from 'vitest';
import { measureLabel } from '../layout';
import type { Document, Node, Sheet } from '../model';
import { exportFontFromDisk } from '../test-fixtures/export-font-file';
import { PdfOnDisk, channels } from '../test-fixtures/pdf-tools';
import { exportPdf } from './export-pdf';
import { planScenes } from './plan-scenes';

const loadFont = exportFontFromDisk;

function sheetOf(id: string, title: string, titles: string[], extra: Partial<Sheet> = {}): Sheet {
  const nodes: Node[] = titles.map((topic, index) => ({ id: `${id}-${index}`, title: topic, children: [] }));
  nodes[0]!.children = nodes.slice(1).map((node) => node.id);
  return { id, title, rootNodeId: `${id}-0`, layout: { type: 'mindmap', direction: 'right' }, nodes, ...extra };
}

function documentOf(sheets: Sheet[]): Document {
  return { format: 'nodera', formatVersion: '0.1.0', documentId: 'd', title: '文档', createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z', sheets, assets: [] };
}

async function pdfOf(document: Document): Promise<PdfOnDisk> {
  const result = await exportPdf(document, { loadFont });
  if (!result.ok) throw new Error(result.message);
  return new PdfOnDisk(result.bytes);
}

const close = (a: readonly number[], b: readonly number[]) => a.every((value, index) => Math.abs(value - b[index]!) <= 2);

describe('exportPdf', () => {
  const three = documentOf([
    sheetOf('a', '甲页', ['中心主题', 'Alpha 计划', '风险']),
    sheetOf('b', '乙页 Beta', ['第二页中心', '数据 & 渠道'], { relations: [{ id: 'r', from: 'b-0', to: 'b-1', label: '支撑' }] }),
    sheetOf('c', '丙页', ['只有一个主题']),
  ]);

  it('writes one page per sheet at its scene size, with every title as text in one embedded subset font', async () => {
    const font = await loadFont();
    const planned = planScenes(three, { maxEdge: 2_000_000, maxPixels: 4e12, measure: (title, bold) => measureLabel(font.font, title, bold) });
    if (!planned.ok) throw new Error(planned.message);
    const pdf = await pdfOf(three);
    try {
      expect(pdf.run('qpdf', ['--check'])).toContain('No syntax or stream encoding errors found');
      expect(pdf.pageSizes()).toEqual(planned.scenes.map((scene) => ({ width: scene.width, height: scene.height })));
      const info = pdf.run('pdfinfo');
      expect(info).toMatch(/Producer:\s+青藤思维图\n/);
      expect(info).toMatch(/Creator:\s+青藤思维图\n/);
      const fonts = pdf.run('pdffonts').trim().split('\n').slice(2);
      expect(fonts).toHaveLength(1);
      expect(fonts[0]).toMatch(/^[A-Z]{6}\+NoderaCJKSans-Regular\s+CID TrueType\s+Identity-H\s+yes\s+yes\s+yes\s/);
      const text = pdf.run('pdftotext', ['{}', '-']);
      for (const title of ['甲页', '乙页 Beta', '丙页', '中心主题', 'Alpha 计划', '风险', '第二页中心', '数据 & 渠道', '支撑', '只有一个主题']) expect(text).toContain(title);
    } finally {
      pdf.remove();
    }
  });

  it('draws at one unit a pixel: the canvas, the topic fills and the relation label plate where the scene has them', async () => {
    const font = await loadFont();
    const planned = planScenes(three, { maxEdge: 2_000_000, maxPixels: 4e12, measure: (title, bold) => measureLabel(font.font, title, bold) });
    if (!planned.ok) throw new Error(planned.message);
    const scene = planned.scenes[1]!;
    const pdf = await pdfOf(three);
    try {
      const page = pdf.render(2);
      expect([page.width, page.height]).toEqual([scene.width, scene.height]);
      expect(page.pixel(2, scene.height - 2)).toEqual(channels(scene.canvasColor.toLowerCase()));
      for (const node of scene.nodes) {
        const inside = page.pixel(node.rect.x + 4, node.rect.y + 4);
        expect(close(inside, channels(node.backgroundColor.toLowerCase())), `${node.title} ${inside}`).toBe(true);
      }
      const frame = scene.edges.find((edge) => edge.labelFrame)!.labelFrame!;
      expect(close(page.pixel(frame.x + frame.width / 2, frame.y + 2), channels(scene.labelSurface.toLowerCase()))).toBe(true);
    } finally {
      pdf.remove();
    }
  });

  it.each([
    ['plain', false, true],
    ['underline', true, false],
  ] as const)('draws the %s relation label style: underline %s, rounded corners %s', async (style, underline, rounded) => {
    const theme = { id: 't', tokens: { 'relation.label.style': style, 'relation.label.surface': '#ff0000', 'relation.label.border': '#0000ff' } };
    const document = { ...documentOf([sheetOf('l', '标签', ['中心', '甲', '乙'], { relations: [{ id: 'r', from: 'l-1', to: 'l-2', label: '一个较长的标签' }] })]), theme };
    const font = await loadFont();
    const planned = planScenes(document, { maxEdge: 2_000_000, maxPixels: 4e12, measure: (title, bold) => measureLabel(font.font, title, bold) });
    if (!planned.ok) throw new Error(planned.message);
    const frame = planned.scenes[0]!.edges.find((edge) => edge.labelFrame)!.labelFrame!;
    const pdf = await pdfOf(document);
    try {
      const page = pdf.render(1);
      const red = [255, 0, 0];
      expect(close(page.pixel(frame.x + 3, frame.y + frame.height / 2), red)).toBe(true);
      expect(close(page.pixel(frame.x, frame.y), red)).toBe(!rounded);
      const bottom = page.pixel(frame.x + 3, frame.y + frame.height - 0.5);
      expect(bottom[2] > 128 && bottom[0] < 128).toBe(underline);
    } finally {
      pdf.remove();
    }
  });

  it('draws a large map in slices of content that read as one scaled page', async () => {
    const titles = Array.from({ length: 700 }, (_, index) => `主题 ${index}`);
    const document = documentOf([sheetOf('big', '大图', titles)]);
    const font = await loadFont();
    const planned = planScenes(document, { maxEdge: 2_000_000, maxPixels: 4e12, measure: (title, bold) => measureLabel(font.font, title, bold) });
    if (!planned.ok) throw new Error(planned.message);
    const scene = planned.scenes[0]!;
    const s = 14000 / Math.max(scene.width, scene.height);
    expect(s).toBeLessThan(1);
    const pdf = await pdfOf(document);
    try {
      expect(pdf.run('qpdf', ['--check'])).toContain('No syntax or stream encoding errors found');
      expect(pdf.run('pdftotext', ['{}', '-'])).toContain('主题 699');
      // A new stream after each yield: before edges 256 and 512, before topics 256 and 512.
      const streams = pdf.run('qpdf', ['--show-pages', '{}']).split('\n').filter((line) => /^ {4}\d+ 0 R$/.test(line));
      expect(streams).toHaveLength(5);
      const page = pdf.render(1);
      for (const node of [scene.nodes[1]!, scene.nodes[400]!, scene.nodes.at(-1)!]) {
        const { x, y, height } = node.rect;
        expect(close(page.pixel((x + 8) * s, (y + height / 2) * s), channels(node.backgroundColor.toLowerCase())), node.title).toBe(true);
      }
    } finally {
      pdf.remove();
    }
  });

  it('scales a sheet wider than 14000 units down to a 14000-wide page', async () => {
    const wide = documentOf([sheetOf('w', '宽', ['宽'.repeat(2000)])]);
    const pdf = await pdfOf(wide);
    try {
      const [size] = pdf.pageSizes();
      expect(size!.width).toBe(14000);
      const page = pdf.render(1);
      const s = 14000 / (2000 * 14 + 28 + 64);
      expect(size!.height).toBeCloseTo(104 * s, 3);
      // The topic ends 32 units before the scene's right edge, 16 units at half size.
      expect(close(page.pixel(14000 - 4, page.height / 2), channels('#fafbf8'))).toBe(true);
      expect(close(page.pixel(14000 - 24, page.height / 2), channels('#e8f2ed'))).toBe(true);
      expect(close(page.pixel(14000 - 24, 4), channels('#fafbf8'))).toBe(true);
    } finally {
      pdf.remove();
    }
  });

  it('refuses text the font lacks where no raster is possible, a missing font, and stops when cancelled', async () => {
    expect(await exportPdf(documentOf([sheetOf('e', 'E', ['好 😀'])]), { loadFont })).toEqual({
      ok: false,
      code: 'font-unsupported',
      message: '导出字体不支持字符「😀」(U+1F600)，请使用原生包保留完整内容。',
    });
    expect(await exportPdf(three, { loadFont: () => Promise.reject(new Error('404')) })).toEqual({ ok: false, code: 'font-unavailable', message: '导出字体加载失败' });
    const many = documentOf(Array.from({ length: 101 }, (_, index) => sheetOf(`s${index}`, `${index}`, ['一'])));
    expect(await exportPdf(many, { loadFont })).toEqual({
      ok: false,
      code: 'scene-too-large',
      message: '图页数量超过导出页数预算',
    });
    const abort = new AbortController();
    const pages: number[] = [];
    const result = await exportPdf(three, {
      loadFont,
      signal: abort.signal,
      onProgress: (done) => {
        pages.push(done);
        abort.abort();
      },
    });
    expect(result).toEqual({ ok: false, code: 'cancelled', message: '导出已取消' });
    expect(pages).toEqual([3]);
  });
});
