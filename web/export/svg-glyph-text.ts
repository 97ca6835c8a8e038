// Text in the SVG writer: each line drawn as `use` references to glyph outlines of the export font,
// every distinct glyph defined once in a table the writer emits as `defs`; a line the font cannot
// draw entirely is a `text` element in the system fonts.

import { SYSTEM_FONT_STACK, collapseText, outlineToSvgPath, unsupportedGlyph, type ExportFont, type ShapedGlyph } from '../layout';
import { svgAttribute } from './svg-paint';
import { shortestNumber as n } from './shortest-number';
import { escapeXml } from './xml-escape';

/** How one line of text is placed: its anchor point, size, paint and weight. */
export interface SvgTextPlacement {
  x: number;
  /** The vertical centre of the line. */
  y: number;
  size: number;
  /** The paint attributes, leading space included (see `svgPaint`). */
  paint: string;
  /** Centred on x, or starting at x. */
  centred: boolean;
  bold?: boolean;
}

/** Writes text lines for one SVG document and keeps its glyph table. */
export class SvgGlyphText {
  private readonly glyphs = new Map<number, string>();
  /** Glyphs without an outline (spaces): advanced over, never defined. */
  private readonly blank = new Set<number>();
  /** Per distinct line: its shaped glyphs, or null when the font lacks a character of it. */
  private readonly shaped = new Map<string, ShapedGlyph[] | null>();
  private readonly font: ExportFont;

  constructor(font: ExportFont) {
    this.font = font;
  }

  /** The line as SVG (all `use` elements on one line), or '' for an empty text. */
  line(text: string, at: SvgTextPlacement): string {
    const line = collapseText(text);
    if (line === '') return '';
    const glyphs = this.shape(line);
    if (glyphs === null) return this.systemText(line, at);
    const m = at.size / this.font.unitsPerEm;
    let width = 0;
    for (const glyph of glyphs) width += glyph.xAdvance * m;
    let pen = at.centred ? at.x - width / 2 : at.x;
    const baseline = at.y + 0.38 * at.size;
    const scale = `scale(${n(m)} ${n(-m)})`;
    let out = '';
    for (const glyph of glyphs) {
      if (this.define(glyph.id)) {
        const ref = `#g${glyph.id}`;
        out += `<use href="${ref}" xlink:href="${ref}"${svgAttribute('transform', `translate(${n(pen + glyph.xOffset * m)} ${n(baseline - glyph.yOffset * m)}) ${scale}`)}${at.paint}/>`;
      }
      pen += glyph.xAdvance * m;
    }
    return out;
  }

  /** The `defs` block of the glyphs used so far, in first-use order; no lines when none was. */
  defs(): string[] {
    if (this.glyphs.size === 0) return [];
    const lines = ['  <defs>'];
    for (const [id, path] of this.glyphs) lines.push(`    <path id="g${id}"${svgAttribute('d', path)}/>`);
    lines.push('  </defs>');
    return lines;
  }

  private shape(line: string): ShapedGlyph[] | null {
    let glyphs = this.shaped.get(line);
    if (glyphs === undefined) {
      glyphs = unsupportedGlyph(this.font, [line]) === null ? this.font.shape(line) : null;
      this.shaped.set(line, glyphs);
    }
    return glyphs;
  }

  /** Enters the glyph in the table; false for a glyph without an outline (a space), which is not drawn. */
  private define(id: number): boolean {
    if (this.glyphs.has(id)) return true;
    if (this.blank.has(id)) return false;
    const path = outlineToSvgPath(this.font.glyphOutline(id));
    if (path === '') {
      this.blank.add(id);
      return false;
    }
    this.glyphs.set(id, path);
    return true;
  }

  private systemText(line: string, at: SvgTextPlacement): string {
    return (
      `<text${svgAttribute('x', at.x)}${svgAttribute('y', at.y)}${at.paint}${svgAttribute('font-size', at.size)}${svgAttribute('font-family', SYSTEM_FONT_STACK)}` +
      `${svgAttribute('text-anchor', at.centred ? 'middle' : 'start')} dominant-baseline="central"${at.bold ? ' font-weight="600"' : ''}>${escapeXml(line)}</text>`
    );
  }
}
