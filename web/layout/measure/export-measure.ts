// The export model: topic sizes and text widths from the export font's real glyph advances.

import { LruCache } from '../richtext/index';
import type { ExportFont } from './export-font';
import { collapseText, fallbackTextWidth } from './fallback-text';

const SHAPED_CACHE_ENTRIES = 16_384;

/**
 * Per font: the advance of each shaped text in font units, or null when the font lacks one of
 * its characters. Exports measure the same titles several times (planning, scene, writers);
 * each distinct text is shaped once.
 */
const advances = new WeakMap<ExportFont, LruCache<string, number | null>>();

function advanceCache(font: ExportFont): LruCache<string, number | null> {
  let cache = advances.get(font);
  if (cache === undefined) {
    cache = new LruCache({ maxEntries: SHAPED_CACHE_ENTRIES });
    advances.set(font, cache);
  }
  return cache;
}

function firstMissing(font: ExportFont, text: string): string | null {
  for (const ch of text) {
    if (!font.hasGlyph(ch.codePointAt(0) as number)) return ch;
  }
  return null;
}

/** Advance of a collapsed line in font units, or null when the font cannot show all of it. */
function shapedAdvance(font: ExportFont, line: string): number | null {
  const cache = advanceCache(font);
  const cached = cache.get(line);
  if (cached !== undefined || cache.has(line)) return cached ?? null;
  let advance: number | null = null;
  if (firstMissing(font, line) === null) {
    advance = 0;
    for (const glyph of font.shape(line)) advance += glyph.xAdvance;
  }
  cache.set(line, advance);
  return advance;
}

/** Width of one line of text at a size; text the font lacks is measured in the system fonts. */
export function textWidth(font: ExportFont, text: string, size = 14, bold = false): number {
  const line = collapseText(text);
  if (line === '') return 0;
  const advance = shapedAdvance(font, line);
  if (advance === null) return fallbackTextWidth(line, size, bold);
  return (advance * size) / font.unitsPerEm;
}

/** Height of a topic in the export model. */
export const LABEL_HEIGHT = 40;
/** Narrowest a topic is in the export model. */
export const LABEL_MIN_WIDTH = 120;

/** Export size of a topic: its title on one line, 15 bold or 14 regular. */
export function measureLabel(font: ExportFont, title: string, bold: boolean): { width: number; height: number } {
  const size = bold ? 15 : 14;
  return { width: Math.max(LABEL_MIN_WIDTH, Math.ceil(textWidth(font, title, size, bold) + 28)), height: LABEL_HEIGHT };
}

/** The message for the first character of the texts that the export font cannot show, or null. */
export function unsupportedGlyph(font: ExportFont, texts: Iterable<string>): string | null {
  for (const text of texts) {
    const ch = firstMissing(font, collapseText(text));
    if (ch !== null) {
      const hex = (ch.codePointAt(0) as number).toString(16).toUpperCase();
      return `导出字体不支持字符「${ch}」(U+${hex})，请使用原生包保留完整内容。`;
    }
  }
  return null;
}
