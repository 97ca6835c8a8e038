import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { importMarkdown, importOpml } from '../formats';
import type { Document, Node, Sheet } from '../model';
import { countingIds, utf8Source } from '../test-fixtures/import-sources';
import { oneSheetDocument } from '../test-fixtures/one-sheet-document';
import { writeMarkdownOutline } from './markdown-outline';
import { writeOpmlOutline } from './opml-outline';

/** A tree written as [title, note?, children?]. */
type Outline = [string, string?, Outline[]?];

function sheetOf(outline: Outline, id = 's'): Sheet {
  const nodes: Node[] = [];
  const stack: { outline: Outline; node: Node }[] = [];
  const make = (item: Outline): Node => {
    const node: Node = { id: `${id}-n${nodes.length}`, title: item[0], children: [] };
    if (item[1] !== undefined) node.note = { format: 'plain', text: item[1] };
    nodes.push(node);
    stack.push({ outline: item, node });
    return node;
  };
  const root = make(outline);
  while (stack.length > 0) {
    const { outline: item, node } = stack.pop()!;
    for (const child of item[2] ?? []) node.children.push(make(child).id);
  }
  return { id, title: id, rootNodeId: root.id, layout: { type: 'mindmap', direction: 'right' }, nodes };
}

function chain(depth: number): Outline {
  let outline: Outline = [`L${depth - 1}`];
  for (let level = depth - 2; level >= 0; level -= 1) outline = [`L${level}`, undefined, [outline]];
  return outline;
}

const md = (document: Document, mode = 'headings') => writeMarkdownOutline(document, { mode, includeNotes: true });

describe('Markdown outline', () => {
  it.each([
    ['seven levels: six headings, then list items', chain(8), '# L0\n## L1\n### L2\n#### L3\n##### L4\n###### L5\n- L6\n  - L7\n'],
    ['title escapes', ['a_b [x](y) #1 + - ! | > `c` *d* {e} \\'], '# a\\_b \\[x\\]\\(y\\) \\#1 \\+ \\- \\! \\| \\> \\`c\\` \\*d\\* \\{e\\} \\\\\n'],
    ['line breaks in a title become one space', ['one\r\n\ntwo\rthree'], '# one two three\n'],
    ['an empty title', ['', undefined, [['']]], '# \n## \n'],
    [
      'note lines keep indent, escape structure starts and double backslashes',
      ['t', '# not a heading\n  - not an item\n* star\n+ plus\n#hash\n\\path\\to', []],
      '# t\n\\# not a heading\n  \\- not an item\n\\* star\n\\+ plus\n#hash\n\\\\path\\\\to\n',
    ],
    ['fenced code stays as written', ['t', 'see:\n```ts\nconst a = "\\\\n"; # x\n- y\n```\nafter \\'], '# t\nsee:\n```ts\nconst a = "\\\\n"; # x\n- y\n```\nafter \\\\\n'],
    ['an open fence is closed so that it keeps to its note', ['t', '~~~~\n# code', [['next']]], '# t\n~~~~\n# code\n~~~~\n## next\n'],
  ] as [string, Outline, string][])('%s', (_name, outline, expected) => {
    expect(md(oneSheetDocument(sheetOf(outline)))).toBe(expected);
  });

  it('lists notes under items with the item indent plus one level, and leaves notes out on request', () => {
    const document = oneSheetDocument(sheetOf(['r', undefined, [['a', 'n1\n# n2', [['b', '```\n\\x\n```']]]]]));
    expect(md(document, 'list')).toBe('- r\n  - a\n    n1\n    \\# n2\n    - b\n      ```\n      \\x\n      ```\n');
    expect(writeMarkdownOutline(document, { mode: 'headings', includeNotes: false })).toBe('# r\n## a\n### b\n');
  });

  it('writes two sheets as two blocks and skips missing and repeated topics', () => {
    const first = sheetOf(['A', undefined, [['A1']]], 'one');
    first.nodes[0]!.children.push('missing', first.nodes[1]!.id);
    const document: Document = { ...oneSheetDocument(first), sheets: [first, sheetOf(['B'], 'two')] };
    expect(md(document)).toBe('# A\n## A1\n\n# B\n');
  });
});

