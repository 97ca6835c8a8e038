// SVG export: the stacked scene of the document as one self-contained SVG 1.1 document, text drawn
// from the export font's glyph outlines so the picture looks the same without the font installed.
// The body is written first, filling the glyph table; the table goes in front of it as `defs`.

import type { Document } from '../model';
import { measureLabel, paintRelationLabel, type ExportFont, type ExportScene } from '../layout';
import { loadPictureFont, FONT_UNAVAILABLE, type PictureExportOptions } from './picture-export-options';
import { planStackedSceneYielding } from './plan-scenes';
import { EXPORT_CANCELLED } from './run-export';
import { SCENE_FALLBACKS as FALLBACK, type Rgba } from './scene-colour';
import { bracketPath, cubicPath, roundedRectPath } from './scene-paths';
import type { ExportFailure } from './scope-document';
import { shortestNumber as n } from './shortest-number';
import { SvgGlyphText } from './svg-glyph-text';
import { svgAttribute as attr, svgPaint as paint } from './svg-paint';
import { escapeXml } from './xml-escape';
import { yieldToEventLoop } from '../model/index';

/** A written SVG document: its text, its UTF-8 bytes and its size in user units. */
export type SvgExportResult = { ok: true; text: string; bytes: Uint8Array; width: number; height: number } | ExportFailure;

const BUDGETS = { maxEdge: 2_000_000, maxPixels: 4_000_000_000_000, maxPages: 100 };
// Topics written between two turns of the event loop.
const TOPICS_PER_SLICE = 16;

type SceneBoundary = NonNullable<ExportScene['boundaries']>[number];
type SceneNode = ExportScene['nodes'][number];

const cancelled = (): ExportFailure => ({ ok: false, code: 'cancelled', message: EXPORT_CANCELLED });

function rectAttributes(rect: { x: number; y: number; width: number; height: number }): string {
  return attr('x', rect.x) + attr('y', rect.y) + attr('width', rect.width) + attr('height', rect.height);
}

const dashAttribute = (dash: readonly number[]): string => (dash.length > 0 ? attr('stroke-dasharray', dash.map(n).join(' ')) : '');

/** One scene written as SVG text, or null when cancelled at one of the yields. */
class SvgSceneWriter {
  private readonly body: string[] = [];
  private readonly text: SvgGlyphText;
  private readonly scene: ExportScene;
  private readonly font: ExportFont;

  constructor(scene: ExportScene, font: ExportFont) {
    this.scene = scene;
    this.font = font;
    this.text = new SvgGlyphText(font);
  }

