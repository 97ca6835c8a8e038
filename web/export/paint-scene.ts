// Painting a stacked scene into the PNG raster, in a fixed order: boundary frames, decorations,
// edges, boundary titles, summaries, topics, relation labels, headings. Text the export font can
// show is filled from its outlines; other text comes from the system fonts' raster.

import {
  collapseText,
  fallbackTextRaster,
  paintRelationLabel,
  textWidth,
  unsupportedGlyph,
  type ExportFont,
  type ExportScene,
  type Rect,
} from '../layout';
import { drawFontLabel } from './draw-font-label';
import { paintLine, paintCurve, dashPair } from './raster-lines';
import { blendPixel, colourText, parseColour, type Raster, type Rgba } from './raster-pixels';
import { paintBox, paintPlate } from './raster-shapes';
import { yieldToEventLoop } from '../model/index';

type Rgb = readonly [number, number, number];

/** Colours used when the scene's own colour cannot be read. */
export const PNG_FALLBACKS = {
  canvas: [250, 251, 248] as Rgb,
  branch: [113, 148, 127] as Rgb,
  relation: [95, 111, 103] as Rgb,
  fill: [232, 242, 237] as Rgb,
  text: [23, 63, 50] as Rgb,
};
const TEXT_FALLBACK = '#173f32';
const LABEL_TEXT_FALLBACK = '#5f6f67';
// Topics painted between two turns of the event loop.
const TOPICS_PER_SLICE = 8;
const EDGES_PER_SLICE = 256;

const withAlpha = (colour: Rgba, a: number): Rgba => ({ ...colour, a });
const centreOf = (rect: Rect) => {
  const [x, y, w, h] = [Math.round(rect.x), Math.round(rect.y), Math.round(rect.width), Math.round(rect.height)];
  return { x: x + w / 2, y: y + h / 2 };
};

/** How a painting run reports and stops. */
export interface PaintOptions {
  signal?: { readonly aborted: boolean };
  /** Topics painted so far, of all topics. */
  onTopics?: (painted: number, total: number) => void;
}

/** Paints one line of text centred on (x, y): from the export font when it has every glyph, else from the system fonts. */
function paintText(raster: Raster, font: ExportFont, text: string, x: number, y: number, colour: string | undefined, fallback: string, size: number, bold = false): void {
  const line = collapseText(text);
  if (line === '') return;
  const readable = colourText(colour, fallback);
  if (unsupportedGlyph(font, [line]) === null) {
    drawFontLabel(raster, font, line, x, y, parseColour(readable, PNG_FALLBACKS.text), size);
    return;
  }
  const drawn = fallbackTextRaster(line, size, readable, bold, 1);
  if (!drawn) return;
  const left = Math.round(x - drawn.logicalWidth / 2);
  const top = Math.round(y - drawn.logicalHeight / 2);
  const pixel: Rgba = { r: 0, g: 0, b: 0, a: 0 };
  for (let row = 0; row < drawn.pixelHeight; row += 1) {
    for (let column = 0; column < drawn.pixelWidth; column += 1) {
      const at = (row * drawn.pixelWidth + column) * 4;
      const alpha = drawn.rgba[at + 3]!;
      if (alpha === 0) continue;
      pixel.r = drawn.rgba[at]!;
      pixel.g = drawn.rgba[at + 1]!;
      pixel.b = drawn.rgba[at + 2]!;
      blendPixel(raster, left + column, top + row, pixel, alpha);
    }
  }
}

function paintBoundaryFrames(raster: Raster, scene: ExportScene): void {
  for (const boundary of scene.boundaries ?? []) {
    const stroke = parseColour(boundary.strokeColor, PNG_FALLBACKS.branch);
    const fill = withAlpha(parseColour(boundary.fillColor, PNG_FALLBACKS.fill), 20);
    if (boundary.shape !== 'brackets') {
      const dashed = boundary.shape === 'dashed';
      paintBox(raster, boundary.rect, { radius: 12, fill, border: stroke, borderWidth: 1.5, borderInset: 0, dash: dashed ? 6 : 0, gap: dashed ? 4 : 0 });
      continue;
    }
    paintPlate(raster, boundary.rect, 6, fill, stroke, 0);
    const [x, y, w, h] = [Math.round(boundary.rect.x), Math.round(boundary.rect.y), Math.round(boundary.rect.width), Math.round(boundary.rect.height)];
    const arm = Math.min(12, Math.max(6, Math.round(0.08 * w)));
    for (const [from, to, side] of [[x, x + arm, x], [x + w - arm, x + w, x + w]] as const) {
      const inner = side === x ? x + 1 : x + w - 1;
      paintLine(raster, from, y, to, y, stroke);
      paintLine(raster, from, y + 1, to, y + 1, stroke);
      paintLine(raster, side, y, side, y + h, stroke);
      paintLine(raster, inner, y, inner, y + h, stroke);
      paintLine(raster, from, y + h - 1, to, y + h - 1, stroke);
      paintLine(raster, from, y + h, to, y + h, stroke);
    }
  }
}

