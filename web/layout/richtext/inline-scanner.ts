// Position searches over one inline text: code-span, math and emphasis closers and the bracket
// and parenthesis matches of link constructs. Every search that fails is remembered, so that a
// text full of unclosed markers is still scanned in near-linear time instead of once per marker.

import { isInlineWhitespace, isWordChar } from './markup';

function isDigit(ch: string | undefined): boolean {
  return ch !== undefined && ch >= '0' && ch <= '9';
}

/** Remembered position searches over one inline text. */
export class InlineScanner {
  readonly text: string;
  /** Per backquote run length: the earliest run end from which no closing run exists. */
  private codeFailFrom: Map<number, number> | null = null;
  private displayFailFrom = Number.POSITIVE_INFINITY;
  private inlineFailFrom = -1;
  private inlineFailTo = -1;
  /** Per emphasis marker: token positions that failed closer searches passed through. */
  private closerFailPaths: Map<string, Uint8Array> | null = null;
  /** '[' position → its matching ']' (-1 when none). */
  private bracketMatches: Map<number, number> | null = null;
  /** '(' position → its matching ')' on the same line (-1 when none). */
  private parenMatches: Map<number, number> | null = null;

  /** Whether failed searches are remembered; off only to check the remembering against plain searches. */
  private readonly remember: boolean;

  constructor(text: string, rememberFailures = true) {
    this.text = text;
    this.remember = rememberFailures;
  }

  /** Length of the run of `ch` starting at `at`. */
  runLength(at: number, ch: string): number {
    let end = at;
    while (this.text[end] === ch) end++;
    return end - at;
  }

  /** Start of the next run of exactly `k` backquotes at or after `from` (a run boundary), or -1. */
  findCodeClose(from: number, k: number): number {
    const fails = (this.codeFailFrom ??= new Map());
    const failFrom = fails.get(k) ?? Number.POSITIVE_INFINITY;
    const text = this.text;
    let i = from;
    while (i < text.length && i < failFrom) {
      const start = text.indexOf('`', i);
      if (start < 0) break;
      const end = start + this.runLength(start, '`');
      if (end - start === k) return start;
      i = end;
    }
    if (this.remember) fails.set(k, Math.min(from, failFrom));
    return -1;
  }

  /** Position of the `$$` closing a display span whose content starts at `from`, or -1. */
  findDisplayClose(from: number): number {
    const text = this.text;
    let i = from;
    while (i < text.length - 1 && i < this.displayFailFrom) {
      const ch = text[i];
      if (ch === '\\') i += 2;
      else if (ch === '$' && text[i + 1] === '$') return i;
      else i++;
    }
    if (this.remember) this.displayFailFrom = Math.min(this.displayFailFrom, from);
    return -1;
  }

  /** Whether a `$` at `at` may open an inline formula. */
  opensInlineMath(at: number): boolean {
    const next = this.text[at + 1];
    return next !== undefined && next !== '$' && !isInlineWhitespace(next);
  }

  /** Position of the `$` closing an inline formula whose content starts at `from`, or -1. */
  findInlineMathClose(from: number): number {
    if (from >= this.inlineFailFrom && from < this.inlineFailTo) return -1;
    const text = this.text;
    let i = from;
    for (; i < text.length; i++) {
      const ch = text[i];
      if (ch === '\\') {
        i++;
        continue;
      }
      if (ch === '\n') break;
      if (ch !== '$') continue;
      if (text[i + 1] === '$') break;
      if (i > from && !isInlineWhitespace(text[i - 1]) && !isDigit(text[i + 1])) return i;
    }
    if (this.remember) {
      this.inlineFailFrom = from;
      this.inlineFailTo = Math.max(i, from + 1);
    }
    return -1;
  }

