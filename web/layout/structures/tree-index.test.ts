import { describe, expect, it } from 'vitest';
import { buildTreeIndex } from './tree-index';
import { topics } from '../../test-fixtures/test-trees';

describe('buildTreeIndex', () => {
  it.each([
    ['two topics without parents', topics('a - 1x1', 'b - 1x1'), '布局输入含多个根：a 与 b'],
    ['every topic naming a missing parent', topics('a x 1x1', 'b y 1x1'), '布局输入含多个根：a 与 b'],
    ['a cycle with no root', topics('a b 1x1', 'b a 1x1'), '布局输入没有根节点'],
  ])('rejects %s', (_name, nodes, message) => {
    expect(() => buildTreeIndex(nodes)).toThrow(expect.objectContaining({ name: 'NoderaError', code: 'FORMAT_INVALID', message }));
  });

  it('keeps children in input order, takes parents listed later, and leaves unreachable cycles out', () => {
    const index = buildTreeIndex(topics('c r 1x1', 'r - 1x1', 'a r 1x1', 'x y 1x1', 'y x 1x1', 'b c 1x1', 'a r 9x9'));
    const kids = (id: string) => {
      const i = index.indexById.get(id)!;
      return [...index.childList.subarray(index.childStart[i]!, index.childStart[i + 1]!)].map((k) => index.ids[k]);
    };
    expect(index.ids[index.root]).toBe('r');
    expect(kids('r')).toEqual(['c', 'a']);
    expect(kids('c')).toEqual(['b']);
    expect(index.width[index.indexById.get('a')!]).toBe(1);
    expect(index.depth[index.indexById.get('b')!]).toBe(2);
    expect(index.depth[index.indexById.get('x')!]).toBe(-1);
  });
});
