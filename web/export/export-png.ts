// PNG export: the stacked scene of the scope painted by the software painter into one RGBA raster
// and encoded. The same document and font give the same pixels on every machine; only text the
// export font lacks comes from the system fonts.

import { canRasterText, measureLabel, unsupportedGlyph, type ExportScene } from '../layout';
import type { Document } from '../model';
import { encodePng } from './encode-png';
import { paintScene, PNG_FALLBACKS } from './paint-scene';
import { FONT_UNAVAILABLE, loadPictureFont, type ExportFontLoader } from './picture-export-options';
import { planStackedScene } from './plan-scenes';
import { blankRaster, clearRows, parseColour } from './raster-pixels';
import { EXPORT_CANCELLED } from './run-export';
import type { ExportFailure, ExportScope } from './scope-document';
import { shapeTitles } from './shape-titles';
import { yieldToEventLoop } from '../model/index';

/** What a picture export reports while it runs: the stage, and how far it is of how much. */
export type ExportProgress = (stage: 'drawing' | 'encoding', done: number, total: number) => void;

/** How a PNG is exported: scope, cancellation, budgets, the export font and progress. */
export interface PngOptions {
  scope?: ExportScope;
  signal?: { readonly aborted: boolean };
  maxEdge?: number;
  maxPixels?: number;
  maxPages?: number;
  /** Where the export font comes from; by default the one handed to layout. */
  loadFont?: ExportFontLoader;
  onProgress?: ExportProgress;
}

/** The PNG file with its size, or why none was made. */
export type PngResult = { ok: true; bytes: Uint8Array; width: number; height: number } | ExportFailure;

const PNG_HINT = '。超大图请改用矢量格式 SVG / PDF，或将范围缩小为当前图页 / 聚焦分支。';
// Bytes of raster cleared between two turns of the event loop.
const CLEAR_BAND_BYTES = 4 << 20;
const cancelled = (): ExportFailure => ({ ok: false, code: 'cancelled', message: EXPORT_CANCELLED });

/** Every text the picture shows, in the order the glyph check reads them. */
function* sceneTexts(scene: ExportScene): Generator<string> {
  for (const node of scene.nodes) yield node.title;
  for (const heading of scene.headings ?? []) yield heading.title;
  for (const edge of scene.edges) if (edge.label) yield edge.label;
  for (const boundary of scene.boundaries ?? []) if (boundary.title) yield boundary.title;
  for (const summary of scene.summaries ?? []) yield summary.title;
}

/** The document's scope as a PNG picture: one canvas unit a pixel, within the PNG budgets. */
export async function exportPng(document: Document, options: PngOptions = {}): Promise<PngResult> {
  const { signal, onProgress } = options;
  if (signal?.aborted) return cancelled();
  const loaded = await loadPictureFont(options.loadFont);
  if (!loaded) return FONT_UNAVAILABLE;
  const { font } = loaded;
  const scope = options.scope ?? { kind: 'document' };
  if (!(await shapeTitles(document, scope, font, signal))) return cancelled();
  const planned = planStackedScene(document, {
    maxEdge: options.maxEdge ?? 16_384,
    maxPixels: options.maxPixels ?? 16_777_216,
    maxPages: options.maxPages ?? 100,
    scope,
    signal,
    measure: (title, bold) => measureLabel(font, title, bold),
  });
  if (!planned.ok) {
    if (planned.code === 'scene-too-large') return { ok: false, code: 'png-too-large', message: planned.message.replace(/[，,]?请选择图页或分支范围$/, '') + PNG_HINT };
    if (planned.code === 'scene-empty') return { ok: false, code: 'png-empty', message: planned.message };
    return planned;
  }
  if (signal?.aborted) return cancelled();
  const { scene } = planned;
  const missing = unsupportedGlyph(font, sceneTexts(scene));
  if (missing !== null && !canRasterText()) return { ok: false, code: 'font-unsupported', message: missing };
  // Cleared a band at a time: the first touch of tens of megabytes is itself a long block.
  const raster = blankRaster(scene.width, scene.height);
  const canvas = parseColour(scene.canvasColor, PNG_FALLBACKS.canvas);
  const bandRows = Math.max(1, Math.floor(CLEAR_BAND_BYTES / (scene.width * 4)));
  for (let top = 0; top < scene.height; top += bandRows) {
    clearRows(raster, canvas, top, Math.min(scene.height, top + bandRows));
    await yieldToEventLoop();
  }
  if (signal?.aborted) return cancelled();
  const painted = await paintScene(raster, scene, font, { signal, onTopics: (done, total) => onProgress?.('drawing', done, total) });
  if (!painted) return cancelled();
  const encoded = await encodePng(scene.width, scene.height, raster.data, { signal, onRows: (done, total) => onProgress?.('encoding', done, total) });
  if (!encoded.ok) return encoded;
  await yieldToEventLoop();
  if (signal?.aborted) return cancelled();
  return { ok: true, bytes: encoded.bytes, width: scene.width, height: scene.height };
}
