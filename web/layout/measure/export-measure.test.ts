import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, test } from 'vitest';
import { outlineToSvgPath, parseExportFont, type ExportFont, type ShapedGlyph } from './export-font';
import { measureLabel, textWidth, unsupportedGlyph } from './export-measure';
import { estimateFallbackWidth, fallbackTextRaster, fallbackTextWidth, canRasterText } from './fallback-text';

const FONT_FILE = fileURLToPath(new URL('../../generated/NoderaCJKSans-Regular.ttf.gz', import.meta.url));

/** The real export font, counting how often it is asked to shape. */
class CountingFont implements ExportFont {
  shapes = 0;
  constructor(private readonly inner: ExportFont) {}
  get unitsPerEm(): number {
    return this.inner.unitsPerEm;
  }
  get ascent(): number {
    return this.inner.ascent;
  }
  get descent(): number {
    return this.inner.descent;
  }
  get postscriptName(): string {
    return this.inner.postscriptName;
  }
  hasGlyph(cp: number): boolean {
    return this.inner.hasGlyph(cp);
  }
  shape(text: string): ShapedGlyph[] {
    this.shapes++;
    return this.inner.shape(text);
  }
  glyphOutline(id: number) {
    return this.inner.glyphOutline(id);
  }
}

let font: ExportFont;
let bytes: Uint8Array;

beforeAll(async () => {
  const loaded = await parseExportFont(new Uint8Array(readFileSync(FONT_FILE)));
  font = loaded.font;
  bytes = loaded.bytes;
});

describe('the export font', () => {
  test('is a standalone TrueType face covering ASCII, Latin-1, Hangul and CJK', () => {
    expect([...bytes.subarray(0, 4)]).toEqual([0, 1, 0, 0]);
    expect(font.unitsPerEm).toBe(2048);
    for (const ch of 'Az09~ éÿ한글中文汉字，。') expect(font.hasGlyph(ch.codePointAt(0) as number), ch).toBe(true);
    expect(font.hasGlyph(0x1f600)).toBe(false);
  });

  test('parses uncompressed bytes too, and refuses what is not a font', async () => {
    expect((await parseExportFont(bytes)).font.unitsPerEm).toBe(2048);
    await expect(parseExportFont(new Uint8Array([1, 2, 3, 4, 5, 6]))).rejects.toThrow();
  });

  test('shapes a line and gives glyph outlines as path commands', () => {
    const glyphs = font.shape('A中');
    expect(glyphs).toHaveLength(2);
    expect(glyphs[1]?.xAdvance).toBe(2048);
    const outline = font.glyphOutline(glyphs[0]?.id as number);
    expect(outline[0]?.command).toBe('moveTo');
    expect(outline.some((c) => c.command === 'quadraticCurveTo' || c.command === 'lineTo')).toBe(true);
    expect(outlineToSvgPath(outline)).toMatch(/^M[-\d.]+ [-\d.]+[LQ]/);
  });
});

describe('export model', () => {
  test('textWidth: advances scaled by size, whitespace collapsed', () => {
    expect(textWidth(font, '中文')).toBe(28);
    expect(textWidth(font, '中文', 15, true)).toBe(30);
    expect(textWidth(font, '  a \n\t b ')).toBeCloseTo(textWidth(font, 'a b'), 10);
    expect(textWidth(font, '   ')).toBe(0);
    const plan = font.shape('Plan').reduce((s, g) => s + g.xAdvance, 0);
    expect(textWidth(font, 'Plan', 15)).toBeCloseTo((plan * 15) / 2048, 10);
  });

  test('measureLabel: one line, 15 bold or 14 regular, at least 120 wide, 40 high', () => {
    const plan = font.shape('Plan').reduce((s, g) => s + g.xAdvance, 0);
    expect(measureLabel(font, 'Plan', true)).toEqual({ width: Math.max(120, Math.ceil((plan * 15) / 2048 + 28)), height: 40 });
    const long = '导出一个很长的主题标题需要更宽的盒子';
    expect(measureLabel(font, long, false)).toEqual({ width: Math.ceil(long.length * 14 + 28), height: 40 });
    expect(measureLabel(font, long, true).width).toBe(Math.ceil(long.length * 15 + 28));
  });

  test('text the font lacks is measured in the fallback', () => {
    expect(textWidth(font, 'a😀', 14)).toBe(fallbackTextWidth('a😀', 14));
  });

  test('an export of 2,000 topics shapes each distinct title once', () => {
    const counting = new CountingFont(font);
    const titles = Array.from({ length: 2000 }, (_, i) => `主题 ${i % 500}`);
    for (let pass = 0; pass < 3; pass++) {
      for (const t of titles) {
        measureLabel(counting, t, false);
        measureLabel(counting, t, true);
      }
    }
    expect(counting.shapes).toBe(500);
  });

  test.each([
    [['fine', '中文'], null],
    [['ok', 'smile 😀 now'], '导出字体不支持字符「😀」(U+1F600)，请使用原生包保留完整内容。'],
    [['\u0378'], '导出字体不支持字符「\u0378」(U+378)，请使用原生包保留完整内容。'],
  ])('unsupportedGlyph %j', (texts, message) => {
    expect(unsupportedGlyph(font, texts)).toBe(message);
  });
});

describe('fallback text without a drawing surface', () => {
  test('cannot raster, and estimates widths per code point', () => {
    expect(canRasterText()).toBe(false);
    expect(fallbackTextRaster('x', 14, '#000', false, 2)).toBeNull();
    expect(fallbackTextWidth('ab', 10)).toBeCloseTo(11.2, 10);
  });

  test.each([
    ['printable ASCII', 'a', 0.56],
    ['CJK', '中', 1],
    ['Hangul', '한', 1],
    ['emoji with variation selector and joiner', '❤\uFE0F\u200D', 1],
    ['combining mark', 'e\u0301', 0.56],
    ['supplementary ideograph', '\u{20000}', 1],
    ['other', 'é', 0.65],
  ])('%s', (_name, text, factor) => {
    expect(estimateFallbackWidth(text, 20)).toBeCloseTo(20 * factor, 10);
  });
});
