// One export from start to end: scope the document, generate the bytes in the chosen format, then
// hand them to the caller's `save` (and `share`), checking cancellation before and after.

import type { Document } from '../model';
import { packPackage, writeJson, type PackageAssets } from '../formats';
import { exportFormat, type ExportFormatId } from './export-formats';
import { exportPdf } from './export-pdf';
import { exportSvg } from './export-svg';
import type { ExportFontLoader, PictureExportOptions } from './picture-export-options';
import { fileNameBase } from './file-name-base';
import { writeMarkdownOutline, type MarkdownOutlineOptions } from './markdown-outline';
import { writeOpmlOutline } from './opml-outline';
import { scopeDocument, scopedTitle, type ExportFailure, type ExportScope } from './scope-document';
import { exportPng, type ExportProgress, type PngOptions } from './export-png';

/** The stages an export passes. */
export type ExportStage = 'generated' | 'saved' | 'shared';

/** The generated file carried by a failure that happened after generation. */
export interface GeneratedFile {
  fileName: string;
  bytes: Uint8Array;
  mimeType: string;
}

/** How an export run ended. */
export type ExportRunResult =
  | ({ ok: true; stage: ExportStage; format: ExportFormatId; stagesCompleted: ExportStage[] } & GeneratedFile)
  | (ExportFailure & { lastCompletedStage?: ExportStage; generated?: GeneratedFile });

/** What an export run is asked to do. */
export interface ExportRequest {
  format: string;
  /** The document as it was when the export was asked for; only read. */
  snapshot: Document;
  scope: ExportScope;
  signal: AbortSignal;
  fileNameBase?: string;
  /** Asset bytes for the package format. */
  assets?: PackageAssets;
  allowMissingAssets?: boolean;
  markdown?: MarkdownOutlineOptions;
  /** Budget overrides of the picture formats. */
  png?: Omit<PngOptions, 'scope' | 'signal' | 'onProgress' | 'loadFont'>;
  svg?: PictureBudgets;
  pdf?: PictureBudgets;
  /** Where the picture formats get the export font. */
  loadFont?: ExportFontLoader;
  /** Told how far a picture export has come at each of its yields. */
  onProgress?: ExportProgress;
  /** Delivers the generated file; throws when it was not delivered. */
  save?: (file: GeneratedFile) => Promise<void>;
  share?: (file: GeneratedFile) => Promise<void>;
}

/** The budgets a picture format can be given; scope and cancellation come from the run. */
export type PictureBudgets = Pick<PictureExportOptions, 'maxEdge' | 'maxPixels' | 'maxPages' | 'padding'>;

/** The message of a cancelled export. */
export const EXPORT_CANCELLED = '导出已取消';

function cancelled(extra: { lastCompletedStage?: ExportStage; generated?: GeneratedFile } = {}): ExportRunResult {
  return { ok: false, code: 'cancelled', message: EXPORT_CANCELLED, ...extra };
}

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== '' ? error.message : typeof error === 'string' && error !== '' ? error : fallback;
}

async function generate(request: ExportRequest, format: ExportFormatId): Promise<{ ok: true; bytes: Uint8Array } | ExportFailure> {
  // The picture formats scope the document by themselves.
  const progress = request.onProgress;
  const picture = (budgets: PictureBudgets | undefined): PictureExportOptions => ({
    ...budgets,
    scope: request.scope,
    signal: request.signal,
    loadFont: request.loadFont,
    ...(progress ? { onProgress: (done: number, total: number) => progress('drawing', done, total) } : {}),
  });
  if (format === 'png') return exportPng(request.snapshot, { ...request.png, scope: request.scope, signal: request.signal, loadFont: request.loadFont, onProgress: progress });
  if (format === 'svg') return exportSvg(request.snapshot, picture(request.svg));
  if (format === 'pdf') return exportPdf(request.snapshot, picture(request.pdf));
  const scoped = scopeDocument(request.snapshot, request.scope);
  if (!scoped.ok) return scoped;
  const encode = (text: string) => ({ ok: true as const, bytes: new TextEncoder().encode(text) });
  switch (format) {
    case 'nodera-json':
      return encode(writeJson(scoped.document));
    case 'markdown':
      return encode(writeMarkdownOutline(scoped.document, request.markdown ?? { mode: 'headings', includeNotes: true }));
    case 'opml':
      return encode(writeOpmlOutline(scoped.document));
    case 'nodera-package':
      return packPackage(scoped.document, { assets: request.assets, allowMissingAssets: request.allowMissingAssets });
  }
}

/** Runs one export: scope, generate, then save and share when asked; every failure is a value. */
export async function runExport(request: ExportRequest): Promise<ExportRunResult> {
  if (request.signal.aborted) return cancelled();
  const format = exportFormat(request.format);
  if (!format) return { ok: false, code: 'format-unsupported', message: request.format };
  const made = await generate(request, format.id);
  if (!made.ok) return made;
  const file: GeneratedFile = {
    fileName: (request.fileNameBase ?? fileNameBase(scopedTitle(request.snapshot, request.scope))) + format.extension,
    bytes: made.bytes,
    mimeType: format.mimeType,
  };
  const stagesCompleted: ExportStage[] = ['generated'];
  const success = (stage: ExportStage): ExportRunResult => ({ ok: true, stage, format: format.id, stagesCompleted: [...stagesCompleted], ...file });
  if (request.signal.aborted) return cancelled({ generated: file });
  if (!request.save) return success('generated');
  try {
    await request.save(file);
  } catch (error) {
    return { ok: false, code: 'save-failed', message: messageOf(error, '保存失败'), lastCompletedStage: 'generated', generated: file };
  }
  // Once saved the file exists: a cancel arriving now cannot undo that, so the run reports the save.
  stagesCompleted.push('saved');
  if (!request.share) return success('saved');
  try {
    await request.share(file);
  } catch (error) {
    return { ok: false, code: 'share-failed', message: messageOf(error, '分享面板打开失败'), lastCompletedStage: 'saved', generated: file };
  }
  stagesCompleted.push('shared');
  return success('shared');
}
