// Text on a PDF page: real text in the embedded export font when the font has every character,
// otherwise a PNG of the text drawn with the system fonts at three times the resolution, made and
// embedded once per distinct text, size, weight and colour of one export.

import { rgb, type PDFDocument, type PDFFont, type PDFImage, type PDFPage } from 'pdf-lib';
import { collapseText, fallbackTextRaster, unsupportedGlyph, type ExportFont } from '../layout';
import { encodePng } from './encode-png';
import { hexOf, parseHexColour, parseRgbFunction, type Rgba } from './scene-colour';

/** Where and how one line of text is drawn, in scene units (y downwards). */
export interface PdfTextPlacement {
  x: number;
  /** The vertical centre of the line. */
  y: number;
  size: number;
  colour: string;
  fallback: Rgba;
  /** Centred on x, or starting at x. */
  centred: boolean;
  bold?: boolean;
  /** The baseline of font text when it is not centred on `y` (headings). */
  baseline?: number;
}

/** Pixels of a fallback image per scene unit. */
const RASTER_SCALE = 3;

/** Draws text lines of one export, keeping its fallback images. */
export class PdfText {
  /** The export font, for fitting labels and checking characters. */
  readonly exportFont: ExportFont;
  private readonly pdf: PDFDocument;
  private readonly pdfFont: PDFFont;
  private readonly covered = new Map<string, boolean>();
  private readonly images = new Map<string, Promise<{ image: PDFImage; width: number; height: number }>>();

  constructor(pdf: PDFDocument, pdfFont: PDFFont, exportFont: ExportFont) {
    this.pdf = pdf;
    this.pdfFont = pdfFont;
    this.exportFont = exportFont;
  }

  /** Draws the whitespace-collapsed text on the page of a scene `H` high; an empty text draws nothing. */
  async draw(page: PDFPage, H: number, text: string, at: PdfTextPlacement): Promise<void> {
    const line = collapseText(text);
    if (line === '') return;
    const colour = parseHexColour(at.colour) ?? parseRgbFunction(at.colour) ?? at.fallback;
    if (this.covers(line)) {
      const width = this.pdfFont.widthOfTextAtSize(line, at.size);
      const baseline = at.baseline ?? at.y + 0.38 * at.size;
      page.drawText(line, { font: this.pdfFont, size: at.size, x: at.centred ? at.x - width / 2 : at.x, y: H - baseline, color: rgb(colour.r / 255, colour.g / 255, colour.b / 255) });
      return;
    }
    const { image, width, height } = await this.fallbackImage(line, at.size, at.bold === true, hexOf(colour));
    const left = at.centred ? at.x - width / 2 : at.x;
    const top = at.y - height / 2;
    page.drawImage(image, { x: left, y: H - top - height, width, height });
  }

  private covers(line: string): boolean {
    let covered = this.covered.get(line);
    if (covered === undefined) {
      covered = unsupportedGlyph(this.exportFont, [line]) === null;
      this.covered.set(line, covered);
    }
    return covered;
  }

  private fallbackImage(line: string, size: number, bold: boolean, colour: string): Promise<{ image: PDFImage; width: number; height: number }> {
    const key = [line, size, bold ? '1' : '0', colour].join('\u0000');
    let made = this.images.get(key);
    if (made === undefined) {
      made = this.makeImage(line, size, bold, colour);
      this.images.set(key, made);
    }
    return made;
  }

  private async makeImage(line: string, size: number, bold: boolean, colour: string): Promise<{ image: PDFImage; width: number; height: number }> {
    const raster = fallbackTextRaster(line, size, colour, bold, RASTER_SCALE);
    if (raster === null) throw new Error(`导出字体不支持文本「${line}」且当前环境无法启用多语种文字回退`);
    const png = await encodePng(raster.pixelWidth, raster.pixelHeight, raster.rgba);
    if (!png.ok) throw new Error(png.message);
    return { image: await this.pdf.embedPng(png.bytes), width: raster.pixelWidth / RASTER_SCALE, height: raster.pixelHeight / RASTER_SCALE };
  }
}
