// The block rules of the note dialect: fences, display math, rules, headings, quotes, tables,
// lists and paragraphs. Line indices always refer to the original note, also inside quotes, so
// that a task item can be toggled in the source.

import { normalizeLineEndings } from './markup';
import { parseInlineText } from './inline-parser';
import type { BlockNode, InlineNode, ListBlock, ListItem, TableAlignment } from './types';

/**
 * Deepest nesting of quotes, and separately of lists. Markers beyond it are read as text, so no
 * note, however it is built, can exhaust the stack or the time of whatever measures or draws it.
 */
export const MAX_BLOCK_DEPTH = 16;

/**
 * Most cells one table may hold. Missing cells are filled in per header, so a wide header over
 * many short rows would otherwise grow with the product of the two and exhaust memory; rows past
 * the limit end the table and are read as ordinary lines.
 */
export const MAX_TABLE_CELLS = 65_536;

interface Line {
  text: string;
  index: number;
}

const FENCE = /^ {0,3}(`{3,}|~{3,})[ ]*([A-Za-z0-9_+-]*)[ ]*$/;
const HR = /^(?:(?:-[ ]*){3,}|(?:\*[ ]*){3,}|(?:_[ ]*){3,})$/;
const HEADING = /^ {0,3}(#{1,6})(?:[ \t]+(.*))?$/;
const QUOTE = /^ {0,3}>/;
const BULLET_ITEM = /^([ \t]*)([-*+])[ \t]+(.*)$/;
const ORDERED_ITEM = /^([ \t]*)(\d{1,9})[.)][ \t]+(.*)$/;
const TASK = /^\[([ xX])\](?:[ \t]+(.*))?$/s;
const MATH_LANGUAGES = new Set(['math', 'latex', 'tex']);

function isBlank(text: string): boolean {
  return text.trim() === '';
}

interface ItemLine {
  indent: number;
  ordered: boolean;
  number: number;
  content: string;
}

function indentWidth(indent: string): number {
  let width = 0;
  for (const ch of indent) width += ch === '\t' ? 2 : 1;
  return width;
}

/** A list item's indent, marker and content, or null when the line starts no item. */
function readItemLine(text: string): ItemLine | null {
  const bullet = BULLET_ITEM.exec(text);
  if (bullet) return { indent: indentWidth(bullet[1] as string), ordered: false, number: 1, content: bullet[3] as string };
  const ordered = ORDERED_ITEM.exec(text);
  if (ordered) {
    const number = Number(ordered[2]);
    return { indent: indentWidth(ordered[1] as string), ordered: true, number: number === 0 ? 1 : number, content: ordered[3] as string };
  }
  return null;
}

interface Fence {
  char: string;
  length: number;
  lang: string;
}

function readFence(text: string): Fence | null {
  const m = FENCE.exec(text);
  if (!m) return null;
  const marker = m[1] as string;
  return { char: marker[0] as string, length: marker.length, lang: (m[2] as string).toLowerCase() };
}

function isHr(text: string): boolean {
  return HR.test(text.trim());
}

/** The cells of a table row: escaped pipes are literal, pipes inside code or math do not split. */
export function splitRow(line: string): string[] {
  let text = line.trim();
  if (text.startsWith('|')) text = text.slice(1);
  if (text.endsWith('|') && !text.endsWith('\\|')) text = text.slice(0, -1);
  const cells: string[] = [];
  let cell = '';
  let inCode = false;
  let inMath = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i] as string;
    if (ch === '\\' && i + 1 < text.length) {
      const next = text[i + 1] as string;
      cell += next === '|' ? '|' : ch + next;
      i++;
    } else if (ch === '`') {
      inCode = !inCode;
      cell += ch;
    } else if (ch === '$' && !inCode) {
      inMath = !inMath;
      cell += ch;
    } else if (ch === '|' && !inCode && !inMath) {
      cells.push(cell.trim());
      cell = '';
    } else {
      cell += ch;
    }
  }
  cells.push(cell.trim());
  return cells;
}

