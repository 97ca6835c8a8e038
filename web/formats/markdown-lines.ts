// The line grammar of imported Markdown: headings, list items, code fences, escapes, indentation
// and the YAML front matter at the top.

import { singleLine } from './text-source';

/** A heading line (up to three blanks, 1 to 6 "#", then white space and text, or nothing). */
export const HEADING_LINE = /^ {0,3}(#{1,6})(?:[ \t]+(.*))?$/;
/** A heading line with visible text, as counted when choosing the mode. */
export const HEADING_WITH_TEXT = /^ {0,3}#{1,6}\s+\S/;
/** A list item: blanks or tabs, a bullet or 1 to 9 digits with "." or ")", white space, text. */
export const LIST_LINE = /^([ \t]*)(?:[-*+]|[0-9]{1,9}[.)])\s+(\S.*)$/;

const FENCE_OPEN = /^\s*(`{3,}|~{3,})(.*)$/;
const FENCE_CLOSE = /^[ \t]*(`{3,}|~{3,})[ \t]*$/;
const ESCAPE = /\\([\\`*_{}[\]()#+\-!|>])/g;
const FRONT_MATTER_KEY = /^[\p{L}\p{N}_.-]+ *:/u;
const FRONT_MATTER_TITLE = /^title *:(.*)$/i;
const MAX_FRONT_MATTER_LINES = 200;

/** Removes Markdown's backslash escapes, keeping the escaped characters. */
export function unescapeMarkdown(text: string): string {
  return text.includes('\\') ? text.replace(ESCAPE, '$1') : text;
}

/** The column width of leading blanks and tabs (tabs advance to the next multiple of 4). */
export function indentWidth(indent: string): number {
  let column = 0;
  for (const char of indent) column = char === '\t' ? (Math.floor(column / 4) + 1) * 4 : column + 1;
  return column;
}

/** The line with up to `columns` columns of leading blanks and tabs removed; a tab crossing the limit leaves blanks. */
export function removeIndent(line: string, columns: number): string {
  let column = 0;
  let index = 0;
  while (index < line.length && column < columns) {
    const char = line[index]!;
    if (char === ' ') column += 1;
    else if (char === '\t') {
      const next = (Math.floor(column / 4) + 1) * 4;
      if (next > columns) return ' '.repeat(next - columns) + line.slice(index + 1);
      column = next;
    } else break;
    index += 1;
  }
  return line.slice(index);
}

/** For each line: whether it belongs to a code fence, and whether it opens one. */
export function fenceLines(lines: readonly string[]): { inFence: boolean[]; opens: boolean[] } {
  const inFence = new Array<boolean>(lines.length).fill(false);
  const opens = new Array<boolean>(lines.length).fill(false);
  let fence: { char: string; length: number } | null = null;
  lines.forEach((line, index) => {
    if (fence) {
      inFence[index] = true;
      const close = FENCE_CLOSE.exec(line);
      if (close && close[1]![0] === fence.char && close[1]!.length >= fence.length) fence = null;
      return;
    }
    const open = FENCE_OPEN.exec(line);
    if (!open || (open[1]![0] === '`' && open[2]!.includes('`'))) return;
    fence = { char: open[1]![0]!, length: open[1]!.length };
    inFence[index] = true;
    opens[index] = true;
  });
  return { inFence, opens };
}

/** YAML front matter found at the top: its text, its title, and how many lines it spans. */
export interface FrontMatter {
  text: string;
  title: string;
  lineCount: number;
}

/** The front matter opening `lines`, or null when they do not start with one. */
export function readFrontMatter(lines: readonly string[]): FrontMatter | null {
  if (lines.length < 3 || lines[0]!.trim() !== '---') return null;
  const last = Math.min(lines.length - 1, MAX_FRONT_MATTER_LINES);
  for (let index = 1; index <= last; index += 1) {
    const line = lines[index]!;
    if (/^ {0,3}#{1,6}\s/.test(line)) return null;
    const trimmed = line.trim();
    if (trimmed !== '---' && trimmed !== '...') continue;
    const body = lines.slice(1, index);
    if (!body.some((entry) => FRONT_MATTER_KEY.test(entry))) return null;
    const titleLine = body.map((entry) => FRONT_MATTER_TITLE.exec(entry)).find((match) => match !== null);
    let title = titleLine ? titleLine[1]!.trim() : '';
    if (title.length >= 2 && (title[0] === '"' || title[0] === "'") && title.at(-1) === title[0]) title = title.slice(1, -1);
    return { text: body.join('\n'), title: singleLine(title), lineCount: index + 1 };
  }
  return null;
}