  async write(signal: { readonly aborted: boolean } | undefined, onProgress?: (done: number, total: number) => void): Promise<string | null> {
    const { scene, body } = this;
    body.push(`  <rect width="100%" height="100%"${paint('fill', scene.canvasColor, FALLBACK.canvas)}/>`);
    for (const boundary of scene.boundaries ?? []) this.boundary(boundary);
    for (const decoration of scene.decorations ?? []) {
      const stroke = paint('stroke', decoration.color, FALLBACK.branch) + attr('stroke-width', decoration.width);
      if (decoration.rect) body.push(`  <rect${rectAttributes(decoration.rect)} fill="none"${stroke}/>`);
      const segments = decoration.segments;
      if (decoration.kind === 'fishbone-tail' && segments.length >= 4) {
        const points = [`${n(segments[0]!.x1)},${n(segments[0]!.y1)}`, ...segments.map((s) => `${n(s.x2)},${n(s.y2)}`)].join(' ');
        body.push(`  <polygon${attr('points', points)}${paint('fill', decoration.color, FALLBACK.branch, 0.14)}${stroke} stroke-linejoin="round"/>`);
      } else {
        for (const segment of segments) body.push(`  <path${attr('d', cubicPath(segment))} fill="none"${stroke} stroke-linecap="round"/>`);
      }
    }
    for (const edge of scene.edges) {
      const fallback = edge.kind === 'relation' ? FALLBACK.relation : FALLBACK.branch;
      body.push(`  <path${attr('d', cubicPath(edge.cubic))} fill="none"${paint('stroke', edge.color, fallback)}${attr('stroke-width', edge.width)} stroke-linecap="round"${dashAttribute(edge.dash)}/>`);
    }
    for (const boundary of scene.boundaries ?? []) {
      if (boundary.title === undefined || !boundary.titleRect) continue;
      const plate = boundary.titleRect;
      body.push('  <g>');
      body.push(`    <rect${rectAttributes(plate)} rx="4"${paint('fill', scene.canvasColor, FALLBACK.canvas, 0.94)}${paint('stroke', boundary.strokeColor, FALLBACK.branch)} stroke-width="1"/>`);
      this.centredText(boundary.title, plate, 11, boundary.textColor);
      body.push('  </g>');
    }
    for (const summary of scene.summaries ?? []) {
      body.push('  <g>', `    <title>${escapeXml(summary.title)}</title>`);
      for (const piece of summary.braceSegments) {
        body.push(`    <path${attr('d', cubicPath(piece))} fill="none"${paint('stroke', summary.strokeColor, FALLBACK.branch)} stroke-width="1.75" stroke-linecap="round"/>`);
      }
      body.push(`    <path${attr('d', roundedRectPath(summary.boxRect, 6))}${paint('fill', summary.fillColor, FALLBACK.fill)}${paint('stroke', summary.strokeColor, FALLBACK.branch)} stroke-width="1.5"/>`);
      this.centredText(summary.title, summary.boxRect, 13, summary.textColor);
      body.push('  </g>');
    }
    const total = scene.nodes.length;
    for (let index = 0; index < total; index += 1) {
      if (index % TOPICS_PER_SLICE === 0) {
        onProgress?.(index, total);
        await yieldToEventLoop();
        if (signal?.aborted) return null;
      }
      this.topic(scene.nodes[index]!);
    }
    onProgress?.(total, total);
    for (const edge of scene.edges) this.relationLabel(edge.label, edge.labelFrame);
    for (const heading of scene.headings ?? []) {
      body.push(`  <g${attr('aria-label', heading.title)}>`);
      this.textLine(heading.title, { x: heading.x, y: heading.y - 5, size: 16, paint: paint('fill', scene.textColor, FALLBACK.text), centred: false });
      body.push('  </g>');
    }
    const head = [
      '<?xml version="1.0" encoding="UTF-8"?>',
      `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"${attr('width', scene.width)}${attr('height', scene.height)}${attr('viewBox', `0 0 ${n(scene.width)} ${n(scene.height)}`)} role="img">`,
      `  <title>${escapeXml(scene.sheetTitle)}</title>`,
      ...this.text.defs(),
    ];
    return `${head.join('\n')}\n${body.join('\n')}\n</svg>\n`;
  }

  private boundary(boundary: SceneBoundary): void {
    const { body } = this;
    body.push('  <g>');
    if (boundary.title !== undefined) body.push(`    <title>${escapeXml(boundary.title)}</title>`);
    const frame = rectAttributes(boundary.rect);
    if (boundary.shape === 'brackets') {
      body.push(`    <rect${frame} rx="6"${paint('fill', boundary.fillColor, FALLBACK.fill, 0.06)} stroke="none"/>`);
      body.push(`    <path${attr('d', bracketPath(boundary.rect))} fill="none"${paint('stroke', boundary.strokeColor, FALLBACK.branch)} stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>`);
    } else {
      const dash = boundary.shape === 'dashed' ? ' stroke-dasharray="6 4"' : '';
      body.push(`    <rect${frame} rx="12"${paint('fill', boundary.fillColor, FALLBACK.fill, 0.08)}${paint('stroke', boundary.strokeColor, FALLBACK.branch)} stroke-width="1.5"${dash}/>`);
    }
    body.push('  </g>');
  }

