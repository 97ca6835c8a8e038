// Reading the colour texts of a scene into channels, for writers that cannot pass them on as they
// are: SVG 1.1 paint has no alpha digits and PDF wants components.

/** A colour as 0–255 channels; `a` is 255 for an opaque colour. */
export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

/** What a scene colour stands for when its text cannot be read. */
export const SCENE_FALLBACKS = {
  canvas: { r: 250, g: 251, b: 248, a: 255 },
  branch: { r: 113, g: 148, b: 127, a: 255 },
  relation: { r: 95, g: 111, b: 103, a: 255 },
  fill: { r: 232, g: 242, b: 237, a: 255 },
  text: { r: 23, g: 63, b: 50, a: 255 },
} as const satisfies Record<string, Rgba>;

const HEX = /^#(?:[0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;
const RGB_FUNCTION = /^rgba?\(\s*(\d{1,3}(?:\.\d+)?)\s*,\s*(\d{1,3}(?:\.\d+)?)\s*,\s*(\d{1,3}(?:\.\d+)?)\s*(?:,\s*[^()]*)?\)$/i;

/** "#" with 3, 4, 6 or 8 hex digits (short forms doubled, alpha last), or null. */
export function parseHexColour(text: string): Rgba | null {
  if (!HEX.test(text)) return null;
  const digits = text.length <= 5 ? Array.from(text.slice(1), (digit) => digit + digit).join('') : text.slice(1);
  const channel = (index: number) => parseInt(digits.slice(index * 2, index * 2 + 2), 16);
  return { r: channel(0), g: channel(1), b: channel(2), a: digits.length === 8 ? channel(3) : 255 };
}

/** `rgb(…)` or `rgba(…)` with 0–255 components (any alpha part ignored), or null. */
export function parseRgbFunction(text: string): Rgba | null {
  const match = RGB_FUNCTION.exec(text.trim());
  if (!match) return null;
  const [r, g, b] = [match[1], match[2], match[3]].map(Number) as [number, number, number];
  if (r > 255 || g > 255 || b > 255) return null;
  return { r: Math.round(r), g: Math.round(g), b: Math.round(b), a: 255 };
}

/** The colour as "#" and six lower-case hex digits, alpha left out. */
export function hexOf(colour: Rgba): string {
  return '#' + (((1 << 24) | (colour.r << 16) | (colour.g << 8) | colour.b).toString(16).slice(1));
}
