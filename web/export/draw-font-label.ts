// One line of text painted from the export font's glyph outlines: each glyph flattened into line
// segments in pixel space and filled by the non-zero winding rule on four sub-scanlines a row, so
// the same text gives the same pixels on every machine.

import { collapseText, type ExportFont, type OutlineCommand } from '../layout';
import { blendPixel, type Raster, type Rgba } from './raster-pixels';

const SUBSCANLINES = [0.125, 0.375, 0.625, 0.875];
// Flattened outlines per font, keyed by glyph, size and offsets: a map repeats the same few
// hundred glyphs at two or three sizes, and flattening is most of the work of a glyph.
const flattened = new WeakMap<ExportFont, Map<string, Float64Array>>();
const MAX_CACHED_GLYPHS = 8192;

/** Adds the line segments of a quadratic or cubic piece, split as finely as its control polygon is long. */
function flattenCurve(out: number[], points: readonly number[], minimum: number): void {
  let polygon = 0;
  for (let i = 2; i < points.length; i += 2) polygon += Math.hypot(points[i]! - points[i - 2]!, points[i + 1]! - points[i - 1]!);
  const steps = Math.max(minimum, Math.ceil(polygon / 2));
  const cubic = points.length === 8;
  let [px, py] = [points[0]!, points[1]!];
  for (let s = 1; s <= steps; s += 1) {
    const t = s / steps;
    const u = 1 - t;
    let x: number;
    let y: number;
    if (cubic) {
      const [a, b, c, d] = [u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t];
      x = a * points[0]! + b * points[2]! + c * points[4]! + d * points[6]!;
      y = a * points[1]! + b * points[3]! + c * points[5]! + d * points[7]!;
    } else {
      const [a, b, c] = [u * u, 2 * u * t, t * t];
      x = a * points[0]! + b * points[2]! + c * points[4]!;
      y = a * points[1]! + b * points[3]! + c * points[5]!;
    }
    out.push(px, py, x, y);
    px = x;
    py = y;
  }
}

/** The glyph's outline as segments (x0, y0, x1, y1, …) relative to the pen and the baseline, in pixels. */
function glyphSegments(font: ExportFont, glyphId: number, f: number, xOffset: number, yOffset: number): Float64Array {
  let cache = flattened.get(font);
  if (!cache) flattened.set(font, (cache = new Map()));
  const key = `${glyphId}:${f}:${xOffset}:${yOffset}`;
  const cached = cache.get(key);
  if (cached) return cached;
  const out: number[] = [];
  const px = (gx: number) => (gx + xOffset) * f;
  const py = (gy: number) => -((gy + yOffset) * f);
  let [startX, startY, x, y] = [0, 0, 0, 0];
  for (const { command, args } of font.glyphOutline(glyphId) as OutlineCommand[]) {
    if (command === 'moveTo') {
      [x, y] = [px(args[0]!), py(args[1]!)];
      [startX, startY] = [x, y];
    } else if (command === 'lineTo') {
      const [nx, ny] = [px(args[0]!), py(args[1]!)];
      out.push(x, y, nx, ny);
      [x, y] = [nx, ny];
    } else if (command === 'quadraticCurveTo') {
      const points = [x, y, px(args[0]!), py(args[1]!), px(args[2]!), py(args[3]!)];
      flattenCurve(out, points, 4);
      [x, y] = [points[4]!, points[5]!];
    } else if (command === 'bezierCurveTo') {
      const points = [x, y, px(args[0]!), py(args[1]!), px(args[2]!), py(args[3]!), px(args[4]!), py(args[5]!)];
      flattenCurve(out, points, 6);
      [x, y] = [points[6]!, points[7]!];
    } else {
      out.push(x, y, startX, startY);
      [x, y] = [startX, startY];
    }
  }
  const segments = Float64Array.from(out);
  if (cache.size >= MAX_CACHED_GLYPHS) cache.clear();
  cache.set(key, segments);
  return segments;
}