function readAlignments(line: string, cellCount: number): TableAlignment[] | null {
  if (!line.includes('|') || !line.includes('-')) return null;
  const cells = splitRow(line);
  if (cells.length !== cellCount) return null;
  const alignments: TableAlignment[] = [];
  for (const cell of cells) {
    if (!/^:?-+:?$/.test(cell)) return null;
    const left = cell.startsWith(':');
    const right = cell.endsWith(':');
    alignments.push(left && right ? 'center' : right ? 'right' : left ? 'left' : null);
  }
  return alignments;
}

/** Per-line facts computed once per run of lines, so that look-aheads stay constant-time. */
class LineIndex {
  readonly lines: Line[];
  /** Index of the next line at or after i whose trimmed text ends with "$$" (lines.length when none). */
  private readonly nextMathCloser: Int32Array;
  /** Index of the next non-blank line at or after i. */
  private readonly nextNonBlank: Int32Array;

  constructor(lines: Line[]) {
    this.lines = lines;
    const n = lines.length;
    this.nextMathCloser = new Int32Array(n + 1);
    this.nextNonBlank = new Int32Array(n + 1);
    this.nextMathCloser[n] = n;
    this.nextNonBlank[n] = n;
    for (let i = n - 1; i >= 0; i--) {
      const trimmed = (lines[i] as Line).text.trim();
      this.nextMathCloser[i] = trimmed.endsWith('$$') ? i : (this.nextMathCloser[i + 1] as number);
      this.nextNonBlank[i] = trimmed !== '' ? i : (this.nextNonBlank[i + 1] as number);
    }
  }

  text(i: number): string {
    return (this.lines[i] as Line).text;
  }

  /** A three-line `$$` / formula / `$$` block at i: its content, or null. */
  shortMath(i: number): string | null {
    if (i + 2 >= this.lines.length || this.text(i).trim() !== '$$' || this.text(i + 2).trim() !== '$$') return null;
    const content = this.text(i + 1).trim();
    return content !== '' && !content.includes('$$') ? content : null;
  }

  /** A display formula opened by `$$` at line i and closed by a later line ending in `$$`. */
  longMath(i: number): { content: string; end: number } | null {
    const first = this.text(i).trim();
    if (!first.startsWith('$$') || first.indexOf('$$', 2) >= 0) return null;
    const closer = this.nextMathCloser[i + 1] as number;
    if (closer >= this.lines.length) return null;
    const rest = first.slice(2);
    const closing = this.text(closer).trim().slice(0, -2);
    const hasBetween = (this.nextNonBlank[i + 1] as number) < closer;
    if (isBlank(rest) && isBlank(closing) && !hasBetween) return null;
    const parts: string[] = [];
    if (!isBlank(rest)) parts.push(rest);
    for (let k = i + 1; k < closer; k++) parts.push(this.text(k));
    if (!isBlank(closing)) parts.push(closing);
    return { content: parts.join('\n').trim(), end: closer + 1 };
  }

  isTableStart(i: number): boolean {
    if (i + 1 >= this.lines.length || !this.text(i).includes('|')) return false;
    return readAlignments(this.text(i + 1), splitRow(this.text(i)).length) !== null;
  }
}

function isQuoteLine(text: string, depth: number): boolean {
  return depth < MAX_BLOCK_DEPTH && QUOTE.test(text);
}

/** Removes the quote marker and one following space. */
function unquote(text: string): string {
  const at = text.indexOf('>');
  return text.slice(at + 1 + (text[at + 1] === ' ' ? 1 : 0));
}

function headingOf(text: string): { level: number; children: InlineNode[] } | null {
  const m = HEADING.exec(text);
  if (!m) return null;
  let content = (m[2] ?? '').trim();
  // A closing run of "#" after whitespace is dropped; scanned by hand, since an end-anchored
  // pattern would retry at every blank of a long run.
  let end = content.length;
  while (end > 0 && content[end - 1] === '#') end--;
  if (end === 0) content = '';
  else if (end < content.length && (content[end - 1] === ' ' || content[end - 1] === '\t')) content = content.slice(0, end).trim();
  return { level: (m[1] as string).length, children: parseInlineText(content) };
}

