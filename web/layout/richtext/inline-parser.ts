// The inline rules of the title and note dialect: escapes, code spans, TeX math, images, links,
// bare web addresses, strike-through and emphasis.

import { InlineScanner } from './inline-scanner';
import { hasMarkup, isEscapable, isInlineWhitespace, isWordChar, normalizeLineEndings } from './markup';
import { sanitizeUrl } from './sanitize-url';
import type { InlineNode } from './types';

/** Nesting depth at which markup stops being interpreted. */
export const MAX_INLINE_DEPTH = 8;

/** Appends nodes, merging adjacent text nodes. */
class InlineBuilder {
  readonly nodes: InlineNode[] = [];

  text(value: string): void {
    if (value === '') return;
    const last = this.nodes[this.nodes.length - 1];
    if (last !== undefined && last.type === 'text') last.value += value;
    else this.nodes.push({ type: 'text', value });
  }

  push(node: InlineNode): void {
    if (node.type === 'text') this.text(node.value);
    else this.nodes.push(node);
  }

  pushAll(nodes: InlineNode[]): void {
    for (const node of nodes) this.push(node);
  }

  lineBreak(): void {
    const last = this.nodes[this.nodes.length - 1];
    if (last !== undefined && last.type === 'text') {
      // Scanned by hand: an end-anchored pattern retries at every space of a long inner run.
      let end = last.value.length;
      while (end > 0 && last.value.charCodeAt(end - 1) === 32) end--;
      if (last.value.length - end >= 2) {
        if (end === 0) this.nodes.pop();
        else last.value = last.value.slice(0, end);
      }
    }
    this.nodes.push({ type: 'break' });
  }
}

/** Lines as text nodes separated by breaks; empty lines give no text node. */
function linesAsText(text: string): InlineNode[] {
  const nodes: InlineNode[] = [];
  text.split('\n').forEach((line, index) => {
    if (index > 0) nodes.push({ type: 'break' });
    if (line !== '') nodes.push({ type: 'text', value: line });
  });
  return nodes;
}

/** Parses a title or a line run of a note into inline nodes. */
export function parseInlineText(text: string): InlineNode[] {
  if (text === '') return [];
  const normalized = normalizeLineEndings(text);
  if (!hasMarkup(normalized)) return linesAsText(normalized);
  return parseInline(normalized, 0, false);
}

// Characters that can start a construct; everything else is copied as text in one slice.
const SPECIAL = new Uint8Array(128);
for (const ch of '\r\n\\`$![~*_hH') SPECIAL[ch.charCodeAt(0)] = 1;

function isSpecial(code: number): boolean {
  return code < 128 && SPECIAL[code] === 1;
}

const BARE_URL_START = /^https?:\/\//i;

function isUrlStop(ch: string): boolean {
  if (ch === '<' || ch === '>' || ch === '"' || ch === "'" || isInlineWhitespace(ch)) return true;
  const code = ch.charCodeAt(0);
  return (code >= 0x3000 && code <= 0x303f) || (code >= 0xff00 && code <= 0xffef);
}

function count(text: string, ch: string): number {
  let n = 0;
  for (let i = text.indexOf(ch); i >= 0; i = text.indexOf(ch, i + 1)) n++;
  return n;
}

/** The candidate bare web address starting at `at` with its trailing punctuation dropped. */
function bareUrlAt(text: string, at: number): string {
  let end = at;
  while (end < text.length && !isUrlStop(text[end] as string)) end++;
  const url = text.slice(at, end);
  let closers = count(url, ')');
  const openers = count(url, '(');
  // Trailing sentence punctuation goes, and so does a ")" that closes nothing inside the address.
  let keep = url.length;
  for (;;) {
    const last = url[keep - 1];
    if (last !== undefined && '.,;:!?'.includes(last)) keep--;
    else if (last === ')' && closers > openers) {
      keep--;
      closers--;
    } else break;
  }
  return url.slice(0, keep);
}

interface LinkConstruct {
  label: string;
  destination: string;
  end: number;
}

