import { describe, expect, it } from 'vitest';
import { documentOf } from '../test-fixtures/editing-documents';
import { findInSheet } from './find-in-sheet';

// r ─ a ─ a1
//   └ b
const SHEET = (() => {
  const sheet = documentOf('r: a b\na: a1').sheets[0]!;
  const titles: Record<string, string> = { r: '年度计划', a: 'Spring PLAN', a1: '预算', b: '总结' };
  return {
    ...sheet,
    // Listed out of tree order: matches still come in the outline's order.
    nodes: [...sheet.nodes]
      .reverse()
      .map((node) => ({ ...node, title: titles[node.id]!, ...(node.id === 'a1' ? { note: { format: 'markdown' as const, text: '按**计划**拨款' } } : {}) })),
  };
})();

const plain = (note: { text: string }) => note.text.replace(/\*/g, '');

describe('findInSheet', () => {
  it.each<[string, string, string[]]>([
    ['a Chinese substring in titles and in the plain text of notes, in pre-order', '计划', ['r', 'a1']],
    ['a trimmed query, lower-cased on both sides', '  plan ', ['a']],
    ['a blank query finds nothing', '   ', []],
    ['markup of the note source is not matched', '**计划', []],
  ])('%s', (_name, query, expected) => {
    expect(findInSheet(SHEET, query, plain)).toEqual(expected);
  });

  it('sees an edited title: the record that changed is read again', () => {
    expect(findInSheet(SHEET, '总结', plain)).toEqual(['b']);
    const edited = { ...SHEET, nodes: SHEET.nodes.map((n) => (n.id === 'b' ? { ...n, title: '回顾' } : n)) };
    expect(findInSheet(edited, '总结', plain)).toEqual([]);
  });
});