/** Parses a note into blocks. */
export function parseMarkdown(text: string): BlockNode[] {
  if (isBlank(text)) return [];
  const lines = normalizeLineEndings(text)
    .split('\n')
    .map((line, index) => ({ text: line, index }));
  return parseBlocks(lines);
}

interface QuoteFrame {
  index: LineIndex;
  at: number;
  depth: number;
  out: BlockNode[];
}

/**
 * Quotes nest by opening a new frame over their unquoted lines; the frames live on an explicit
 * stack, and their number is capped by MAX_BLOCK_DEPTH.
 */
function parseBlocks(lines: Line[]): BlockNode[] {
  const root: BlockNode[] = [];
  const stack: QuoteFrame[] = [{ index: new LineIndex(lines), at: 0, depth: 0, out: root }];
  while (stack.length > 0) {
    const frame = stack[stack.length - 1] as QuoteFrame;
    if (frame.at >= frame.index.lines.length) {
      stack.pop();
      continue;
    }
    const quoted = readBlock(frame);
    if (quoted !== null) {
      const blockquote: BlockNode = { type: 'blockquote', blocks: [] };
      frame.out.push(blockquote);
      stack.push({ index: new LineIndex(quoted), at: 0, depth: frame.depth + 1, out: blockquote.blocks });
    }
  }
  return root;
}

/** Reads the block at the frame's line into its output; a quote's lines are returned to be parsed. */
function readBlock(frame: QuoteFrame): Line[] | null {
  const { index, depth, out } = frame;
  const lines = index.lines;
  const i = frame.at;
  const text = index.text(i);
  if (isBlank(text)) {
    frame.at = i + 1;
    return null;
  }

  const fence = readFence(text);
  if (fence) {
    let end = i + 1;
    while (end < lines.length) {
      const t = index.text(end).trim();
      if (t.length >= fence.length && [...t].every((c) => c === fence.char)) break;
      end++;
    }
    const body = lines.slice(i + 1, end).map((l) => l.text).join('\n');
    if (MATH_LANGUAGES.has(fence.lang)) {
      if (!isBlank(body)) out.push({ type: 'math', value: body.trim() });
    } else {
      out.push({ type: 'code', lang: fence.lang, value: body });
    }
    frame.at = Math.min(end + 1, lines.length);
    return null;
  }

  const short = index.shortMath(i);
  if (short !== null) {
    out.push({ type: 'math', value: short });
    frame.at = i + 3;
    return null;
  }
  const long = index.longMath(i);
  if (long !== null) {
    out.push({ type: 'math', value: long.content });
    frame.at = long.end;
    return null;
  }

  if (isHr(text)) {
    out.push({ type: 'hr' });
    frame.at = i + 1;
    return null;
  }

  const heading = headingOf(text);
  if (heading) {
    out.push({ type: 'heading', level: heading.level, children: heading.children });
    frame.at = i + 1;
    return null;
  }

  if (isQuoteLine(text, depth)) {
    let end = i;
    const quoted: Line[] = [];
    while (end < lines.length && QUOTE.test(index.text(end))) {
      const line = lines[end] as Line;
      quoted.push({ text: unquote(line.text), index: line.index });
      end++;
    }
    frame.at = end;
    return quoted;
  }

  if (index.isTableStart(i)) {
    frame.at = readTable(index, i, out);
    return null;
  }

  const item = readItemLine(text);
  if (item) {
    frame.at = readList(index, i, out);
    return null;
  }

  // Paragraph: runs until a line that would start a block of its own.
  let end = i + 1;
  while (end < lines.length) {
    const t = index.text(end);
    if (
      isBlank(t) || readFence(t) !== null || index.shortMath(end) !== null || index.longMath(end) !== null ||
      isHr(t) || HEADING.test(t) || isQuoteLine(t, depth) || readItemLine(t) !== null || index.isTableStart(end)
    ) {
      break;
    }
    end++;
  }
  const joined = lines.slice(i, end).map((l) => l.text).join('\n');
  out.push({ type: 'paragraph', children: parseInlineText(joined) });
  frame.at = end;
  return null;
}