  /**
   * Position of the emphasis or strike-through closer `marker` for content starting at `from`,
   * or -1. Escapes, code spans and math spans are stepped over.
   *
   * Where a span starts depends on where the search started (a "$" may close one formula or open
   * the next), so a failed search is remembered by the token positions it passed through: a later
   * search that lands on one of them sees the same tokens from there on, and fails as well.
   */
  findCloser(from: number, marker: string, wordCheck: boolean): number {
    const text = this.text;
    const key = wordCheck ? marker + '\u0000' : marker;
    const failed = this.remember ? (this.closerFailPaths?.get(key) ?? null) : null;
    const path: number[] = [];
    const first = marker[0] ?? '';
    let i = from;
    while (i < text.length) {
      if (failed !== null && failed[i] === 1) break;
      if (i > from) path.push(i);
      const ch = text[i];
      if (ch === '\\') {
        i += 2;
        continue;
      }
      if (ch === '`') {
        const k = this.runLength(i, '`');
        const close = this.findCodeClose(i + k, k);
        i = close >= 0 ? close + k : i + k;
        continue;
      }
      if (ch === '$') {
        if (text[i + 1] === '$') {
          const close = this.findDisplayClose(i + 2);
          if (close >= 0) {
            i = close + 2;
            continue;
          }
        } else if (this.opensInlineMath(i)) {
          const close = this.findInlineMathClose(i + 1);
          if (close >= 0) {
            i = close + 1;
            continue;
          }
        }
        i++;
        continue;
      }
      if (ch === first && text.startsWith(marker, i)) {
        if (marker.length === 1 && text[i + 1] === first) {
          i += this.runLength(i, first);
          continue;
        }
        if (marker.length === 2 && text[i + 2] === first) {
          i++;
          continue;
        }
        if (i > from && !isInlineWhitespace(text[i - 1]) && !(wordCheck && isWordChar(text[i + marker.length]))) {
          return i;
        }
      }
      i++;
    }
    if (this.remember) {
      // The start itself is not marked: there an occurrence is rejected for being the start.
      const paths = (this.closerFailPaths ??= new Map());
      let marks = paths.get(key);
      if (marks === undefined) {
        marks = new Uint8Array(text.length + 1);
        paths.set(key, marks);
      }
      for (const p of path) marks[p] = 1;
    }
    return -1;
  }

  /** The `]` matching the `[` at `open` (nested brackets counted, escapes and code spans skipped). */
  matchBracket(open: number): number {
    const matches = (this.bracketMatches ??= new Map());
    const known = matches.get(open);
    if (known !== undefined) return known;
    const text = this.text;
    const stack = [open];
    let i = open + 1;
    while (i < text.length && stack.length > 0) {
      const ch = text[i];
      if (ch === '\\') {
        i += 2;
      } else if (ch === '`') {
        const k = this.runLength(i, '`');
        const close = this.findCodeClose(i + k, k);
        i = close >= 0 ? close + k : i + k;
      } else if (ch === '[') {
        const inner = matches.get(i);
        if (inner === undefined) {
          stack.push(i);
          i++;
        } else if (inner >= 0) {
          i = inner + 1;
        } else {
          break; // an inner bracket that never closes keeps every outer one open
        }
      } else if (ch === ']') {
        matches.set(stack.pop() as number, i);
        i++;
      } else {
        i++;
      }
    }
    for (const unmatched of stack) matches.set(unmatched, -1);
    return matches.get(open) ?? -1;
  }

  /** The `)` matching the `(` at `open` on the same line (a backslash skips a character), or -1. */
  matchParen(open: number): number {
    const matches = (this.parenMatches ??= new Map());
    const known = matches.get(open);
    if (known !== undefined) return known;
    const text = this.text;
    const stack = [open];
    let i = open + 1;
    while (i < text.length && stack.length > 0) {
      const ch = text[i];
      if (ch === '\\') {
        i += 2;
      } else if (ch === '\n') {
        break;
      } else if (ch === '(') {
        const inner = matches.get(i);
        if (inner === undefined) {
          stack.push(i);
          i++;
        } else if (inner >= 0) {
          i = inner + 1;
        } else {
          break;
        }
      } else if (ch === ')') {
        matches.set(stack.pop() as number, i);
        i++;
      } else {
        i++;
      }
    }
    for (const unmatched of stack) matches.set(unmatched, -1);
    return matches.get(open) ?? -1;
  }
}
