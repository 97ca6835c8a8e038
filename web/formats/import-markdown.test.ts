import { describe, expect, it } from 'vitest';
import { validateDocument } from '../model';
import type { Document, Node } from '../model';
import { countingIds, nodeTitled, utf8Source } from '../test-fixtures/import-sources';
import { registryFile } from '../test-fixtures/registry-files';
import { importMarkdown } from './import-markdown';
import type { MarkdownImportOptions, MarkdownImportResult } from './import-markdown';

function run(text: string, options: MarkdownImportOptions = {}): MarkdownImportResult {
  return importMarkdown(utf8Source(text), { ids: countingIds(), fileName: 'notes.md', ...options });
}

function imported(text: string, options: MarkdownImportOptions = {}): Document {
  const result = run(text, options);
  if (!result.ok) throw new Error(JSON.stringify(result.report.issues));
  return result.document;
}

/** The tree as nested [title, note?, children] lists, for compact expectations. */
function outline(document: Document): unknown {
  const nodes = new Map(document.sheets[0]!.nodes.map((node) => [node.id, node]));
  const shape = (node: Node): unknown => [node.title, node.note?.text ?? null, node.children.map((id) => shape(nodes.get(id)!))];
  return shape(nodes.get(document.sheets[0]!.rootNodeId)!);
}

describe('importMarkdown on a Chinese README written by another project', () => {
  const readme = registryFile('pinyin', '4.0.0', 'README.md');
  it.skipIf(!readme)('builds a heading tree, keeps lists and code as notes, and rebuilds by list on request', () => {
    const byHeadings = importMarkdown(utf8Source(readme!), { fileName: 'README.md' });
    expect(byHeadings).toMatchObject({ ok: true, mode: 'headings' });
    if (!byHeadings.ok) return;
    const codes = new Set(byHeadings.report.issues.map((entry) => entry.code));
    expect([...codes].sort()).toEqual(
      ['markdown-fence-as-note', 'markdown-list-as-note', 'markdown-mode-auto-headings', 'markdown-synthetic-root'].sort(),
    );
    const document = byHeadings.document;
    expect(document.title).toBe('pīnyīn (v4)');
    expect(nodeTitled(document, '特性').note?.text).toContain('* 根据词组智能匹配最正确的拼音。');
    expect(nodeTitled(document, 'API').children.length).toBe(3);
    expect(validateDocument(document).ok).toBe(true);

    const byList = importMarkdown(utf8Source(readme!), { fileName: 'README.md', mode: 'list' });
    expect(byList).toMatchObject({ ok: true, mode: 'list' });
    if (!byList.ok) return;
    expect(nodeTitled(byList.document, '支持多音字。').children).toEqual([]);
    expect(byList.report.issues.some((entry) => entry.code === 'markdown-heading-as-note')).toBe(true);
  });
});

describe('importMarkdown by headings', () => {
  it.each([
    [
      'headings nest, text goes to notes with its blank lines',
      '# A\n## B\ntext\n\n\nmore',
      ['A', null, [['A', null, [['B', 'text\n\n\nmore', []]]]]],
    ],
    ['closing sequences and empty headings', '## Title ##\n###\n#### C#', ['Title', null, [['Title', null, [['(无标题)', null, [['C#', null, []]]]]]]]],
    ['escapes are removed from titles and notes', '# \\*A\\*\n\\# not a heading', ['*A*', null, [['*A*', '# not a heading', []]]]],
    ['text before the first heading is the root note', 'intro\n# A', ['A', 'intro', [['A', null, []]]]],
    ['a fence keeps its lines as written', '# A\n```js\n# x\n\\*\n```', ['A', null, [['A', '```js\n# x\n\\*\n```', []]]]],
    ['a backtick line with a backtick after it is no fence', '# A\n```a`b\n# B', ['A', null, [['A', '```a`b', []], ['B', null, []]]]],
  ])('%s', (_name, text, expected) => {
    expect(outline(imported(text))).toEqual(expected);
  });

  it('takes the front matter out and its title for the root', () => {
    const result = run('---\ntitle: "前言"\ntags: [a]\n---\n# A\nbody');
    if (!result.ok) throw new Error('failed');
    expect(outline(result.document)).toEqual(['前言', null, [['A', 'body', []]]]);
    expect(result.document.extensions).toEqual({
      'org.nodera.import.markdown': { mode: 'headings', sourceFileName: 'notes.md', frontmatter: 'title: "前言"\ntags: [a]' },
    });
    expect(result.report.issues[0]).toMatchObject({ code: 'markdown-frontmatter-stripped', sourcePath: 'line:1' });
    expect(result.report.issues.find((entry) => entry.code === 'markdown-synthetic-root')).toBeDefined();
  });

  it.each([
    ['a heading before the closing marker', '---\n# A\n---\nx'],
    ['no key line', '---\njust text\n---\n# A'],
  ])('sees no front matter with %s', (_name, text) => {
    expect(run(text).report.issues.some((entry) => entry.code === 'markdown-frontmatter-stripped')).toBe(false);
  });

  it('reports list lines as notes and numbers source lines', () => {
    const result = run('# A\n- item\n');
    expect(result.report.issues.map((entry) => [entry.code, entry.sourcePath])).toEqual([
      ['markdown-mode-auto-headings', undefined],
      ['markdown-list-as-note', 'line:2'],
      ['markdown-synthetic-root', undefined],
    ]);
  });

  it.each([
    ['an empty file', '', { mode: 'headings' as const }, 'markdown-empty', '未识别到标题或正文'],
    ['blank lines', '\n \n', {}, 'markdown-empty', '未识别到标题或正文'],
    ['no items in list mode', '# only', { mode: 'list' as const }, 'markdown-empty', '未识别到列表项'],
    ['headings deeper than the limit', '# 1\n## 2\n### 3\n#### 4', { limits: { maxDepth: 4 } }, 'too-deep', '标题层级超过上限 4'],
  ])('refuses %s', (_name, text, options, code, message) => {
    const result = run(text, options);
    expect(result).toMatchObject({ ok: false, code });
    expect(result.report.issues.at(-1)).toMatchObject({ severity: 'blocking', code, message });
  });
});