describe('OPML outline', () => {
  it('writes the head, nested outlines, notes with character references and two sheets in one body', () => {
    const first = sheetOf(['A & B', 'line 1\nline\t2\r\n<end>', [['"q" \'a\'', undefined, [['x\u0001y']]], ['leaf', '']]], 'one');
    const document: Document = { ...oneSheetDocument(first), title: 'T<1>', sheets: [first, sheetOf(['B'], 'two')] };
    expect(writeOpmlOutline(document)).toBe(
      [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<opml version="2.0">',
        '  <head>',
        '    <title>T&lt;1&gt;</title>',
        '  </head>',
        '  <body>',
        '    <outline text="A &amp; B" _note="line 1&#10;line&#9;2&#13;&#10;&lt;end&gt;">',
        '      <outline text="&quot;q&quot; &apos;a&apos;">',
        '        <outline text="xy"/>',
        '      </outline>',
        '      <outline text="leaf"/>',
        '    </outline>',
        '    <outline text="B"/>',
        '  </body>',
        '</opml>',
        '',
      ].join('\n'),
    );
  });

  it('passes xmllint, which reads a note back with its line breaks', () => {
    const document = oneSheetDocument(sheetOf(['r', 'first\n\tsecond\nthird \uD800 & 💡']));
    const path = join(mkdtempSync(join(tmpdir(), 'opml-')), 'out.opml');
    writeFileSync(path, writeOpmlOutline(document));
    execFileSync('xmllint', ['--noout', path]);
    const note = execFileSync('xmllint', ['--xpath', 'string(//outline/@_note)', path], { encoding: 'utf8' });
    // xmllint ends what it prints with a line feed of its own.
    expect(note.slice(0, -1)).toBe('first\n\tsecond\nthird  & 💡');
  });
});

describe('outline round trips through the importers', () => {
  const fixture: Outline = [
    'Root',
    undefined,
    [
      ['a_b *c* #1', 'plain note\n# hash line\n- dash line\n\\back\\slash', [['child [x]', '```js\nlet s = "\\\\"; // # - *\n```', [['L3', undefined, [['L4', 'deep note']]]]]]],
      ['', 'empty title note'],
      ['last', undefined, []],
    ],
  ];

  /** Titles, order and notes, read from the root, with the importers' placeholder for an empty title. */
  function shape(nodes: readonly Node[], rootId: string): unknown {
    const byId = new Map(nodes.map((node) => [node.id, node]));
    const read = (id: string): unknown => {
      const node = byId.get(id)!;
      return { title: node.title === '' ? '(无标题)' : node.title, note: node.note?.text ?? '', children: node.children.map(read) };
    };
    return read(rootId);
  }

  const exported = oneSheetDocument(sheetOf(fixture));
  const expected = shape(exported.sheets[0]!.nodes, exported.sheets[0]!.rootNodeId);

  it.each([
    ['Markdown', () => importMarkdown(utf8Source(md(exported)), { ids: countingIds(), fileName: 'x.md' })],
    ['OPML', () => importOpml(utf8Source(writeOpmlOutline(exported)), { ids: countingIds(), fileName: 'x.opml' })],
  ])('%s gives the exported tree under a new root', (_format, run) => {
    const result = run();
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    const sheet = result.document.sheets[0]!;
    const root = sheet.nodes.find((node) => node.id === sheet.rootNodeId)!;
    expect(root.children).toHaveLength(1);
    expect(shape(sheet.nodes, root.children[0]!)).toEqual(expected);
  });

  it('brings levels below six back as note text in Markdown', () => {
    const result = importMarkdown(utf8Source(md(oneSheetDocument(sheetOf(chain(8))))), { ids: countingIds(), fileName: 'x.md' });
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    const deepest = result.document.sheets[0]!.nodes.find((node) => node.title === 'L5')!;
    expect(deepest.note?.text).toBe('- L6\n  - L7');
  });
});
