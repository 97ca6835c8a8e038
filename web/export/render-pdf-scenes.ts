// PDF rendering: one page per scene, exactly as large as the scene (scaled down uniformly when an
// edge exceeds 14000 units), shapes as vector paths, titles as real text in a subset of the export
// font embedded once, and text the font lacks as small PNG images drawn with the system fonts.

import { LineCapStyle, PDFArray, PDFContentStream, PDFDocument, popGraphicsState, pushGraphicsState, rgb, scale, type PDFPage, type RGB } from 'pdf-lib';
import { canRasterText, paintRelationLabel, unsupportedGlyph, type ExportScene, type LoadedExportFont } from '../layout';
import { pdfFontkit } from './pdf-fontkit';
import { PdfText } from './pdf-text';
import { EXPORT_CANCELLED } from './run-export';
import { SCENE_FALLBACKS as FALLBACK, parseHexColour, parseRgbFunction, type Rgba } from './scene-colour';
import { bracketPath, cubicPath, roundedRectPath } from './scene-paths';
import { sceneTexts } from './scene-texts';
import type { ExportFailure } from './scope-document';
import { yieldToEventLoop } from '../model/index';

/** A written PDF: its bytes and the largest page width and height, rounded up. */
export type PdfExportResult = { ok: true; bytes: Uint8Array; width: number; height: number } | ExportFailure;

/** What rendering needs besides the scenes: the export font and where progress goes. */
export interface PdfRenderOptions {
  font: LoadedExportFont;
  /** Told how many topics of all pages are drawn, and of how many. */
  onProgress?: (done: number, total: number) => void;
}

/** The largest page edge; a larger scene is drawn scaled down to it. */
const MAX_PAGE_EDGE = 14_000;
/** Edges and topics drawn between two turns of the event loop. */
const ITEMS_PER_SLICE = 256;
/** Objects the writer serialises between two turns of the event loop. */
const OBJECTS_PER_TICK = 50;
/** The application named as the document's producer and creator. */
const PRODUCT = '青藤思维图';
const FONT_NAME = 'NoderaCJKSans-Regular';

/** Six random capital letters: the tag that marks an embedded font as a subset. */
function subsetTag(): string {
  return Array.from(crypto.getRandomValues(new Uint8Array(6)), (byte) => String.fromCharCode(65 + (byte % 26))).join('');
}

type Box = { x: number; y: number; width: number; height: number };

/** Colours as the writer takes them, each scene colour text read once per export. */
class PdfColours {
  private readonly cache = new Map<string, RGB>();

  /** The colour (hex or `rgb(…)`, alpha ignored), else the fallback. */
  of(text: string, fallback: Rgba): RGB {
    const key = `${text}\u0000${fallback.r},${fallback.g},${fallback.b}`;
    let colour = this.cache.get(key);
    if (colour === undefined) {
      const parsed = parseHexColour(text) ?? parseRgbFunction(text) ?? fallback;
      colour = rgb(parsed.r / 255, parsed.g / 255, parsed.b / 255);
      this.cache.set(key, colour);
    }
    return colour;
  }
}

/**
 * Compresses the drawing of the page so far and starts a new content stream for what follows (a
 * page's content streams read as one). The writer would otherwise turn all of a page's drawing
 * into bytes and compress it in one turn of the event loop when saving, which on a large map
 * blocks the page for seconds; slice by slice, each share falls between two yields, and the
 * compressed bytes are kept for saving. The writer keeps its current stream in a private field;
 * clearing it makes the next drawing call open and register a fresh one.
 */
function closeContentSlice(pdf: PDFDocument, page: PDFPage): void {
  const contents = page.node.Contents();
  const streams = contents instanceof PDFArray ? contents.asArray().map((ref) => pdf.context.lookup(ref)) : [contents];
  const current = streams.at(-1);
  if (current instanceof PDFContentStream) current.getContents();
  (page as unknown as { contentStream?: unknown }).contentStream = undefined;
}

class Cancelled extends Error {
  constructor() {
    super(EXPORT_CANCELLED);
  }
}

/** Draws one scene on one page. */
class PdfPagePainter {
  private readonly page: PDFPage;
  private readonly scene: ExportScene;
  /** The scene height: a scene point (x, y) lies at (x, H − y) on the page. */
  private readonly H: number;
  private readonly colours: PdfColours;
  private readonly text: PdfText;

  constructor(page: PDFPage, scene: ExportScene, colours: PdfColours, text: PdfText) {
    this.page = page;
    this.scene = scene;
    this.H = scene.height;
    this.colours = colours;
    this.text = text;
  }

