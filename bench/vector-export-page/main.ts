// Page side of the vector export benchmark: SVG and PDF export of the two benchmark maps in
// Chromium, the longest main-thread task while each runs, and the cost of drawing a written SVG
// against the same picture written with `text` elements in the system fonts.
import { fetchExportFont } from '../../web/canvas/index';
import { exportPdf, exportSvg } from '../../web/export/index';
import type { LoadedExportFont } from '../../web/layout/index';
import type { Document, Node, Sheet } from '../../web/model/index';
import { generatedSample } from '../../web/samples/index';

/** One export: its time, its size and the longest main-thread task while it ran. */
export interface ExportFigures {
  ms: number;
  bytes: number;
  longestTaskMs: number;
}

/** What the benchmark driver calls. */
export interface VectorBench {
  exportOnce(map: 'large' | 'sheets', format: 'pdf' | 'svg'): Promise<ExportFigures>;
  /** The map's SVG text, for printing it to PDF in another page. */
  svgText(map: 'large' | 'sheets'): Promise<{ text: string; width: number; height: number }>;
  /** Decoding and drawing the map's SVG as an image: glyph outlines against system-font text. */
  drawSvg(map: 'large' | 'sheets'): Promise<{ outlines: number; systemText: number; outlineBytes: number; textBytes: number }>;
}

function sheetsDocument(sheetCount: number, topics: number): Document {
  const sheets: Sheet[] = [];
  for (let s = 0; s < sheetCount; s++) {
    const nodes: Node[] = [{ id: `s${s}-0`, title: `图页 ${s} 中心`, children: [] }];
    for (let t = 1; t < topics; t++) {
      nodes.push({ id: `s${s}-${t}`, title: `主题 ${s}-${t} 计划`, children: [] });
      nodes[Math.floor((t - 1) / 4)]!.children.push(`s${s}-${t}`);
    }
    sheets.push({ id: `s${s}`, title: `第 ${s + 1} 页`, rootNodeId: `s${s}-0`, layout: { type: 'mindmap', direction: 'right' }, nodes });
  }
  return { format: 'nodera', formatVersion: '0.1.0', documentId: 'bench', title: '一百张图页', createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z', sheets, assets: [] };
}

const maps = { large: generatedSample(2000), sheets: sheetsDocument(100, 20) };

async function longestTaskWhile<T>(run: () => Promise<T>): Promise<{ value: T; longest: number }> {
  let longest = 0;
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration);
  });
  observer.observe({ type: 'longtask' });
  const value = await run();
  // Long tasks are reported after they end; one more turn lets the last one arrive.
  await new Promise((resolve) => setTimeout(resolve, 50));
  observer.disconnect();
  return { value, longest };
}

/** The export font with every character missing: the SVG writer then sets all text in the system fonts. */
async function withoutGlyphs(): Promise<LoadedExportFont> {
  const loaded = await fetchExportFont();
  return { bytes: loaded.bytes, font: Object.create(loaded.font, { hasGlyph: { value: () => false } }) };
}

async function drawTime(text: string, width: number, height: number): Promise<number> {
  const canvas = new OffscreenCanvas(Math.min(width, 16_384), Math.min(height, 16_384));
  const context = canvas.getContext('2d')!;
  const start = performance.now();
  const url = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
  const image = new Image();
  image.src = url;
  await image.decode();
  context.drawImage(image, 0, 0);
  context.getImageData(0, 0, 1, 1);
  const ms = performance.now() - start;
  URL.revokeObjectURL(url);
  return ms;
}

const bench: VectorBench = {
  async exportOnce(map, format) {
    await fetchExportFont();
    const start = performance.now();
    const { value, longest } = await longestTaskWhile(() => (format === 'pdf' ? exportPdf : exportSvg)(maps[map], { loadFont: fetchExportFont }));
    const ms = performance.now() - start;
    if (!value.ok) throw new Error(value.message);
    return { ms, bytes: value.bytes.length, longestTaskMs: longest };
  },
  async svgText(map) {
    const result = await exportSvg(maps[map], { loadFont: fetchExportFont });
    if (!result.ok) throw new Error(result.message);
    return { text: result.text, width: result.width, height: result.height };
  },
  async drawSvg(map) {
    const outlines = await exportSvg(maps[map], { loadFont: fetchExportFont });
    const systemText = await exportSvg(maps[map], { loadFont: withoutGlyphs });
    if (!outlines.ok || !systemText.ok) throw new Error('SVG export failed');
    const first = { o: [] as number[], t: [] as number[] };
    for (let round = 0; round < 3; round++) {
      first.o.push(await drawTime(outlines.text, outlines.width, outlines.height));
      first.t.push(await drawTime(systemText.text, systemText.width, systemText.height));
    }
    const median = (values: number[]) => [...values].sort((a, b) => a - b)[1]!;
    return { outlines: median(first.o), systemText: median(first.t), outlineBytes: outlines.bytes.length, textBytes: systemText.bytes.length };
  },
};

(window as unknown as { vectorBench: VectorBench }).vectorBench = bench;
