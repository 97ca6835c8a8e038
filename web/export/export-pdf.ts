// PDF export: one page per sheet in scope, each as large as its scene.

import type { Document } from '../model';
import { measureLabel } from '../layout';
import { FONT_UNAVAILABLE, loadPictureFont, type PictureExportOptions } from './picture-export-options';
import { planScenesYielding } from './plan-scenes';
import type { PdfExportResult } from './render-pdf-scenes';
import { EXPORT_CANCELLED } from './run-export';

const BUDGETS = { maxEdge: 2_000_000, maxPixels: 4_000_000_000_000, maxPages: 100 };

/**
 * Draws planned scenes as PDF pages. The PDF writer (pdf-lib and its font subsetter) is loaded the
 * first time a PDF is written, so that it is not part of what every window evaluates at start.
 */
export async function renderPdfScenes(...args: Parameters<typeof import('./render-pdf-scenes').renderPdfScenes>): Promise<PdfExportResult> {
  const writer = await import('./render-pdf-scenes');
  return writer.renderPdfScenes(...args);
}

/** Writes the document (or the scope) as a PDF of one page per sheet. */
export async function exportPdf(document: Document, options: PictureExportOptions = {}): Promise<PdfExportResult> {
  const { signal } = options;
  if (signal?.aborted) return { ok: false, code: 'cancelled', message: EXPORT_CANCELLED };
  const font = await loadPictureFont(options.loadFont);
  if (font === null) return FONT_UNAVAILABLE;
  const planned = await planScenesYielding(document, { ...BUDGETS, ...options, measure: (title, bold) => measureLabel(font.font, title, bold) });
  if (!planned.ok) return planned;
  if (signal?.aborted) return { ok: false, code: 'cancelled', message: EXPORT_CANCELLED };
  return renderPdfScenes(planned.scenes, signal, { font, onProgress: options.onProgress });
}