describe('importMarkdown by list', () => {
  it.each([
    ['items nest by indentation', '- a\n  - b\n- c', ['notes', null, [['a', null, [['b', null, []]]], ['c', null, []]]]],
    ['tabs count to the next multiple of 4', '- a\n\t- b\n  \t- c\n\t\t- d', ['a', null, [['a', null, [['b', null, []], ['c', null, [['d', null, []]]]]]]]],
    ['numbered items and escapes', '1. \\[x\\]\n2) y', ['notes', null, [['[x]', null, []], ['y', null, []]]]],
    [
      'a fence inside an item loses the item indentation',
      '- a\n  - b\n    ```\n      code\n    ```',
      ['a', null, [['a', null, [['b', '```\n  code\n```', []]]]]],
    ],
    ['a tab crossing the limit leaves blanks', '- a\n \ttext', ['a', null, [['a', '  text', []]]]],
  ])('%s', (_name, text, expected) => {
    expect(outline(imported(text, { mode: 'list' }))).toEqual(expected);
  });

  it('chooses list mode by itself for a list-only file and reports headings as notes in list mode', () => {
    expect(run('- a\n- b')).toMatchObject({ ok: true, mode: 'list' });
    const result = run('# H\n- a', { mode: 'list' });
    expect(result.report.issues.map((entry) => entry.code)).toEqual(['markdown-heading-as-note', 'markdown-synthetic-root']);
    if (result.ok) expect(result.document.sheets[0]!.nodes[0]!.note?.text).toBe('# H');
  });

  it('stops a 300-level list at the depth limit', () => {
    const text = Array.from({ length: 300 }, (_, depth) => `${' '.repeat(depth * 2)}- level ${depth}`).join('\n');
    const result = run(text);
    expect(result).toMatchObject({ ok: false, code: 'too-deep' });
    expect(result.report.issues.at(-1)).toMatchObject({ message: '列表深度超过上限 256', sourcePath: 'line:256' });
  });
});

describe('importMarkdown on a legacy-encoded file', () => {
  it('reads GBK text decoded as a fallback and says so', () => {
    const gbk = new Uint8Array([0x23, 0x20, 0xb1, 0xea, 0xcc, 0xe2, 0x0a, 0xd5, 0xfd, 0xce, 0xc4]); // "# 标题\n正文"
    const text = new TextDecoder('gb18030', { fatal: true }).decode(gbk);
    const result = importMarkdown({ byteLength: gbk.length, decoded: { ok: true, text, encoding: 'gb18030', fallback: true } }, { ids: countingIds() });
    if (!result.ok) throw new Error('failed');
    expect(outline(result.document)).toEqual(['标题', null, [['标题', '正文', []]]]);
    expect(result.report.issues[0]).toMatchObject({ code: 'encoding-fallback', message: '已按 gb18030 兼容编码读取原文件；请核对特殊字符' });
  });

  it('refuses a file the decoder could not read', () => {
    const result = importMarkdown({ byteLength: 2, decoded: { ok: false, message: '文件不是有效的文本编码，无法导入' } });
    expect(result).toMatchObject({ ok: false, code: 'markdown-encoding-invalid' });
  });
});