function paintDecorations(raster: Raster, scene: ExportScene): void {
  for (const decoration of scene.decorations ?? []) {
    const colour = parseColour(decoration.color, PNG_FALLBACKS.branch);
    if (decoration.rect) {
      const [x, y, w, h] = [Math.round(decoration.rect.x), Math.round(decoration.rect.y), Math.round(decoration.rect.width), Math.round(decoration.rect.height)];
      paintLine(raster, x, y, x + w, y, colour);
      paintLine(raster, x + w, y, x + w, y + h, colour);
      paintLine(raster, x + w, y + h, x, y + h, colour);
      paintLine(raster, x, y + h, x, y, colour);
    }
    for (const segment of decoration.segments) paintCurve(raster, segment, { colour, width: decoration.width, dash: 0, gap: 0 });
  }
}

async function paintEdges(raster: Raster, scene: ExportScene): Promise<void> {
  for (let index = 0; index < scene.edges.length; index += 1) {
    // Many thousands of edges are too long a block for one turn of the event loop.
    if (index > 0 && index % EDGES_PER_SLICE === 0) await yieldToEventLoop();
    const edge = scene.edges[index]!;
    const colour = parseColour(edge.color, edge.kind === 'branch' ? PNG_FALLBACKS.branch : PNG_FALLBACKS.relation);
    paintCurve(raster, edge.cubic, { colour, width: edge.width, ...dashPair(edge.dash) });
  }
}

function paintBoundaryTitles(raster: Raster, scene: ExportScene, font: ExportFont): void {
  const plate = withAlpha(parseColour(scene.canvasColor, PNG_FALLBACKS.canvas), 248);
  for (const boundary of scene.boundaries ?? []) {
    if (!boundary.titleRect || !boundary.title) continue;
    paintPlate(raster, boundary.titleRect, 4, plate, parseColour(boundary.strokeColor, PNG_FALLBACKS.branch), 1);
    const centre = centreOf(boundary.titleRect);
    paintText(raster, font, boundary.title, centre.x, centre.y, boundary.textColor, TEXT_FALLBACK, 11);
  }
}

function paintSummaries(raster: Raster, scene: ExportScene, font: ExportFont): void {
  for (const summary of scene.summaries ?? []) {
    const stroke = parseColour(summary.strokeColor, PNG_FALLBACKS.branch);
    for (const piece of summary.braceSegments) paintCurve(raster, piece, { colour: stroke, width: 1.75, dash: 0, gap: 0 });
    paintPlate(raster, summary.boxRect, 6, parseColour(summary.fillColor, PNG_FALLBACKS.fill), stroke, 1.5);
    const centre = centreOf(summary.boxRect);
    paintText(raster, font, summary.title, centre.x, centre.y, summary.textColor, TEXT_FALLBACK, 13);
  }
}

function paintRelationLabels(raster: Raster, scene: ExportScene, font: ExportFont): void {
  const surface = parseColour(scene.labelSurface, PNG_FALLBACKS.fill);
  const border = parseColour(scene.labelBorder, PNG_FALLBACKS.relation);
  for (const edge of scene.edges) {
    if (edge.kind !== 'relation' || !edge.label || !edge.labelFrame) continue;
    const frame = edge.labelFrame;
    const fitted = paintRelationLabel(font, { text: edge.label, width: frame.width, height: frame.height });
    if (!fitted) continue;
    const radius = scene.labelRadius === -1 ? frame.height / 2 : scene.labelRadius;
    paintPlate(raster, frame, radius, surface, border, scene.labelStroke);
    if (scene.labelUnderline) {
      const [x, y, w, h] = [Math.round(frame.x), Math.round(frame.y), Math.round(frame.width), Math.round(frame.height)];
      paintLine(raster, x, y + h - 1, x + w - 1, y + h - 1, border);
    }
    const centre = centreOf(frame);
    paintText(raster, font, fitted.text, centre.x, centre.y, scene.labelText, LABEL_TEXT_FALLBACK, 12);
  }
}

/** Paints the scene into the raster; answers false when cancelled between topics. */
export async function paintScene(raster: Raster, scene: ExportScene, font: ExportFont, options: PaintOptions = {}): Promise<boolean> {
  paintBoundaryFrames(raster, scene);
  paintDecorations(raster, scene);
  await paintEdges(raster, scene);
  paintBoundaryTitles(raster, scene, font);
  paintSummaries(raster, scene, font);
  const total = scene.nodes.length;
  for (let index = 0; index < total; index += 1) {
    if (index % TOPICS_PER_SLICE === 0) {
      if (index > 0) options.onTopics?.(index, total);
      await yieldToEventLoop();
    }
    if (options.signal?.aborted) return false;
    const node = scene.nodes[index]!;
    paintBox(raster, node.rect, {
      radius: node.radius,
      fill: parseColour(node.backgroundColor, PNG_FALLBACKS.fill),
      border: parseColour(node.borderColor, PNG_FALLBACKS.branch),
      borderWidth: node.borderWidth,
      borderInset: node.borderInset,
      ...dashPair(node.borderDash),
    });
    const centre = centreOf(node.rect);
    paintText(raster, font, node.title, centre.x, centre.y, node.color, TEXT_FALLBACK, node.bold ? 15 : 14, node.bold);
  }
  options.onTopics?.(total, total);
  paintRelationLabels(raster, scene, font);
  for (const heading of scene.headings ?? []) {
    paintText(raster, font, heading.title, heading.x + textWidth(font, heading.title, 16) / 2, heading.y - 5, scene.textColor, TEXT_FALLBACK, 16);
  }
  return true;
}