  /** Draws the page; `checkpoint` yields and checks cancellation, told how many of its topics are drawn. */
  async paint(checkpoint: (topicsDrawn: number) => Promise<void>): Promise<void> {
    const { page, scene, H, colours } = this;
    const c = (text: string, fallback: Rgba) => colours.of(text, fallback);
    page.drawRectangle({ x: 0, y: 0, width: scene.width, height: H, color: c(scene.canvasColor, FALLBACK.canvas) });
    for (const boundary of scene.boundaries ?? []) {
      const fill = c(boundary.fillColor, FALLBACK.fill);
      const stroke = c(boundary.strokeColor, FALLBACK.branch);
      if (boundary.shape === 'brackets') {
        this.path(roundedRectPath(boundary.rect, 6), { color: fill, opacity: 0.06 });
        this.path(bracketPath(boundary.rect), { borderColor: stroke, borderWidth: 2 });
      } else {
        this.path(roundedRectPath(boundary.rect, 12), {
          color: fill,
          opacity: 0.08,
          borderColor: stroke,
          borderWidth: 1.5,
          ...(boundary.shape === 'dashed' ? { borderDashArray: [6, 4] } : {}),
        });
      }
    }
    for (const decoration of scene.decorations ?? []) {
      const colour = c(decoration.color, FALLBACK.branch);
      if (decoration.rect) page.drawRectangle({ ...this.pageBox(decoration.rect), borderColor: colour, borderWidth: decoration.width });
      for (const segment of decoration.segments) this.path(cubicPath(segment), { borderColor: colour, borderWidth: decoration.width, borderLineCap: LineCapStyle.Round });
    }
    for (let index = 0; index < scene.edges.length; index += 1) {
      if (index > 0 && index % ITEMS_PER_SLICE === 0) await checkpoint(0);
      const edge = scene.edges[index]!;
      this.path(cubicPath(edge.cubic), {
        borderColor: c(edge.color, edge.kind === 'relation' ? FALLBACK.relation : FALLBACK.branch),
        borderWidth: edge.width,
        borderLineCap: LineCapStyle.Round,
        ...(edge.dash.length > 0 ? { borderDashArray: edge.dash } : {}),
      });
    }
    for (const boundary of scene.boundaries ?? []) {
      if (boundary.title === undefined || !boundary.titleRect) continue;
      this.path(roundedRectPath(boundary.titleRect, 4), { color: c(scene.canvasColor, FALLBACK.canvas), opacity: 0.94, borderColor: c(boundary.strokeColor, FALLBACK.branch), borderWidth: 1 });
      await this.centred(boundary.title, boundary.titleRect, 11, boundary.textColor);
    }
    for (const summary of scene.summaries ?? []) {
      const stroke = c(summary.strokeColor, FALLBACK.branch);
      for (const piece of summary.braceSegments) this.path(cubicPath(piece), { borderColor: stroke, borderWidth: 1.75, borderLineCap: LineCapStyle.Round });
      this.path(roundedRectPath(summary.boxRect, 6), { color: c(summary.fillColor, FALLBACK.fill), borderColor: stroke, borderWidth: 1.5 });
      await this.centred(summary.title, summary.boxRect, 13, summary.textColor);
    }
    for (let index = 0; index < scene.nodes.length; index += 1) {
      if (index > 0 && index % ITEMS_PER_SLICE === 0) await checkpoint(index);
      const node = scene.nodes[index]!;
      const border = node.borderWidth > 0 ? { borderColor: c(node.borderColor, FALLBACK.text), borderWidth: node.borderWidth, ...(node.borderDash.length > 0 ? { borderDashArray: node.borderDash } : {}) } : {};
      this.path(roundedRectPath(node.rect, node.radius), { color: c(node.backgroundColor, FALLBACK.fill), ...border });
      const inset = node.borderInset;
      if (inset > 0 && node.borderWidth > 0) {
        const { x, y, width, height } = node.rect;
        this.path(roundedRectPath({ x: x + inset, y: y + inset, width: width - 2 * inset, height: height - 2 * inset }, Math.max(0, node.radius - inset)), border);
      }
      await this.centred(node.title, node.rect, node.bold ? 15 : 14, node.color, node.bold);
    }
    for (const edge of scene.edges) await this.relationLabel(edge.label, edge.labelFrame);
    for (const heading of scene.headings ?? []) {
      await this.text.draw(page, H, heading.title, { x: heading.x, y: heading.y - 5, size: 16, colour: scene.textColor, fallback: FALLBACK.text, centred: false, baseline: heading.y });
    }
  }

