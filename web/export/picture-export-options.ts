// What the picture exporters are given besides the document: the planner's budgets and scope,
// cancellation, where the export font comes from, and where progress goes.

import { loadedExportFont, type LoadedExportFont } from '../layout';
import type { PlanOptions } from './plan-scenes';
import type { ExportFailure } from './scope-document';

/** Answers the export font; the page hands in its asset loader, tests hand in the bytes they read. */
export type ExportFontLoader = () => Promise<LoadedExportFont>;

/** Budgets, scope and cancellation of a picture export, with its font source and progress callback. */
export interface PictureExportOptions extends Omit<PlanOptions, 'measure'> {
  /** Where the font comes from; without one, the font already handed to layout, if any. */
  loadFont?: ExportFontLoader;
  /** Told how many of the steps (topics, pages) are done, and of how many. */
  onProgress?: (done: number, total: number) => void;
}

/** The failure of an export whose font could not be loaded. */
export const FONT_UNAVAILABLE: ExportFailure = { ok: false, code: 'font-unavailable', message: '导出字体加载失败' };

/** The export font from the caller's loader (or the one handed to layout), or null when it cannot be had. */
export async function loadPictureFont(loader: ExportFontLoader | undefined): Promise<LoadedExportFont | null> {
  try {
    return (await (loader ? loader() : loadedExportFont())) ?? null;
  } catch {
    return null;
  }
}
