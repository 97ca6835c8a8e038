// Tolerant HTML to plain text for markup that is not well-formed XML (notes kept as HTML source,
// titles written as "<html>…" with unclosed tags). One linear pass: every search for a tag's end
// or a block's closing tag resumes where the last one stopped, so a text made of millions of
// unclosed "<" costs no more than reading it once.

import { normalizeFlatText } from './flatten-rich-text';
import { isXmlChar } from './xml-char';

const DROPPED_BLOCKS = new Set(['head', 'script', 'style']);
const LINE_TAGS = new Set(['br', 'p', 'div', 'li', 'tr', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6']);
const REFERENCE = /&(?:#([0-9]{1,7})|#[xX]([0-9A-Fa-f]{1,6})|(lt|gt|amp|quot|apos|nbsp));/g;
const NAMED: Readonly<Record<string, string>> = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'", nbsp: ' ' };

function isTagStart(code: number): boolean {
  return (code >= 97 && code <= 122) || (code >= 65 && code <= 90) || code === 47 || code === 33 || code === 63;
}

function decodeReferences(text: string): string {
  if (!text.includes('&')) return text;
  return text.replace(REFERENCE, (whole, decimal?: string, hex?: string, name?: string) => {
    if (name) return NAMED[name]!;
    const point = decimal !== undefined ? Number.parseInt(decimal, 10) : Number.parseInt(hex!, 16);
    if (!isXmlChar(point)) return whole;
    return point === 0xa0 ? ' ' : String.fromCodePoint(point);
  });
}

/** The lower-case tag name right after "<" or "</" at `start`. */
function tagName(html: string, start: number): string {
  let end = start;
  while (end < html.length && /[A-Za-z0-9]/.test(html[end]!)) end += 1;
  return html.slice(start, end).toLowerCase();
}

/** Plain text of an HTML fragment: blocks and `br` give line breaks, tags go, common entities read. */
export function htmlToText(html: string): string {
  const lower = html.toLowerCase();
  const pieces: string[] = [];
  let nextGt = -2; // the next ">" at or after the current "<"; -1 once none is left
  const closers = new Map<string, number>(); // where "</name" next occurs, -1 when never again
  let index = 0;
  while (index < html.length) {
    let lt = html.indexOf('<', index);
    while (lt >= 0 && !isTagStart(html.charCodeAt(lt + 1))) lt = html.indexOf('<', lt + 1);
    if (lt < 0) {
      pieces.push(decodeReferences(html.slice(index)));
      break;
    }
    if (nextGt !== -1 && nextGt < lt) nextGt = html.indexOf('>', lt);
    if (nextGt < 0) {
      // No tag can close any more: the rest is text.
      pieces.push(decodeReferences(html.slice(index)));
      break;
    }
    pieces.push(decodeReferences(html.slice(index, lt)));
    const closing = html.charCodeAt(lt + 1) === 47;
    const name = tagName(html, lt + (closing ? 2 : 1));
    index = nextGt + 1;
    if (LINE_TAGS.has(name)) pieces.push('\n');
    if (!closing && DROPPED_BLOCKS.has(name)) {
      let closer = closers.get(name);
      if (closer === undefined || (closer >= 0 && closer < index)) {
        closer = lower.indexOf(`</${name}`, index);
        closers.set(name, closer);
      }
      if (closer < 0) break;
      const end = html.indexOf('>', closer);
      index = end < 0 ? html.length : end + 1;
    }
  }
  return normalizeFlatText(pieces.join(''));
}