  private async relationLabel(label: string | undefined, frame: Box | undefined): Promise<void> {
    if (label === undefined || !frame) return;
    const fitted = paintRelationLabel(this.text.exportFont, { text: label, width: frame.width, height: frame.height });
    if (fitted === null) return;
    const { scene } = this;
    const surface = this.colours.of(scene.labelSurface, FALLBACK.fill);
    const borderColour = this.colours.of(scene.labelBorder, FALLBACK.relation);
    const border = scene.labelStroke > 0 ? { borderColor: borderColour, borderWidth: scene.labelStroke } : {};
    const radius = scene.labelRadius === -1 ? frame.height / 2 : scene.labelRadius;
    if (radius > 0) this.path(roundedRectPath(frame, radius), { color: surface, ...border });
    else this.page.drawRectangle({ ...this.pageBox(frame), color: surface, ...border });
    if (scene.labelUnderline) {
      const bottom = this.H - (frame.y + frame.height);
      this.page.drawLine({ start: { x: frame.x, y: bottom }, end: { x: frame.x + frame.width, y: bottom }, thickness: 1.5, color: borderColour });
    }
    await this.centred(fitted.text, frame, 12, scene.labelText, false, FALLBACK.relation);
  }

  private centred(text: string, box: Box, size: number, colour: string, bold = false, fallback: Rgba = FALLBACK.text): Promise<void> {
    return this.text.draw(this.page, this.H, text, { x: box.x + box.width / 2, y: box.y + box.height / 2, size, colour, fallback, centred: true, bold });
  }

  /** A path in scene units, placed at (0, H) so that it reads with y downwards. */
  private path(d: string, options: Omit<NonNullable<Parameters<PDFPage['drawSvgPath']>[1]>, 'x' | 'y'>): void {
    this.page.drawSvgPath(d, { x: 0, y: this.H, ...options });
  }

  /** A scene rectangle in page coordinates. */
  private pageBox(rect: Box): Box {
    return { x: rect.x, y: this.H - rect.y - rect.height, width: rect.width, height: rect.height };
  }
}

/** Renders the scenes as a PDF of one page per scene; every failure, a cancellation included, is a value. */
export async function renderPdfScenes(scenes: readonly ExportScene[], signal: { readonly aborted: boolean } | undefined, options: PdfRenderOptions): Promise<PdfExportResult> {
  const missing = unsupportedGlyph(options.font.font, sceneTexts(scenes));
  if (missing !== null && !canRasterText()) return { ok: false, code: 'font-unsupported', message: missing };
  try {
    const pdf = await PDFDocument.create({ updateMetadata: false });
    pdf.setProducer(PRODUCT);
    pdf.setCreator(PRODUCT);
    pdf.registerFontkit(pdfFontkit);
    const pdfFont = await pdf.embedFont(options.font.bytes, { subset: true, customName: `${subsetTag()}+${FONT_NAME}` });
    const text = new PdfText(pdf, pdfFont, options.font.font);
    const colours = new PdfColours();
    const total = scenes.reduce((sum, scene) => sum + scene.nodes.length, 0);
    let before = 0;
    let width = 0;
    let height = 0;
    let page: PDFPage | null = null;
    const checkpoint = async (topicsDrawn: number) => {
      if (page !== null) closeContentSlice(pdf, page);
      options.onProgress?.(before + topicsDrawn, total);
      await yieldToEventLoop();
      if (signal?.aborted) throw new Cancelled();
    };
    for (const scene of scenes) {
      if (signal?.aborted) throw new Cancelled();
      const s = Math.max(scene.width, scene.height) > MAX_PAGE_EDGE ? MAX_PAGE_EDGE / Math.max(scene.width, scene.height) : 1;
      page = pdf.addPage([scene.width * s, scene.height * s]);
      width = Math.max(width, Math.ceil(scene.width * s));
      height = Math.max(height, Math.ceil(scene.height * s));
      if (s < 1) page.pushOperators(pushGraphicsState(), scale(s, s));
      await new PdfPagePainter(page, scene, colours, text).paint(checkpoint);
      if (s < 1) page.pushOperators(popGraphicsState());
      await checkpoint(scene.nodes.length);
      before += scene.nodes.length;
    }
    // The font subset and the fallback images are embedded in a turn of their own, then the file is written.
    await pdf.flush();
    await yieldToEventLoop();
    if (signal?.aborted) throw new Cancelled();
    const bytes = await pdf.save({ useObjectStreams: false, objectsPerTick: OBJECTS_PER_TICK });
    if (signal?.aborted) throw new Cancelled();
    return { ok: true, bytes, width, height };
  } catch (error) {
    if (signal?.aborted || error instanceof Cancelled) return { ok: false, code: 'cancelled', message: EXPORT_CANCELLED };
    const message = error instanceof Error ? error.message : '';
    return { ok: false, code: 'pdf-failed', message: message === '' ? 'PDF 生成失败' : `PDF 生成失败：${message}` };
  }
}