/** Fills segments placed at (dx, dy) with the non-zero rule, blending the colour by coverage. */
function fillSegments(raster: Raster, segments: Float64Array, dx: number, dy: number, colour: Rgba): void {
  const count = segments.length / 4;
  if (count === 0) return;
  let [minX, minY, maxX, maxY] = [Infinity, Infinity, -Infinity, -Infinity];
  for (let i = 0; i < segments.length; i += 2) {
    minX = Math.min(minX, segments[i]! + dx);
    maxX = Math.max(maxX, segments[i]! + dx);
    minY = Math.min(minY, segments[i + 1]! + dy);
    maxY = Math.max(maxY, segments[i + 1]! + dy);
  }
  const firstRow = Math.max(0, Math.floor(minY));
  const endRow = Math.min(raster.height, Math.ceil(maxY));
  const firstColumn = Math.max(0, Math.floor(minX));
  const endColumn = Math.min(raster.width, Math.ceil(maxX));
  if (firstRow >= endRow || firstColumn >= endColumn) return;
  // The segments each row meets, so a sub-scanline looks at those only (rows × lists, flattened).
  const rows = endRow - firstRow;
  const starts = new Int32Array(rows + 1);
  const rowsOf = (i: number): [number, number] => {
    const y0 = segments[i + 1]! + dy;
    const y1 = segments[i + 3]! + dy;
    return [Math.max(firstRow, Math.floor(Math.min(y0, y1))), Math.min(endRow - 1, Math.floor(Math.max(y0, y1)))];
  };
  for (let i = 0; i < segments.length; i += 4) {
    const [from, to] = rowsOf(i);
    for (let row = from; row <= to; row += 1) starts[row - firstRow + 1]! += 1;
  }
  for (let row = 0; row < rows; row += 1) starts[row + 1]! += starts[row]!;
  const members = new Int32Array(starts[rows]!);
  const filled = starts.slice(0, rows);
  for (let i = 0; i < segments.length; i += 4) {
    const [from, to] = rowsOf(i);
    for (let row = from; row <= to; row += 1) members[filled[row - firstRow]!++] = i;
  }
  const coverage = new Float64Array(endColumn - firstColumn);
  const crossings = new Float64Array(count);
  const windings = new Int8Array(count);
  for (let row = firstRow; row < endRow; row += 1) {
    coverage.fill(0);
    for (const offset of SUBSCANLINES) {
      const sy = row + offset;
      let found = 0;
      for (let m = starts[row - firstRow]!; m < starts[row - firstRow + 1]!; m += 1) {
        const i = members[m]!;
        const y0 = segments[i + 1]! + dy;
        const y1 = segments[i + 3]! + dy;
        if (y0 === y1 || sy < Math.min(y0, y1) || sy >= Math.max(y0, y1)) continue;
        const x0 = segments[i]! + dx;
        const x = x0 + ((sy - y0) * (segments[i + 2]! + dx - x0)) / (y1 - y0);
        // Insertion keeps the crossings sorted by x; a scanline meets a glyph a few times only.
        let at = found;
        while (at > 0 && crossings[at - 1]! > x) {
          crossings[at] = crossings[at - 1]!;
          windings[at] = windings[at - 1]!;
          at -= 1;
        }
        crossings[at] = x;
        windings[at] = y1 > y0 ? 1 : -1;
        found += 1;
      }
      let winding = 0;
      let start = 0;
      for (let c = 0; c < found; c += 1) {
        if (winding === 0) start = crossings[c]!;
        winding += windings[c]!;
        if (winding !== 0) continue;
        const end = crossings[c]!;
        for (let column = Math.max(firstColumn, Math.floor(start)); column < Math.min(endColumn, Math.ceil(end)); column += 1) {
          coverage[column - firstColumn]! += (Math.min(end, column + 1) - Math.max(start, column)) / 4;
        }
      }
    }
    for (let i = 0; i < coverage.length; i += 1) {
      if (coverage[i]! > 0) blendPixel(raster, firstColumn + i, row, colour, Math.min(1, coverage[i]!) * colour.a);
    }
  }
}

/** The export font's width of a line of text at a size: its shaped advances, scaled. */
function shapedWidth(font: ExportFont, glyphs: readonly { xAdvance: number }[], size: number): number {
  let advance = 0;
  for (const glyph of glyphs) advance += glyph.xAdvance;
  return (advance * size) / font.unitsPerEm;
}

/** Paints one line of text with the export font, centred on (centreX, centreY). */
export function drawFontLabel(raster: Raster, font: ExportFont, text: string, centreX: number, centreY: number, colour: Rgba, size = 14): void {
  const line = collapseText(text);
  if (line === '') return;
  const f = size / font.unitsPerEm;
  const glyphs = font.shape(line);
  let pen = centreX - shapedWidth(font, glyphs, size) / 2;
  const baseline = centreY + 0.38 * size;
  for (const glyph of glyphs) {
    fillSegments(raster, glyphSegments(font, glyph.id, f, glyph.xOffset, glyph.yOffset), pen, baseline, colour);
    pen += glyph.xAdvance * f;
  }
}
