import { describe, expect, test } from 'vitest';
import { parseMarkdown } from './block-parser';
import { toggleTaskAt } from './toggle-task';
import type { ListBlock } from './types';

describe('toggleTaskAt', () => {
  test.each<[string, string, number | undefined, string]>([
    ['checked upper-case', '- [X] done', 0, '- [ ] done'],
    ['unchecked', '- [ ] todo', 0, '- [x] todo'],
    ['second line, CR-LF kept', 'a\r\n* [ ] b\r\nc', 1, 'a\r\n* [x] b\r\nc'],
    ['lone CR endings', 'a\r1) [x] b\rc', 1, 'a\r1) [ ] b\rc'],
    ['inside quotes', '> > - [ ] quoted', 0, '> > - [x] quoted'],
    ['indented with tab, no text', '\t+ [x]', 0, '\t+ [ ]'],
    ['not a task item', '- plain [ ] item', 0, '- plain [ ] item'],
    ['box not followed by space', '- [ ]x', 0, '- [ ]x'],
    ['negative index', '- [ ] a', -1, '- [ ] a'],
    ['missing index', '- [ ] a', undefined, '- [ ] a'],
    ['index past the end', '- [ ] a\n', 1, '- [ ] a\n'],
  ])('%s', (_name, text, line, expected) => {
    expect(toggleTaskAt(text, line)).toBe(expected);
  });

  test('toggles the line the parser reported for each item', () => {
    const note = '# Tasks\n\n> 1. [ ] first\n>    - [x] second\n\n- [ ] third';
    const lines: number[] = [];
    const stack = parseMarkdown(note).flatMap((b) => (b.type === 'blockquote' ? b.blocks : [b]));
    for (const block of stack) {
      if (block.type !== 'list') continue;
      const lists: ListBlock[] = [block];
      for (let list = lists.pop(); list; list = lists.pop()) {
        for (const item of list.items) {
          lines.push(item.lineIndex);
          lists.push(...item.subLists);
        }
      }
    }
    expect(lines.sort()).toEqual([2, 3, 5]);
    let text = note;
    for (const line of lines) text = toggleTaskAt(text, line);
    expect(text).toBe('# Tasks\n\n> 1. [x] first\n>    - [ ] second\n\n- [x] third');
  });

  test('a long quote prefix that is not a task does not stall', () => {
    const line = '> '.repeat(50_000) + 'no task';
    expect(toggleTaskAt(line, 0)).toBe(line);
  });
});
