// Reads the export font from the page's assets and hands its bytes to layout, once per run.

import fontAssetUrl from '../generated/NoderaCJKSans-Regular.ttf.gz?url';
import { loadedExportFont, preloadExportFont, type LoadedExportFont } from '../layout/index';

/** Shown when the runtime has no address to resolve the font asset against. */
export const FONT_BASE_MISSING_MESSAGE = '当前运行时未提供字体文件基准地址，请先预加载导出字体';
/** Shown when the page was opened from disk and no local file reader was registered. */
export const LOCAL_FONT_UNREADABLE_MESSAGE = '当前宿主无法读取本地导出字体';

/** Address of the font asset as the build emits it. */
export const EXPORT_FONT_ASSET_URL: string = fontAssetUrl;

/** Reads a file: URL; runtimes that can read local files register one. */
export type LocalFileReader = (url: URL) => Promise<Uint8Array>;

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
 * The export font, fetched on first use unless its bytes were handed to layout already.
 * Concurrent callers share one fetch; a failed fetch is not remembered, so the next call tries again.
 */
export function fetchExportFont(): Promise<LoadedExportFont> {
  return loadedExportFont() ?? preloadExportFont(fetchFontBytes());
}
