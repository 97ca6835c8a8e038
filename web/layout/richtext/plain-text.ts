// Texts derived from parsed titles and notes: the plain title, the note summary and the math test.

import { parseMarkdown } from './block-parser';
import { parseInlineText } from './inline-parser';
import { hasMarkup } from './markup';
import type { BlockNode, InlineNode } from './types';

/** The summary of a note that holds only code. */
export const CODE_ONLY_SUMMARY = '代码片段';

function collapseWhitespace(text: string): string {
  return text.replace(/\s+/g, ' ').trim();
}

/** The text a reader sees in inline nodes, without any formatting. */
export function inlinePlainText(nodes: readonly InlineNode[]): string {
  let out = '';
  const stack: InlineNode[] = [];
  for (let i = nodes.length - 1; i >= 0; i--) stack.push(nodes[i] as InlineNode);
  for (let node = stack.pop(); node !== undefined; node = stack.pop()) {
    switch (node.type) {
      case 'text':
      case 'code':
      case 'math':
        out += node.value;
        break;
      case 'break':
        out += ' ';
        break;
      case 'image':
        out += node.alt === '' ? ' ' : node.alt;
        break;
      default:
        for (let i = node.children.length - 1; i >= 0; i--) stack.push(node.children[i] as InlineNode);
    }
  }
  return out;
}

/** A title as plain text: unmarked titles unchanged, marked ones stripped and whitespace-collapsed. */
export function titlePlainText(text: string): string {
  if (text === '' || !hasMarkup(text)) return text;
  return collapseWhitespace(inlinePlainText(parseInlineText(text)));
}

/** Visits every block of a note, quotes and nested lists included, in reading order. */
function walkBlocks(blocks: readonly BlockNode[], visit: (block: BlockNode) => void): void {
  const stack: BlockNode[] = [];
  const pushAll = (list: readonly BlockNode[]): void => {
    for (let i = list.length - 1; i >= 0; i--) stack.push(list[i] as BlockNode);
  };
  pushAll(blocks);
  for (let block = stack.pop(); block !== undefined; block = stack.pop()) {
    visit(block);
    if (block.type === 'blockquote') pushAll(block.blocks);
  }
}

/** List items of a list and its sub-lists in reading order, paired with nothing else. */
function walkListItems(list: Extract<BlockNode, { type: 'list' }>, visit: (children: InlineNode[]) => void): void {
  type Frame = { items: Extract<BlockNode, { type: 'list' }>['items']; at: number };
  const stack: Frame[] = [{ items: list.items, at: 0 }];
  while (stack.length > 0) {
    const frame = stack[stack.length - 1] as Frame;
    const item = frame.items[frame.at];
    if (item === undefined) {
      stack.pop();
      continue;
    }
    frame.at++;
    visit(item.children);
    for (let i = item.subLists.length - 1; i >= 0; i--) {
      stack.push({ items: (item.subLists[i] as { items: Frame['items'] }).items, at: 0 });
    }
  }
}

/** One line of preview text for a note. */
export function noteSummary(text: string): string {
  if (text.trim() === '') return '';
  const entries: string[] = [];
  let sawCode = false;
  const add = (value: string): void => {
    if (value !== '') entries.push(value);
  };
  walkBlocks(parseMarkdown(text), (block) => {
    switch (block.type) {
      case 'heading':
      case 'paragraph':
        add(inlinePlainText(block.children).trim());
        break;
      case 'math':
        add(collapseWhitespace(block.value));
        break;
      case 'code':
        sawCode = true;
        break;
      case 'list':
        walkListItems(block, (children) => add(inlinePlainText(children).trim()));
        break;
      case 'table': {
        const cells: string[] = [];
        for (const cell of block.headers) cells.push(inlinePlainText(cell).trim());
        for (const row of block.rows) for (const cell of row) cells.push(inlinePlainText(cell).trim());
        add(cells.filter((c) => c !== '').join(' '));
        break;
      }
      default:
        break;
    }
  });
  const summary = collapseWhitespace(entries.join(' '));
  return summary === '' && sawCode ? CODE_ONLY_SUMMARY : summary;
}

function inlineHasMath(nodes: readonly InlineNode[]): boolean {
  const stack: InlineNode[] = [...nodes];
  for (let node = stack.pop(); node !== undefined; node = stack.pop()) {
    if (node.type === 'math') return true;
    if (node.type === 'strong' || node.type === 'em' || node.type === 'del' || node.type === 'link') {
      stack.push(...node.children);
    }
  }
  return false;
}

const MATH_FENCE = /(?:^|\n) {0,3}(?:`{3,}|~{3,})[ ]*(?:math|latex|tex)[ ]*(?:\r?\n|\r|$)/i;

/** Whether a title or note holds any TeX math. */
export function containsMath(text: string): boolean {
  if (!text.includes('$') && !MATH_FENCE.test(text)) return false;
  let found = false;
  walkBlocks(parseMarkdown(text), (block) => {
    if (found) return;
    switch (block.type) {
      case 'math':
        found = true;
        break;
      case 'heading':
      case 'paragraph':
        found = inlineHasMath(block.children);
        break;
      case 'list':
        walkListItems(block, (children) => {
          if (!found && inlineHasMath(children)) found = true;
        });
        break;
      case 'table':
        found = block.headers.some(inlineHasMath) || block.rows.some((row) => row.some(inlineHasMath));
        break;
      default:
        break;
    }
  });
  return found;
}
