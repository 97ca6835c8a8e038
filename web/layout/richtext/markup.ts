// The cheap test that lets unmarked text (most titles) skip parsing altogether.

const MARKUP_CHARS = /[*_~`$[\\]|https?:\/\//i;
// Line starts that open a block: heading, quote, bullet, ordered item, table row, rule.
const BLOCK_START = /(?:^|\n) {0,3}(?:#{1,6}(?:[ \t\n\r]|$)|>|[-*+][ \t\n\r]|\d{1,9}[.)][ \t\n\r]|\||(?:- *){3,}(?:\r?\n|$))/;

/** Whether a title or note needs the rich-text parser at all. */
export function hasMarkup(text: string): boolean {
  if (text === '') return false;
  return MARKUP_CHARS.test(text) || BLOCK_START.test(text);
}

/** Turns CR-LF and lone CR into line feeds. */
export function normalizeLineEndings(text: string): string {
  return text.indexOf('\r') < 0 ? text : text.replace(/\r\n?/g, '\n');
}

/** Whether a character is a space, tab or line break. */
export function isInlineWhitespace(ch: string | undefined): boolean {
  return ch === ' ' || ch === '\t' || ch === '\n' || ch === '\r';
}

/** Whether a character is an ASCII letter, digit or underscore. */
export function isWordChar(ch: string | undefined): boolean {
  if (ch === undefined || ch.length === 0) return false;
  const c = ch.charCodeAt(0);
  return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95;
}

const ESCAPABLE = new Set(['\\', '`', '*', '_', '{', '}', '[', ']', '(', ')', '#', '+', '-', '.', '!', '|', '~', '$', '>']);

/** Whether a backslash before the character escapes it. */
export function isEscapable(ch: string | undefined): boolean {
  return ch !== undefined && ESCAPABLE.has(ch);
}
