// Rich text (XHTML notes and titles inside XML) read as plain text: blocks become lines, markup goes.

import type { XmlElement } from './parse-xml';
import { localName } from './xml-names';

const SKIPPED = new Set(['head', 'script', 'style']);
const BLOCKS = new Set(['p', 'div', 'li', 'tr', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6']);

/**
 * Tidies text gathered from markup: runs of tabs, blanks and no-break spaces become one blank,
 * blanks next to line breaks go, runs of line breaks become one, and the ends are trimmed.
 */
export function normalizeFlatText(raw: string): string {
  return raw
    .replace(/[\t \u00a0]+/g, ' ')
    .replace(/ ?\n ?/g, '\n')
    .replace(/\n{2,}/g, '\n')
    .trim();
}

/** The plain text of an element's content: blocks on their own lines, `br` as a line break. */
export function flattenRichText(element: XmlElement): string {
  const pieces: string[] = [];
  // Pending items, popped from the end: an element, a text piece, or a line break after a block.
  const stack: (XmlElement | string)[] = [];
  for (let index = element.content.length - 1; index >= 0; index -= 1) stack.push(element.content[index]!);
  while (stack.length > 0) {
    const item = stack.pop()!;
    if (typeof item === 'string') {
      pieces.push(item);
      continue;
    }
    const name = localName(item.name);
    if (SKIPPED.has(name)) continue;
    if (name === 'br') {
      pieces.push('\n');
      continue;
    }
    if (BLOCKS.has(name)) {
      pieces.push('\n');
      stack.push('\n');
    }
    for (let index = item.content.length - 1; index >= 0; index -= 1) stack.push(item.content[index]!);
  }
  return normalizeFlatText(pieces.join(''));
}
