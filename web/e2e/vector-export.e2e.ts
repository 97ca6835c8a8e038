// SVG and PDF files as their readers draw them: the SVG in Chromium as an image, the PDF through
// poppler at one unit a pixel; and text the export font lacks placed as images of the system fonts.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { measureLabel } from '../layout/index';
import type { Document, Node } from '../model/index';
import { planStackedScene } from '../export/index';
import { exportFontFromDisk } from '../test-fixtures/export-font-file';
import { PdfOnDisk, channels } from '../test-fixtures/pdf-tools';
import type { VectorExportProbe } from './fixtures/vector-export-page';
import { collectPageErrors, launchChromium, serveFixturePage, type ServedFixture } from './harness';

let browser: Browser;
let served: ServedFixture | undefined;
let page: Page;
let errors: string[];

beforeAll(async () => {
  served = await serveFixturePage('vector-export.html');
  browser = await launchChromium();
  page = await browser.newPage();
  errors = collectPageErrors(page);
  await page.goto(served.url);
  await page.waitForFunction(() => 'vectorExport' in window);
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await served?.close();
});

function call<K extends keyof VectorExportProbe>(name: K, document: Document): ReturnType<VectorExportProbe[K]> {
  const run = page.evaluate(({ n, d }) => (window as unknown as { vectorExport: Record<string, (d: unknown) => unknown> }).vectorExport[n]!(d), { n: name as string, d: document as unknown });
  return run as ReturnType<VectorExportProbe[K]>;
}

function documentOf(titles: string[], extra: Partial<Document['sheets'][number]> = {}): Document {
  const nodes: Node[] = titles.map((title, index) => ({ id: `n${index}`, title, children: [] }));
  nodes[0]!.children = nodes.slice(1).map((node) => node.id);
  const sheet = { id: 's', title: '图页', rootNodeId: 'n0', layout: { type: 'mindmap', direction: 'right' } as const, nodes, ...extra };
  return { format: 'nodera', formatVersion: '0.1.0', documentId: 'd', title: '文档', createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z', sheets: [sheet], assets: [] };
}

const distance = (a: readonly number[], b: readonly number[]) => Math.max(...[0, 1, 2].map((i) => Math.abs(a[i]! - b[i]!)));

describe('vector export read back', () => {
  it('draws the same picture as SVG in Chromium and as PDF in poppler: fills at the scene positions, borders within a pixel', async () => {
    const document = documentOf(['中心主题', '市场 Alpha', '研发计划', '风险与预算'], { relations: [{ id: 'r', from: 'n1', to: 'n3', label: '影响' }] });
    const font = await exportFontFromDisk();
    const planned = planStackedScene(document, { maxEdge: 2_000_000, maxPixels: 4e12, measure: (title, bold) => measureLabel(font.font, title, bold) });
    if (!planned.ok) throw new Error(planned.message);
    const scene = planned.scene;
    const svg = await call('svgPixels', document);
    const rgba = Buffer.from(svg.rgba, 'base64');
    const svgPixel = (x: number, y: number) => {
      const at = (Math.floor(y) * svg.width + Math.floor(x)) * 4;
      return [rgba[at]!, rgba[at + 1]!, rgba[at + 2]!];
    };
    const pdf = new PdfOnDisk(Buffer.from(await call('pdf', document), 'base64'));
    try {
      const rendered = pdf.render(1);
      expect([svg.width, svg.height]).toEqual([scene.width, scene.height]);
      expect([rendered.width, rendered.height]).toEqual([scene.width, scene.height]);
      const canvas = channels(scene.canvasColor.toLowerCase());
      expect(distance(svgPixel(2, 2), canvas)).toBeLessThanOrEqual(1);
      expect(distance(rendered.pixel(2, 2), canvas)).toBeLessThanOrEqual(1);
      for (const node of scene.nodes) {
        const fill = channels(node.backgroundColor.toLowerCase());
        const { x, y, width, height } = node.rect;
        expect(distance(svgPixel(x + width / 2, y + 5), fill), node.title).toBeLessThanOrEqual(2);
        expect(distance(rendered.pixel(x + width / 2, y + 5), fill), node.title).toBeLessThanOrEqual(2);
        // The left border: the pixel of the row through the middle that differs most from the fill.
        const strongest = (pixel: (x: number, y: number) => number[]) => {
          let best = x;
          for (let at = Math.floor(x) - 3; at <= x + 3; at += 1) if (distance(pixel(at, y + height / 2), fill) > distance(pixel(best, y + height / 2), fill)) best = at;
          return best;
        };
        const svgBorder = strongest(svgPixel);
        expect(Math.abs(svgBorder - strongest(rendered.pixel))).toBeLessThanOrEqual(1);
        expect(Math.abs(svgBorder - x)).toBeLessThanOrEqual(1);
      }
      const frame = scene.edges.find((edge) => edge.labelFrame)!.labelFrame!;
      const surface = channels(scene.labelSurface.toLowerCase());
      expect(distance(svgPixel(frame.x + frame.width / 2, frame.y + 2), surface)).toBeLessThanOrEqual(2);
      expect(distance(rendered.pixel(frame.x + frame.width / 2, frame.y + 2), surface)).toBeLessThanOrEqual(2);
    } finally {
      pdf.remove();
    }
    expect(errors).toEqual([]);
  });

  it('embeds one system-font image per distinct text the font lacks, a mixed title as one image', async () => {
    const document = documentOf(['中心主题', '好 😀', '好 😀', '🎉', '计划']);
    const pdf = new PdfOnDisk(Buffer.from(await call('pdf', document), 'base64'));
    try {
      expect(pdf.run('qpdf', ['--check'])).toContain('No syntax or stream encoding errors found');
      // One row per drawing: the picture and its alpha mask, drawn at three times the resolution
      // (3 × ceil(1.5 × 14) pixels high at 216 pixels an inch).
      const drawn = pdf
        .run('pdfimages', ['-list', '{}'])
        .trim()
        .split('\n')
        .slice(2)
        .map((row) => row.trim().split(/\s+/))
        .filter((columns) => columns[2] === 'image');
      expect(drawn).toHaveLength(3);
      for (const columns of drawn) expect([columns[4], columns[12], columns[13]]).toEqual(['63', '216', '216']);
      expect(new Set(drawn.map((columns) => columns[10])).size).toBe(2);
      const text = pdf.run('pdftotext', ['{}', '-']);
      expect(text).toContain('中心主题');
      expect(text).toContain('计划');
      expect(text).not.toContain('好');
    } finally {
      pdf.remove();
    }
    expect(errors).toEqual([]);
  });
});
