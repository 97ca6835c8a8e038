// Text the export font cannot show, set in the system fonts: its width, and its raster for
// exporters that draw pixels. Where the runtime offers no 2D drawing surface, widths fall back to
// a per-character estimate and rasters are unavailable.

/** The system fonts text falls back to when the export font lacks a character. */
export const SYSTEM_FONT_STACK =
  "-apple-system, BlinkMacSystemFont, 'PingFang SC', 'Hiragino Sans GB', 'Microsoft YaHei', 'Apple SD Gothic Neo', 'Geeza Pro', 'Noto Sans', 'Apple Color Emoji', 'Segoe UI Emoji', 'Noto Color Emoji', sans-serif";

/** Whitespace runs collapsed to one space, trimmed. */
export function collapseText(text: string): string {
  return text.replace(/\s+/g, ' ').trim();
}

/** A CSS font for the system font stack at a size and weight. */
function systemFont(size: number, bold: boolean): string {
  return `${bold ? '600 ' : ''}${size}px ${SYSTEM_FONT_STACK}`;
}

// Only an OffscreenCanvas: it exists in pages and workers alike, and layout never reaches for the DOM.
function createSurface(width: number, height: number): OffscreenCanvasRenderingContext2D | null {
  try {
    if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(width, height).getContext('2d');
  } catch {
    // A runtime may expose the constructor but refuse to make a surface.
  }
  return null;
}

let measuringContext: OffscreenCanvasRenderingContext2D | null | undefined;

function measurer(): OffscreenCanvasRenderingContext2D | null {
  if (measuringContext === undefined) measuringContext = createSurface(1, 1);
  return measuringContext;
}

/** Whether the runtime can draw text into pixels at all. */
export function canRasterText(): boolean {
  const ctx = measurer();
  return ctx !== null && typeof ctx.fillText === 'function' && typeof ctx.getImageData === 'function';
}

function isZeroWidth(cp: number): boolean {
  return (
    (cp >= 0xfe00 && cp <= 0xfe0f) ||
    (cp >= 0xe0100 && cp <= 0xe01ef) ||
    cp === 0x200d ||
    /^\p{M}$/u.test(String.fromCodePoint(cp))
  );
}

function isFullWidth(cp: number): boolean {
  return (
    (cp >= 0x1100 && cp <= 0x11ff) ||
    (cp >= 0x2600 && cp <= 0x27bf) ||
    (cp >= 0x3000 && cp <= 0x9fff) ||
    (cp >= 0xac00 && cp <= 0xd7af) ||
    (cp >= 0xf900 && cp <= 0xfaff) ||
    (cp >= 0xff00 && cp <= 0xffef) ||
    (cp >= 0x1f000 && cp <= 0x1faff) ||
    (cp >= 0x20000 && cp <= 0x3ffff)
  );
}

/** Width estimate per code point, for runtimes that cannot measure text. */
export function estimateFallbackWidth(text: string, size: number): number {
  let width = 0;
  for (const ch of text) {
    const cp = ch.codePointAt(0) as number;
    if (isZeroWidth(cp)) continue;
    if (isFullWidth(cp)) width += size;
    else if (cp >= 0x20 && cp <= 0x7e) width += 0.56 * size;
    else width += 0.65 * size;
  }
  return width;
}

/** Width of one line of text in the system fonts. */
export function fallbackTextWidth(text: string, size: number, bold = false): number {
  const ctx = measurer();
  if (ctx === null) return estimateFallbackWidth(text, size);
  ctx.font = systemFont(size, bold);
  return ctx.measureText(text).width;
}

/** Text drawn into pixels, with its logical and pixel sizes. */
export interface TextRaster {
  /** Unpremultiplied RGBA bytes, row by row. */
  rgba: Uint8Array;
  pixelWidth: number;
  pixelHeight: number;
  logicalWidth: number;
  logicalHeight: number;
}

/** One line of text drawn in the system fonts, centred in its box; null when no surface can be made. */
export function fallbackTextRaster(text: string, size: number, colour: string, bold: boolean, scale: number): TextRaster | null {
  const line = collapseText(text);
  if (line === '' || !(scale > 0) || !(size > 0)) return null;
  const ctx = measurer();
  if (ctx === null) return null;
  const font = systemFont(size, bold);
  ctx.font = font;
  const logicalWidth = Math.max(1, Math.ceil(ctx.measureText(line).width) + 4);
  const logicalHeight = Math.max(1, Math.ceil(1.5 * size));
  const pixelWidth = Math.max(1, Math.ceil(logicalWidth * scale));
  const pixelHeight = Math.max(1, Math.ceil(logicalHeight * scale));
  const surface = createSurface(pixelWidth, pixelHeight);
  if (surface === null) return null;
  try {
    surface.scale(pixelWidth / logicalWidth, pixelHeight / logicalHeight);
    surface.font = font;
    surface.fillStyle = colour;
    surface.textAlign = 'center';
    surface.textBaseline = 'middle';
    surface.fillText(line, logicalWidth / 2, logicalHeight / 2);
    const data = surface.getImageData(0, 0, pixelWidth, pixelHeight).data;
    return {
      rgba: new Uint8Array(data.buffer, data.byteOffset, data.byteLength),
      pixelWidth,
      pixelHeight,
      logicalWidth,
      logicalHeight,
    };
  } catch {
    return null;
  }
}
