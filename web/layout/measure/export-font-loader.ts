// The export font shared by every export of a run. Whoever can read the font file (the page, a
// tool, a test) hands its bytes over; layout never learns where the file lives.

import { parseExportFont, type LoadedExportFont } from './export-font';

/** The font file's contents, gzip-compressed or plain TrueType. */
export type ExportFontBytes = Uint8Array | ArrayBuffer;

let shared: Promise<LoadedExportFont> | null = null;

/**
 * Hands the font's bytes over (or a promise of them, still being read) and answers the parsed
 * font, which every later caller shares. A failed read or parse is not remembered, so the next
 * caller can hand the bytes over again.
 */
export function preloadExportFont(bytes: ExportFontBytes | Promise<ExportFontBytes>): Promise<LoadedExportFont> {
  const attempt = Promise.resolve(bytes).then((data) => parseExportFont(data instanceof Uint8Array ? data : new Uint8Array(data)));
  shared = attempt;
  attempt.catch(() => {
    if (shared === attempt) shared = null;
  });
  return attempt;
}

/** The font handed over so far (possibly still being parsed), or null when none was. */
export function loadedExportFont(): Promise<LoadedExportFont> | null {
  return shared;
}

/** Forgets the handed-over font (tests). */
export function resetExportFont(): void {
  shared = null;
}