function readTable(index: LineIndex, i: number, out: BlockNode[]): number {
  const headerCells = splitRow(index.text(i));
  const alignments = readAlignments(index.text(i + 1), headerCells.length) as TableAlignment[];
  const rows: InlineNode[][][] = [];
  let end = i + 2;
  let cells = headerCells.length;
  while (end < index.lines.length) {
    const t = index.text(end);
    if (isBlank(t) || !t.includes('|') || readFence(t) !== null || HEADING.test(t) || isHr(t)) break;
    cells += headerCells.length;
    if (cells > MAX_TABLE_CELLS) break;
    const row = splitRow(t);
    rows.push(headerCells.map((_, c) => parseInlineText(row[c] ?? '')));
    end++;
  }
  out.push({ type: 'table', headers: headerCells.map((c) => parseInlineText(c)), alignments, rows });
  return end;
}

function listItemOf(item: ItemLine, lineIndex: number): ListItem {
  const task = TASK.exec(item.content);
  if (task) {
    return { checked: task[1] !== ' ', lineIndex, children: parseInlineText(task[2] ?? ''), subLists: [] };
  }
  return { checked: null, lineIndex, children: parseInlineText(item.content), subLists: [] };
}

interface OpenList {
  block: ListBlock;
  indent: number;
}

/**
 * Reads a list and its nested lists from line i; returns the line after it. Open lists are kept
 * on an explicit stack no deeper than MAX_BLOCK_DEPTH; an item that would nest deeper ends them,
 * and the caller reads it again as the start of a new list.
 */
function readList(index: LineIndex, i: number, out: BlockNode[]): number {
  const lines = index.lines;
  const first = readItemLine(index.text(i)) as ItemLine;
  const root: ListBlock = { type: 'list', ordered: first.ordered, start: first.number, items: [] };
  root.items.push(listItemOf(first, (lines[i] as Line).index));
  out.push(root);
  const stack: OpenList[] = [{ block: root, indent: first.indent }];
  let at = i + 1;
  while (at < lines.length && stack.length > 0) {
    const top = stack[stack.length - 1] as OpenList;
    const text = index.text(at);
    if (isBlank(text)) {
      let next = at + 1;
      while (next < lines.length && isBlank(index.text(next))) next++;
      const item = next < lines.length ? readItemLine(index.text(next)) : null;
      if (item !== null && !isHr(index.text(next)) && item.indent >= top.indent && item.ordered === top.block.ordered) {
        at = next;
      } else {
        stack.pop();
      }
      continue;
    }
    const item = isHr(text) ? null : readItemLine(text);
    if (item === null || item.indent < top.indent) {
      stack.pop();
      continue;
    }
    const lineIndex = (lines[at] as Line).index;
    if (item.indent > top.indent) {
      const previous = top.block.items[top.block.items.length - 1];
      if (previous === undefined || stack.length >= MAX_BLOCK_DEPTH) {
        stack.length = 0;
        break;
      }
      const nested: ListBlock = { type: 'list', ordered: item.ordered, start: item.number, items: [listItemOf(item, lineIndex)] };
      previous.subLists.push(nested);
      stack.push({ block: nested, indent: item.indent });
      at++;
      continue;
    }
    if (item.ordered !== top.block.ordered) {
      stack.pop();
      continue;
    }
    top.block.items.push(listItemOf(item, lineIndex));
    at++;
  }
  // A blank line that ended the list is left for the caller, which skips it.
  return at;
}