  private topic(node: SceneNode): void {
    const { body } = this;
    const stroke = node.borderWidth > 0 ? paint('stroke', node.borderColor, FALLBACK.text) + attr('stroke-width', node.borderWidth) + dashAttribute(node.borderDash) : '';
    body.push('  <g>', `    <title>${escapeXml(node.title)}</title>`);
    body.push(`    <rect${rectAttributes(node.rect)}${attr('rx', node.radius)}${paint('fill', node.backgroundColor, FALLBACK.fill)}${stroke}/>`);
    const inset = node.borderInset;
    if (inset > 0) {
      const { x, y, width, height } = node.rect;
      const inner = { x: x + inset, y: y + inset, width: width - 2 * inset, height: height - 2 * inset };
      body.push(`    <rect${rectAttributes(inner)}${attr('rx', Math.max(0, node.radius - inset))} fill="none"${stroke}/>`);
    }
    this.centredText(node.title, node.rect, node.bold ? 15 : 14, node.color, node.bold);
    body.push('  </g>');
  }

  private relationLabel(label: string | undefined, frame: { x: number; y: number; width: number; height: number } | undefined): void {
    if (label === undefined || !frame) return;
    const fitted = paintRelationLabel(this.font, { text: label, width: frame.width, height: frame.height });
    if (fitted === null) return;
    const { scene, body } = this;
    const radius = scene.labelRadius === -1 ? frame.height / 2 : scene.labelRadius;
    const border = scene.labelStroke > 0 ? paint('stroke', scene.labelBorder, FALLBACK.relation) + attr('stroke-width', scene.labelStroke) : '';
    body.push('  <g>', `    <title>${escapeXml(label)}</title>`);
    body.push(`    <rect${rectAttributes(frame)}${attr('rx', radius)}${paint('fill', scene.labelSurface, FALLBACK.fill)}${border}/>`);
    if (scene.labelUnderline) {
      const bottom = frame.y + frame.height - 1;
      body.push(`    <line${attr('x1', frame.x)}${attr('y1', bottom)}${attr('x2', frame.x + frame.width)}${attr('y2', bottom)}${paint('stroke', scene.labelBorder, FALLBACK.relation)} stroke-width="1.5"/>`);
    }
    this.centredText(fitted.text, frame, 12, scene.labelText, false, FALLBACK.relation);
    body.push('  </g>');
  }

  private centredText(text: string, box: { x: number; y: number; width: number; height: number }, size: number, colour: string, bold = false, fallback: Rgba = FALLBACK.text): void {
    this.textLine(text, { x: box.x + box.width / 2, y: box.y + box.height / 2, size, paint: paint('fill', colour, fallback), centred: true, bold });
  }

  private textLine(text: string, at: Parameters<SvgGlyphText['line']>[1]): void {
    const line = this.text.line(text, at);
    if (line !== '') this.body.push(`    ${line}`);
  }
}

/** Writes the stacked scene of the document (or of the scope) as an SVG document. */
export async function exportSvg(document: Document, options: PictureExportOptions = {}): Promise<SvgExportResult> {
  const { signal } = options;
  if (signal?.aborted) return cancelled();
  const loaded = await loadPictureFont(options.loadFont);
  if (loaded === null) return FONT_UNAVAILABLE;
  const { font } = loaded;
  const planned = await planStackedSceneYielding(document, { ...BUDGETS, ...options, measure: (title, bold) => measureLabel(font, title, bold) });
  if (!planned.ok) return planned;
  if (signal?.aborted) return cancelled();
  const text = await new SvgSceneWriter(planned.scene, font).write(signal, options.onProgress);
  if (text === null || signal?.aborted) return cancelled();
  return { ok: true, text, bytes: new TextEncoder().encode(text), width: planned.scene.width, height: planned.scene.height };
}
