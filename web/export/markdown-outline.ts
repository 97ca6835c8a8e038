// The Markdown outline of a document: titles as headings (then nested list items below six levels)
// or as a nested list, optionally with each topic's note under it.

import type { Document } from '../model';
import { fenceLines } from '../formats';
import { walkOutline } from './outline-walk';

/** How the Markdown outline is written: `headings` for headings, any other mode for a nested list. */
export interface MarkdownOutlineOptions {
  mode: string;
  includeNotes: boolean;
}

const HEADING_LEVELS = 6;
const TITLE_SPECIAL = /[\\`*_{}[\]()#+\-!|>]/g;
// A title is one line: a run of line breaks would start a new item or note text when read back.
const LINE_BREAKS = /[\r\n]+/g;
// A note line whose rest would read as a heading or a bullet item gets a backslash in front.
const STRUCTURE_START = /^(?:#{1,6}\s|[-*+]\s)/;
const LEADING_SPACE = /^\s*/;
// The same start behind any leading whitespace: a line without it and without backslashes stays as it is.
const LINE_STRUCTURE_START = /^\s*(?:#{1,6}\s|[-*+]\s)/;
const FENCE_RUN = /^\s*(`{3,}|~{3,})/;

const TITLE_NEEDS_WORK = /[\\`*_{}[\]()#+\-!|>\r\n]/;

function escapeTitle(title: string): string {
  if (!TITLE_NEEDS_WORK.test(title)) return title;
  return title.replace(LINE_BREAKS, ' ').replace(TITLE_SPECIAL, '\\$&');
}

function escapeNoteLine(line: string): string {
  if (!line.includes('\\') && !LINE_STRUCTURE_START.test(line)) return line;
  const indent = LEADING_SPACE.exec(line)![0];
  const rest = line.slice(indent.length).replace(/\\/g, '\\\\');
  return STRUCTURE_START.test(rest) ? `${indent}\\${rest}` : indent + rest;
}

/**
 * The note's lines as written behind `prefix`. Lines inside a code fence stay as they are, since a
 * reader keeps fence lines verbatim; a fence left open is closed so it cannot swallow what follows.
 */
function noteLines(text: string, prefix: string): string[] {
  const lines = text.split('\n');
  // A fence opens with three backticks or tildes: a note without either has none.
  if (!text.includes('```') && !text.includes('~~~')) return lines.map((line) => prefix + escapeNoteLine(line));
  // A line appended after the note is inside a fence exactly when the note leaves one open.
  const { inFence, opens } = fenceLines([...lines, '']);
  const written = lines.map((line, index) => prefix + (inFence[index] ? line : escapeNoteLine(line)));
  if (inFence[lines.length]) {
    const opener = lines[opens.lastIndexOf(true)]!;
    written.push(prefix + FENCE_RUN.exec(opener)![1]!);
  }
  return written;
}

/** The document's sheets as Markdown, one block per sheet followed by an empty line. */
export function writeMarkdownOutline(document: Document, options: MarkdownOutlineOptions): string {
  const headings = options.mode === 'headings';
  const lines: string[] = [];
  // Heading marks and list indents by depth, made once per depth rather than once per line.
  const marks: string[] = [];
  const indents: string[] = [];
  const indent = (level: number) => (indents[level] ??= '  '.repeat(level));
  for (const sheet of document.sheets) {
    const { nodes, depths } = walkOutline(sheet);
    for (let index = 0; index < nodes.length; index += 1) {
      const node = nodes[index]!;
      const depth = depths[index]!;
      const title = escapeTitle(node.title);
      let notePrefix = '';
      if (headings && depth < HEADING_LEVELS) {
        lines.push((marks[depth] ??= '#'.repeat(depth + 1) + ' ') + title);
      } else {
        const level = Math.max(0, headings ? depth - HEADING_LEVELS : depth);
        lines.push(indent(level) + '- ' + title);
        notePrefix = indent(level + 1);
      }
      const note = node.note?.text ?? '';
      if (options.includeNotes && note !== '') for (const line of noteLines(note, notePrefix)) lines.push(line);
    }
    lines.push('');
  }
  return lines.join('\n');
}
