import { describe, expect, test } from 'vitest';
import { MAX_BLOCK_DEPTH, MAX_TABLE_CELLS, parseMarkdown, splitRow } from './block-parser';
import type { BlockNode, InlineNode, ListBlock } from './types';

const t = (value: string): InlineNode => ({ type: 'text', value });
const p = (value: string): BlockNode => ({ type: 'paragraph', children: [t(value)] });

describe('parseMarkdown', () => {
  const cases: Array<[string, string, BlockNode[]]> = [
    ['blank', ' \n\t\n', []],
    ['paragraphs split by blank lines', 'a\nb\n\nc', [{ type: 'paragraph', children: [t('a'), { type: 'break' }, t('b')] }, p('c')]],
    ['heading with closing run', '## Title ##', [{ type: 'heading', level: 2, children: [t('Title')] }]],
    ['heading needs whitespace', '#Title', [p('#Title')]],
    ['hashes glued to the text stay', '# C#', [{ type: 'heading', level: 1, children: [t('C#')] }]],
    ['only a closing run', '# ###', [{ type: 'heading', level: 1, children: [] }]],
    ['empty heading', '###', [{ type: 'heading', level: 3, children: [] }]],
    ['seven hashes is text', '####### x', [p('####### x')]],
    ['rules', '---\n* * *\n___', [{ type: 'hr' }, { type: 'hr' }, { type: 'hr' }]],
    ['latex fence is math', '```latex\n\\frac{a}{b}\n```', [{ type: 'math', value: '\\frac{a}{b}' }]],
    ['tex fence with tildes', '~~~~ TeX\nx\n~~~~', [{ type: 'math', value: 'x' }]],
    ['blank math fence gives nothing', '```math\n\n```', []],
    ['code fence keeps lower-cased language', '```TypeScript\nlet a;\n\nb\n```', [{ type: 'code', lang: 'typescript', value: 'let a;\n\nb' }]],
    ['unclosed fence runs to the end', '```\na\nb', [{ type: 'code', lang: '', value: 'a\nb' }]],
    ['short fence closer does not close', '````\na\n```\n````\nafter', [{ type: 'code', lang: '', value: 'a\n```' }, p('after')]],
    ['fence with trailing words is text', '```js run\nx', [{ type: 'paragraph', children: [t('```js run'), { type: 'break' }, t('x')] }]],
    ['three-line display math', 'a\n$$\nx^2\n$$\nb', [p('a'), { type: 'math', value: 'x^2' }, p('b')]],
    ['multi-line display math', '$$ a\n+ b\nc $$', [{ type: 'math', value: 'a\n+ b\nc' }]],
    ['display math without closer is a paragraph', '$$ a\nb', [{ type: 'paragraph', children: [t('$$ a'), { type: 'break' }, t('b')] }]],
    ['quote', '> a\n> > b\nc', [{ type: 'blockquote', blocks: [p('a'), { type: 'blockquote', blocks: [p('b')] }] }, p('c')]],
    [
      'table',
      '| a | `b|c` | $x|y$ |\n|:--|--:|:-:|\n| 1 | 2 \\| 3 |\nx|y|z|w\ntail',
      [
        {
          type: 'table',
          headers: [[t('a')], [{ type: 'code', value: 'b|c' }], [{ type: 'math', value: 'x|y', display: false }]],
          alignments: ['left', 'right', 'center'],
          rows: [
            [[t('1')], [t('2 | 3')], []],
            [[t('x')], [t('y')], [t('z')]],
          ],
        },
        p('tail'),
      ],
    ],
    ['alignment row must match the header', 'a|b\n--|--|--', [{ type: 'paragraph', children: [t('a|b'), { type: 'break' }, t('--|--|--')] }]],
    [
      'paragraph stops at a list item and a heading',
      'text\n- item\n# H',
      [p('text'), { type: 'list', ordered: false, start: 1, items: [{ checked: null, lineIndex: 1, children: [t('item')], subLists: [] }] }, { type: 'heading', level: 1, children: [t('H')] }],
    ],
  ];
  test.each(cases)('%s', (_name, input, expected) => {
    expect(parseMarkdown(input)).toEqual(expected);
  });

  test('lists: tasks, numbering, nesting, blank lines and kind changes', () => {
    const note = ['3) three', '4) four', '   - [x] nested done', '   - [ ] ', '', '5) five', '- other kind', '0. zero', '\t* tab-indented'].join('\n');
    const blocks = parseMarkdown(note);
    expect(blocks.map((b) => b.type)).toEqual(['list', 'list', 'list']);
    const [ordered, bullets, zero] = blocks as ListBlock[];
    expect(ordered).toMatchObject({ ordered: true, start: 3 });
    expect(ordered?.items.map((i) => i.lineIndex)).toEqual([0, 1, 5]);
    const nested = ordered?.items[1]?.subLists[0];
    expect(nested?.items).toEqual([
      { checked: true, lineIndex: 2, children: [t('nested done')], subLists: [] },
      { checked: false, lineIndex: 3, children: [], subLists: [] },
    ]);
    expect(bullets).toMatchObject({ ordered: false, items: [{ lineIndex: 6 }] });
    expect(zero).toMatchObject({ ordered: true, start: 1, items: [{ lineIndex: 7, subLists: [{ ordered: false, items: [{ lineIndex: 8 }] }] }] });
  });

  test('a blank line ends a list unless an item of the same kind follows', () => {
    expect(parseMarkdown('- a\n\n- b').length).toBe(1);
    expect(parseMarkdown('- a\n\n1. b').length).toBe(2);
    expect(parseMarkdown('- a\n\npara').map((b) => b.type)).toEqual(['list', 'paragraph']);
  });

  test('line indices inside quotes refer to the source note', () => {
    const blocks = parseMarkdown('intro\n\n> - [ ] one\n> - [x] two');
    const quote = blocks[1] as Extract<BlockNode, { type: 'blockquote' }>;
    expect((quote.blocks[0] as ListBlock).items.map((i) => [i.lineIndex, i.checked])).toEqual([[2, false], [3, true]]);
  });

  test('quote nesting is bounded: deeper markers are text, and a huge note still parses', () => {
    const deep = '>'.repeat(20_000) + ' x';
    let blocks = parseMarkdown(deep);
    let depth = 0;
    while (blocks[0]?.type === 'blockquote') {
      depth++;
      blocks = blocks[0].blocks;
    }
    expect(depth).toBe(MAX_BLOCK_DEPTH);
    expect(blocks).toEqual([p('>'.repeat(20_000 - MAX_BLOCK_DEPTH) + ' x')]);
    expect(() => parseMarkdown('> '.repeat(20_000) + '\n' + '>\n'.repeat(20_000))).not.toThrow();
  });

  test('a wide header over many short rows stays within the table cell limit', () => {
    const columns = 20_000;
    const note = '|a'.repeat(columns) + '\n' + '|-'.repeat(columns) + '\n' + '|\n'.repeat(20_000);
    const blocks = parseMarkdown(note);
    const table = blocks[0] as Extract<BlockNode, { type: 'table' }>;
    expect(table.headers.length).toBe(columns);
    expect((table.rows.length + 1) * columns).toBeLessThanOrEqual(MAX_TABLE_CELLS);
    expect(table.rows.length).toBe(Math.floor(MAX_TABLE_CELLS / columns) - 1);
    expect(blocks[1]?.type).toBe('paragraph');
  });

  test('list nesting is bounded: an item too deep starts a new list', () => {
    const note = Array.from({ length: 40 }, (_, i) => ' '.repeat(i) + '- ' + i).join('\n');
    const blocks = parseMarkdown(note);
    expect(blocks.length).toBe(3);
    let depth = 0;
    let list: ListBlock | undefined = blocks[0] as ListBlock;
    while (list) {
      depth++;
      list = list.items[list.items.length - 1]?.subLists[0];
    }
    expect(depth).toBe(MAX_BLOCK_DEPTH);
    expect((blocks[1] as ListBlock).items[0]?.lineIndex).toBe(MAX_BLOCK_DEPTH);
  });
});

describe('splitRow', () => {
  test.each([
    ['|a|b|', ['a', 'b']],
    ['a | b', ['a', 'b']],
    ['a \\| b | c', ['a | b', 'c']],
    ['a \\* b | c\\|', ['a \\* b', 'c|']],
    ['`x|y` | $a|b$ | c', ['`x|y`', '$a|b$', 'c']],
    ['| a |', ['a']],
  ])('%j', (line, cells) => {
    expect(splitRow(line)).toEqual(cells);
  });
});
