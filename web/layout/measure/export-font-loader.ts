// Loads the export font once per run and shares it between every export.

import fontAssetUrl from '../../generated/NoderaCJKSans-Regular.ttf.gz?url';
import { parseExportFont, type LoadedExportFont } from './export-font';

export const FONT_BASE_MISSING_MESSAGE = '当前运行时未提供字体文件基准地址，请先预加载导出字体';
export const LOCAL_FONT_UNREADABLE_MESSAGE = '当前宿主无法读取本地导出字体';

/** Reads a file: URL; runtimes that can read local files register one. */
export type LocalFileReader = (url: URL) => Promise<Uint8Array>;

let shared: Promise<LoadedExportFont> | null = null;
let localFileReader: LocalFileReader | null = null;

/** Lets a runtime that can read local files (a page opened from disk, a tool) load the font. */
export function setLocalFontReader(reader: LocalFileReader | null): void {
  localFileReader = reader;
}

function baseAddress(): string | null {
  const scope = globalThis as { document?: { baseURI?: string }; location?: { href?: string } };
  return scope.document?.baseURI ?? scope.location?.href ?? null;
}

async function fetchFontBytes(): Promise<Uint8Array> {
  const base = baseAddress();
  if (base === null) throw new Error(FONT_BASE_MISSING_MESSAGE);
  const url = new URL(fontAssetUrl, base);
  if (url.protocol === 'file:') {
    if (localFileReader === null) throw new Error(LOCAL_FONT_UNREADABLE_MESSAGE);
    return localFileReader(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(String(response.status));
  return new Uint8Array(await response.arrayBuffer());
}

/**
 * The export font, loaded on first use. Concurrent callers share one load; a failed load is not
 * remembered, so the next call tries again.
 */
export function loadExportFont(): Promise<LoadedExportFont> {
  if (shared === null) {
    const attempt = fetchFontBytes().then(parseExportFont);
    shared = attempt;
    attempt.catch(() => {
      if (shared === attempt) shared = null;
    });
  }
  return shared;
}

/** Supplies the font bytes directly (runtimes without an asset address, such as tools and tests). */
export function preloadExportFont(bytes: Uint8Array): Promise<LoadedExportFont> {
  const attempt = parseExportFont(bytes);
  shared = attempt;
  attempt.catch(() => {
    if (shared === attempt) shared = null;
  });
  return attempt;
}

/** Forgets the loaded font (tests). */
export function resetExportFont(): void {
  shared = null;
}

/** Address of the font asset as the build emits it. */
export const EXPORT_FONT_ASSET_URL: string = fontAssetUrl;
