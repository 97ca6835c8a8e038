// The RGBA raster the PNG painter draws into, its colours and the one way a pixel changes: the
// alpha channel is set once by clearing and stays opaque; blending touches the colour channels only.

/** A width × height picture, 4 bytes a pixel (R, G, B, A), rows top to bottom. */
export interface Raster {
  readonly width: number;
  readonly height: number;
  readonly data: Uint8Array;
}

/** A colour with its alpha, each channel 0..255. */
export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

const HEX_COLOUR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/i;

/** "#rgb", "#rrggbb" or "#rrggbbaa" as a colour; anything else is the fallback, opaque. */
export function parseColour(value: string | undefined, fallback: readonly [number, number, number]): Rgba {
  if (value === undefined || !HEX_COLOUR.test(value)) return { r: fallback[0], g: fallback[1], b: fallback[2], a: 255 };
  const hex = value.length === 4 ? value.slice(1).replace(/./g, '$&$&') : value.slice(1);
  const channel = (i: number) => parseInt(hex.slice(i * 2, i * 2 + 2), 16);
  return { r: channel(0), g: channel(1), b: channel(2), a: hex.length === 8 ? channel(3) : 255 };
}

/** A raster of the size whose pixels are all still to be cleared. */
export function blankRaster(width: number, height: number): Raster {
  return { width, height, data: new Uint8Array(width * height * 4) };
}

/** Clears rows first…end − 1 to an opaque colour. */
export function clearRows(raster: Raster, colour: Rgba, first: number, end: number): void {
  const data = raster.data.subarray(first * raster.width * 4, end * raster.width * 4);
  if (data.length === 0) return;
  data.set([colour.r, colour.g, colour.b, 255]);
  // Doubling copies: a handful of native copies fill megabytes faster than a loop over the pixels.
  for (let filled = 4; filled < data.length; filled *= 2) data.copyWithin(filled, 0, Math.min(filled, data.length - filled));
}

/** Blends the colour at `alpha` (0..255) into pixel (x, y); pixels outside the raster are ignored. */
export function blendPixel(raster: Raster, x: number, y: number, colour: Rgba, alpha: number): void {
  if (x < 0 || y < 0 || x >= raster.width || y >= raster.height || alpha <= 0) return;
  const at = (y * raster.width + x) * 4;
  const data = raster.data;
  if (alpha >= 255) {
    data[at] = colour.r;
    data[at + 1] = colour.g;
    data[at + 2] = colour.b;
    return;
  }
  const keep = 1 - alpha / 255;
  const take = alpha / 255;
  data[at] = Math.round(data[at]! * keep + colour.r * take);
  data[at + 1] = Math.round(data[at + 1]! * keep + colour.g * take);
  data[at + 2] = Math.round(data[at + 2]! * keep + colour.b * take);
}

/** Blends the colour at its own alpha over columns first…last of row y, clipped to the raster. */
export function blendRun(raster: Raster, y: number, first: number, last: number, colour: Rgba): void {
  if (y < 0 || y >= raster.height) return;
  const data = raster.data;
  const from = (y * raster.width + Math.max(0, first)) * 4;
  const to = (y * raster.width + Math.min(last, raster.width - 1)) * 4;
  const { r, g, b, a } = colour;
  if (a >= 255) {
    for (let at = from; at <= to; at += 4) {
      data[at] = r;
      data[at + 1] = g;
      data[at + 2] = b;
    }
    return;
  }
  if (a <= 0) return;
  const keep = 1 - a / 255;
  const take = a / 255;
  for (let at = from; at <= to; at += 4) {
    data[at] = Math.round(data[at]! * keep + r * take);
    data[at + 1] = Math.round(data[at + 1]! * keep + g * take);
    data[at + 2] = Math.round(data[at + 2]! * keep + b * take);
  }
}

/** The colour text when it is one the parser reads, else the fallback text. */
export function colourText(value: string | undefined, fallback: string): string {
  return value !== undefined && HEX_COLOUR.test(value) ? value : fallback;
}
