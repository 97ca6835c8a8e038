// Paint attributes of the SVG writer. SVG 1.1 paint takes no alpha digits, so a "#RRGGBBAA" colour
// becomes "#RRGGBB" with its alpha moved into the matching opacity attribute.

import { hexOf, parseHexColour, type Rgba } from './scene-colour';
import { shortestNumber } from './shortest-number';
import { escapeXmlAttribute } from './xml-escape';

/** An attribute with its value escaped, with the leading space. */
export function svgAttribute(name: string, value: string | number): string {
  return ` ${name}="${escapeXmlAttribute(typeof value === 'number' ? shortestNumber(value) : value)}"`;
}

/**
 * ` fill="#rrggbb"` (or stroke) for a hex colour, else for the fallback, followed by
 * ` fill-opacity` (or stroke-opacity) when the colour's alpha times `opacity` is below 1.
 */
export function svgPaint(kind: 'fill' | 'stroke', colour: string, fallback: Rgba, opacity = 1): string {
  const parsed = parseHexColour(colour) ?? fallback;
  const alpha = (parsed.a / 255) * opacity;
  return svgAttribute(kind, hexOf(parsed)) + (alpha < 1 ? svgAttribute(`${kind}-opacity`, alpha) : '');
}
