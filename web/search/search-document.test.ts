import { describe, expect, it } from 'vitest';
import type { Document, Node } from '../model/index';
import { documentOf } from '../test-fixtures/editing-documents';
import { cutText } from './cut-text';
import { searchDocument } from './search-document';

/** A chain root → t1 → … → t{depth}, every title given by `title(i)`. */
function chain(depth: number, title: (i: number) => string, sheetTitle = '图页'): Document {
  const nodes: Node[] = [{ id: 'root', title: title(0), children: ['t1'] }];
  for (let i = 1; i <= depth; i += 1) nodes.push({ id: `t${i}`, title: title(i), children: i < depth ? [`t${i + 1}`] : [] });
  const document = documentOf('root:');
  document.sheets[0] = { ...document.sheets[0]!, title: sheetTitle, nodes };
  return document;
}

describe('cutText', () => {
  it.each([
    ['abc', 3, 'abc'],
    ['abcd', 3, 'ab…'],
    // "𠀀" is one character of two UTF-16 units: a cut inside it leaves it out whole.
    ['a𠀀b', 3, 'a…'],
    ['ab𠀀', 3, 'ab…'],
    ['😀😀', 3, '😀…'],
  ])('%j to %i', (text, limit, expected) => {
    expect(cutText(text, limit)).toBe(expected);
  });
});

describe('searchDocument', () => {
  it('finds a middle substring of Chinese and Latin titles, case-insensitively', () => {
    const document = documentOf('root: a b c');
    document.sheets[0]!.nodes = document.sheets[0]!.nodes.map((node) => ({ ...node, title: { root: '中心', a: '季度销售计划', b: 'Quarterly PLAN', c: '其他' }[node.id]! }));
    expect(searchDocument(document, '销售').hits.map((h) => h.nodeId)).toEqual(['a']);
    expect(searchDocument(document, ' terLY p ').hits.map((h) => [h.nodeId, h.path])).toEqual([['b', ['S', '中心']]]);
  });

  it('gives no hits for a blank query or a limit of 0', () => {
    expect(searchDocument(documentOf('root: a'), '   ')).toEqual({ hits: [], truncated: false });
    expect(searchDocument(documentOf('root: a'), 'a', 0)).toEqual({ hits: [], truncated: false });
  });

  it('walks 30 ancestors of a topic 35 deep and marks the rest with "…"', () => {
    const { hits } = searchDocument(chain(35, (i) => (i === 35 ? '目标' : `层${i}`)), '目标');
    expect(hits[0]!.path).toEqual(['图页', '…', ...Array.from({ length: 30 }, (_, i) => `层${i + 5}`)]);
  });

  it('names blank sheets and blank ancestors, and keeps the hit title untrimmed', () => {
    const { hits } = searchDocument(chain(2, (i) => [' ', '  ', ' 找到 '][i]!, ''), '找到');
    expect(hits).toEqual([{ sheetId: 'sheet-main', nodeId: 't2', title: ' 找到 ', path: ['未命名图页', '无标题', '无标题'] }]);
  });

  it('stops at 50 of 60 matching topics and says so', () => {
    const document = documentOf(`root: ${Array.from({ length: 60 }, (_, i) => `n${i}`).join(' ')}`);
    const result = searchDocument(document, 'n');
    expect(result.hits).toHaveLength(50);
    expect(result.truncated).toBe(true);
    expect(searchDocument(document, 'n', 60).truncated).toBe(false);
  });

  it('cuts long titles and path entries on character boundaries', () => {
    const long = `${'字'.repeat(158)}𠀀尾`;
    const { hits } = searchDocument(chain(1, (i) => (i === 0 ? long : `${'x'.repeat(238)}😀匹配`)), '匹配');
    expect(hits[0]!.title).toBe(`${'x'.repeat(238)}…`);
    expect(hits[0]!.path[1]).toBe(`${'字'.repeat(158)}…`);
  });

  it('survives a cycle in the children lists', () => {
    const document = chain(2, (i) => `t${i}`);
    document.sheets[0]!.nodes[0]!.children.push('t2');
    document.sheets[0]!.nodes[2]!.children = ['root'];
    expect(searchDocument(document, 't1').hits[0]!.path).toEqual(['图页', '…', 't1', 't2', 't0']);
  });
});
