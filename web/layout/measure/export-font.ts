// The export font: the CJK TrueType face used by PNG, SVG and PDF export, parsed with fontkit.

import type { Font, FontCollection, PathCommand } from 'fontkit';

/** One drawing command of a glyph outline. */
export type OutlineCommand = PathCommand;

/** One glyph of a shaped line, with its advance and offsets in font units. */
export interface ShapedGlyph {
  id: number;
  codePoints: number[];
  xAdvance: number;
  xOffset: number;
  yOffset: number;
}

/** What exporters and the export model need from the font, in font units (y up). */
export interface ExportFont {
  readonly unitsPerEm: number;
  readonly ascent: number;
  readonly descent: number;
  readonly postscriptName: string;
  hasGlyph(codePoint: number): boolean;
  /** One line shaped into glyphs with their positions. */
  shape(text: string): ShapedGlyph[];
  /** A glyph's outline: move, line, quadratic and cubic commands. */
  glyphOutline(glyphId: number): OutlineCommand[];
}

/** The parsed export font with its uncompressed bytes. */
export interface LoadedExportFont {
  /** The uncompressed TrueType bytes (for embedding). */
  bytes: Uint8Array;
  font: ExportFont;
}

class FontkitExportFont implements ExportFont {
  readonly unitsPerEm: number;
  readonly ascent: number;
  readonly descent: number;
  readonly postscriptName: string;
  private readonly font: Font;

  constructor(font: Font) {
    this.font = font;
    this.unitsPerEm = font.unitsPerEm;
    this.ascent = font.ascent;
    this.descent = font.descent;
    this.postscriptName = font.postscriptName;
  }

  hasGlyph(codePoint: number): boolean {
    return this.font.hasGlyphForCodePoint(codePoint);
  }

  shape(text: string): ShapedGlyph[] {
    const run = this.font.layout(text);
    return run.glyphs.map((glyph, i) => {
      const pos = run.positions[i];
      return {
        id: glyph.id,
        codePoints: glyph.codePoints,
        xAdvance: pos?.xAdvance ?? glyph.advanceWidth,
        xOffset: pos?.xOffset ?? 0,
        yOffset: pos?.yOffset ?? 0,
      };
    });
  }

  glyphOutline(glyphId: number): OutlineCommand[] {
    return this.font.getGlyph(glyphId).path.commands.map((c) => ({ command: c.command, args: [...c.args] }));
  }
}

function trimNumber(value: number): string {
  const rounded = Math.round(value * 100) / 100;
  return Object.is(rounded, -0) ? '0' : String(rounded);
}

const SVG_LETTERS: Record<OutlineCommand['command'], string> = {
  moveTo: 'M',
  lineTo: 'L',
  quadraticCurveTo: 'Q',
  bezierCurveTo: 'C',
  closePath: 'Z',
};

/** SVG path data of an outline, coordinates as given (rounded to hundredths). */
export function outlineToSvgPath(outline: readonly OutlineCommand[]): string {
  let out = '';
  for (const c of outline) out += SVG_LETTERS[c.command] + c.args.map(trimNumber).join(' ');
  return out;
}

function isGzip(bytes: Uint8Array): boolean {
  return bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b;
}

async function gunzip(bytes: Uint8Array): Promise<Uint8Array> {
  const stream = new Blob([bytes as BlobPart]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

/** Parses export-font bytes, gunzipping them first when they are gzip-compressed. */
export async function parseExportFont(data: Uint8Array): Promise<LoadedExportFont> {
  const bytes = isGzip(data) ? await gunzip(data) : data;
  // Loaded with the font, not with the page: evaluating the font engine takes a noticeable part of starting it.
  const { create } = await import('fontkit');
  const parsed: Font | FontCollection = create(bytes);
  const font = 'fonts' in parsed ? parsed.fonts[0] : parsed;
  if (font === undefined || typeof font.layout !== 'function' || !(font.unitsPerEm > 0)) {
    throw new Error('导出字体无法解析');
  }
  return { bytes, font: new FontkitExportFont(font) };
}