/** The link destination inside the parentheses of a link construct. */
function pickDestination(part: string): string {
  const trimmed = part.trim();
  if (trimmed.startsWith('<')) {
    const close = trimmed.indexOf('>', 1);
    if (close > 0) return trimmed.slice(1, close);
  }
  const titled = /^(\S+)(?:\s+(?:"[^"]*"|'[^']*'|\([^)]*\)))?$/.exec(trimmed);
  if (titled) return titled[1] as string;
  return trimmed;
}

function readLinkConstruct(scanner: InlineScanner, open: number): LinkConstruct | null {
  const text = scanner.text;
  const close = scanner.matchBracket(open);
  if (close < 0 || text[close + 1] !== '(') return null;
  const parenClose = scanner.matchParen(close + 1);
  if (parenClose < 0) return null;
  const part = text.slice(close + 2, parenClose);
  if (part.trim() === '') return null;
  return { label: text.slice(open + 1, close), destination: pickDestination(part), end: parenClose + 1 };
}

/** Code span content with one padding space removed from each end when both are there. */
function codeContent(content: string): string {
  if (content.length >= 2 && content.startsWith(' ') && content.endsWith(' ') && content.trim() !== '') {
    return content.slice(1, -1);
  }
  return content;
}

/**
 * Parses inline markup at a nesting depth. Nested content (emphasis, strike-through, link labels)
 * is parsed one level deeper; past MAX_INLINE_DEPTH nothing is interpreted, so the nesting of
 * these calls is bounded by that constant whatever the text holds.
 */
export function parseInline(text: string, depth: number, insideLink: boolean, rememberFailures = true): InlineNode[] {
  const builder = new InlineBuilder();
  if (depth >= MAX_INLINE_DEPTH) {
    builder.pushAll(linesAsText(text));
    return builder.nodes;
  }
  const scanner = new InlineScanner(text, rememberFailures);
  const nested = (content: string, link: boolean): InlineNode[] => parseInline(content, depth + 1, link, rememberFailures);
  const n = text.length;
  let i = 0;
  while (i < n) {
    const code = text.charCodeAt(i);
    if (!isSpecial(code)) {
      let end = i + 1;
      while (end < n && !isSpecial(text.charCodeAt(end))) end++;
      builder.text(text.slice(i, end));
      i = end;
      continue;
    }
    const ch = text[i] as string;
    switch (ch) {
      case '\r':
        i++;
        continue;
      case '\n':
        builder.lineBreak();
        i++;
        continue;
      case '\\': {
        const next = text[i + 1];
        if (next === '\n') {
          builder.push({ type: 'break' });
          i += 2;
        } else if (isEscapable(next)) {
          builder.text(next as string);
          i += 2;
        } else {
          builder.text('\\');
          i++;
        }
        continue;
      }
      case '`': {
        const k = scanner.runLength(i, '`');
        const close = scanner.findCodeClose(i + k, k);
        if (close < 0) {
          builder.text(text.slice(i, i + k));
          i += k;
        } else {
          builder.push({ type: 'code', value: codeContent(text.slice(i + k, close)) });
          i = close + k;
        }
        continue;
      }
      case '$': {
        if (text[i + 1] === '$') {
          const close = scanner.findDisplayClose(i + 2);
          const content = close >= 0 ? text.slice(i + 2, close).trim() : '';
          if (content !== '') {
            builder.push({ type: 'math', value: content, display: true });
            i = close + 2;
          } else {
            builder.text('$$');
            i += 2;
          }
          continue;
        }
        const close = scanner.opensInlineMath(i) ? scanner.findInlineMathClose(i + 1) : -1;
        if (close >= 0) {
          builder.push({ type: 'math', value: text.slice(i + 1, close), display: false });
          i = close + 1;
        } else {
          builder.text('$');
          i++;
        }
        continue;
      }
      case '!': {
        const link = text[i + 1] === '[' ? readLinkConstruct(scanner, i + 1) : null;
        if (link === null) {
          builder.text('!');
          i++;
          continue;
        }
        const src = sanitizeUrl(link.destination, 'image');
        if (src !== null) builder.push({ type: 'image', src, alt: link.label });
        else builder.text(link.label);
        i = link.end;
        continue;
      }
      case '[': {
        const link = insideLink ? null : readLinkConstruct(scanner, i);
        if (link === null) {
          builder.text('[');
          i++;
          continue;
        }
        const href = sanitizeUrl(link.destination, 'link');
        if (href !== null) {
          builder.push({ type: 'link', href, children: nested(link.label, true) });
        } else {
          // A destination that may not be followed leaves the label as ordinary content.
          builder.pushAll(nested(link.label, false));
        }
        i = link.end;
        continue;
      }
      case 'h':
      case 'H': {
        if (!insideLink && (i === 0 || !isWordChar(text[i - 1])) && BARE_URL_START.test(text.slice(i, i + 8))) {
          const candidate = bareUrlAt(text, i);
          const href = sanitizeUrl(candidate, 'link');
          if (href !== null) {
            builder.push({ type: 'link', href, children: [{ type: 'text', value: candidate }] });
          } else {
            // An address that cannot be linked stays literal as a whole; re-reading each of its
            // suffixes would make a long run of broken addresses quadratic.
            builder.text(candidate);
          }
          i += candidate.length;
          continue;
        }
        builder.text(ch);
        i++;
        continue;
      }
      case '~': {
        if (text[i + 1] === '~') {
          const after = text[i + 2];
          const close = after !== undefined && !isInlineWhitespace(after) ? scanner.findCloser(i + 2, '~~', false) : -1;
          if (close > i + 2) {
            builder.push({ type: 'del', children: nested(text.slice(i + 2, close), insideLink) });
            i = close + 2;
          } else {
            builder.text('~~');
            i += 2;
          }
        } else {
          builder.text('~');
          i++;
        }
        continue;
      }
      case '*':
      case '_': {
        const run = scanner.runLength(i, ch);
        if (ch === '_' && isWordChar(text[i - 1])) {
          builder.text(text.slice(i, i + run));
          i += run;
          continue;
        }
        const wordCheck = ch === '_';
        const opens = (width: number): number => {
          const after = text[i + width];
          if (after === undefined || isInlineWhitespace(after)) return -1;
          return scanner.findCloser(i + width, ch.repeat(width), wordCheck);
        };
        let close = run >= 3 ? opens(3) : -1;
        if (close >= 0) {
          const inner: InlineNode = { type: 'em', children: nested(text.slice(i + 3, close), insideLink) };
          builder.push({ type: 'strong', children: [inner] });
          i = close + 3;
          continue;
        }
        close = run >= 2 ? opens(2) : -1;
        if (close >= 0) {
          builder.push({ type: 'strong', children: nested(text.slice(i + 2, close), insideLink) });
          i = close + 2;
          continue;
        }
        close = run === 1 ? opens(1) : -1;
        if (close >= 0) {
          builder.push({ type: 'em', children: nested(text.slice(i + 1, close), insideLink) });
          i = close + 1;
          continue;
        }
        builder.text(text.slice(i, i + run));
        i += run;
        continue;
      }
      default:
        builder.text(ch);
        i++;
    }
  }
  return builder.nodes;
}
