import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { parseExportFont, type CubicSegment } from '../layout';
import { drawFontLabel } from './draw-font-label';
import { paintCurve } from './raster-lines';
import { blankRaster, blendPixel, clearRows, parseColour, type Raster, type Rgba } from './raster-pixels';
import { paintBox } from './raster-shapes';

const CANVAS: Rgba = { r: 250, g: 251, b: 248, a: 255 };
const INK: Rgba = { r: 0, g: 0, b: 255, a: 255 };

function canvas(width: number, height: number): Raster {
  const raster = blankRaster(width, height);
  clearRows(raster, CANVAS, 0, height);
  return raster;
}
const at = (raster: Raster, x: number, y: number) => Array.from(raster.data.subarray((y * raster.width + x) * 4, (y * raster.width + x) * 4 + 4));
const straight = (x1: number, y1: number, x2: number, y2: number): CubicSegment => ({ x1, y1, c1x: x1, c1y: y1, c2x: x2, c2y: y2, x2, y2 });

describe('raster colours', () => {
  it.each([
    ['#abc', [170, 187, 204, 255]],
    ['#112233', [17, 34, 51, 255]],
    ['#11223380', [17, 34, 51, 128]],
    ['red', [1, 2, 3, 255]],
    ['#12345', [1, 2, 3, 255]],
    [undefined, [1, 2, 3, 255]],
  ])('%s', (value, rgba) => {
    const colour = parseColour(value, [1, 2, 3]);
    expect([colour.r, colour.g, colour.b, colour.a]).toEqual(rgba);
  });

  it('blends colour channels only, keeps the picture opaque and ignores pixels outside it', () => {
    const raster = canvas(2, 1);
    blendPixel(raster, 0, 0, { r: 0, g: 0, b: 0, a: 51 }, 51);
    blendPixel(raster, 1, 0, INK, 255);
    blendPixel(raster, 2, 0, INK, 255);
    blendPixel(raster, -1, 0, INK, 255);
    expect(Array.from(raster.data)).toEqual([200, 201, 198, 255, 0, 0, 255, 255]);
  });
});

describe('curve strokes', () => {
  const rowsPainted = (raster: Raster, x: number) => Array.from({ length: raster.height }, (_, y) => y).filter((y) => at(raster, x, y)[2] === 255 && at(raster, x, y)[0] === 0);

  it.each([
    [1, [10]],
    [1.5, [10]],
    [2.5, [10, 11]],
    [3, [10, 11]],
    [4, [10, 11, 12]],
  ])('width %s covers rows %j with no gap', (width, rows) => {
    const raster = canvas(60, 20);
    paintCurve(raster, straight(10, 10, 40, 10), { colour: INK, width, dash: 0, gap: 0 });
    expect(rowsPainted(raster, 20)).toEqual(rows);
  });

  it('draws dashes by the distance travelled along the curve', () => {
    const raster = canvas(60, 20);
    paintCurve(raster, straight(10, 10, 40, 10), { colour: INK, width: 1, dash: 4, gap: 4 });
    expect([12, 16, 20, 24].map((x) => rowsPainted(raster, x).length)).toEqual([1, 0, 1, 0]);
  });
});

describe('topic boxes', () => {
  it('dashes the frame along the rounded outline, round the corner too, with the fill in the gaps', () => {
    const raster = canvas(160, 160);
    const fill: Rgba = { r: 255, g: 255, b: 255, a: 255 };
    const border: Rgba = { r: 255, g: 0, b: 0, a: 255 };
    paintBox(raster, { x: 20, y: 100, width: 120, height: 40 }, { radius: 8, fill, border, borderWidth: 2, borderInset: 0, dash: 6, gap: 4 });
    const red = [255, 0, 0, 255];
    const white = [255, 255, 255, 255];
    // Along the top: 42.5 from the start of the outline is on a dash, 47.5 in a gap.
    expect(at(raster, 70, 100)).toEqual(red);
    expect(at(raster, 75, 100)).toEqual(white);
    // On the top-right corner: 107.95 along the outline is in a gap, 111.72 on a dash.
    expect(at(raster, 135, 101)).toEqual(white);
    expect(at(raster, 138, 103)).toEqual(red);
    // Outside the rounded corner, the canvas; inside the frame, the fill.
    expect(at(raster, 20, 100)).toEqual([250, 251, 248, 255]);
    expect(at(raster, 80, 120)).toEqual(white);
  });

  it('draws the inner line of a double frame at its inset', () => {
    const raster = canvas(60, 60);
    paintBox(raster, { x: 10, y: 10, width: 40, height: 30 }, { radius: 0, fill: CANVAS, border: INK, borderWidth: 1, borderInset: 3, dash: 0, gap: 0 });
    expect([10, 11, 12, 13, 14].map((x) => at(raster, x, 25)[0])).toEqual([0, 250, 250, 0, 250]);
  });
});

describe('drawFontLabel', () => {
  it('fills the glyphs centred on the point with the export font, and draws nothing for blank text', async () => {
    const { font } = await parseExportFont(new Uint8Array(readFileSync(fileURLToPath(new URL('../generated/NoderaCJKSans-Regular.ttf.gz', import.meta.url)))));
    const raster = canvas(40, 40);
    drawFontLabel(raster, font, '  ', 20, 20, INK);
    expect(raster.data.every((value, i) => value === [250, 251, 248, 255][i % 4])).toBe(true);
    drawFontLabel(raster, font, '中', 20, 20, INK, 14);
    const inked: [number, number][] = [];
    for (let y = 0; y < 40; y += 1) for (let x = 0; x < 40; x += 1) if (at(raster, x, y)[0]! < 250) inked.push([x, y]);
    expect(inked.length).toBeGreaterThan(20);
    // 14 wide about x = 20, sitting on the baseline at 20 + 0.38 · 14.
    expect(Math.min(...inked.map(([x]) => x))).toBeGreaterThanOrEqual(13);
    expect(Math.max(...inked.map(([x]) => x))).toBeLessThanOrEqual(26);
    expect(Math.max(...inked.map(([, y]) => y))).toBeLessThanOrEqual(26);
    expect(Math.min(...inked.map(([, y]) => y))).toBeGreaterThanOrEqual(11);
  });
});
