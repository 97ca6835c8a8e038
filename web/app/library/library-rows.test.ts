import { describe, expect, it } from 'vitest';
import { assignDocument, createGroup, emptyShelf, setPinned, stampOpened, type Shelf } from '../../persistence/index';
import { RECENT_LIMIT, buildRows, sortRows, visibleRows, type LibraryRow, type RowQuery } from './library-rows';
import { visibleWindow } from './visible-window';

const T0 = Date.parse('2026-04-01T00:00:00.000Z');
const at = (ms: number) => new Date(T0 + ms).toISOString();

function row(id: string, title: string, updated: number, extra: Partial<LibraryRow> = {}): LibraryRow {
  return { id, title, updatedAt: at(updated), isBuiltinExample: false, isLocal: true, ...extra };
}

const query = (extra: Partial<RowQuery> = {}): RowQuery => ({ tab: 'mine', sort: 'updated', groupFilter: 'all', search: '', language: 'zh-CN', ...extra });
const ids = (rows: readonly LibraryRow[]) => rows.map((r) => r.id);

describe('library rows', () => {
  const rows = [row('a', '北京', 3), row('b', '', 1), row('c', 'apple', 3), row('d', '阿里', 2)];

  it.each<[RowQuery['sort'], string, string[]]>([
    ['updated', 'zh-CN', ['a', 'c', 'd', 'b']],
    ['title', 'en', ['c', 'a', 'b', 'd']],
    ['opened', 'zh-CN', ['d', 'b', 'a', 'c']],
  ])('sorts by %s (%s)', (sort, language, expected) => {
    // b opened on this device, d on the shelf later; the rest never, last by update time then id.
    const shelf = stampOpened(emptyShelf(), 'd', T0 + 50);
    expect(ids(sortRows(rows, sort, shelf, new Map([['b', T0 + 10]]), language))).toEqual(expected);
  });

  it('titles collate by the UI language, empty titles as "未命名文档"', () => {
    const zh = sortRows([row('x', '中', 0), row('y', '阿', 0), row('z', '', 0)], 'title', emptyShelf(), new Map(), 'zh-CN');
    expect(ids(zh)).toEqual(['y', 'z', 'x']);
  });

  it('lists samples that are not stored after the stored rows', () => {
    const built = buildRows([{ documentId: 'sample-notes', title: '改过', updatedAt: at(9), isBuiltinExample: true }], [
      { id: 'sample-notes', title: '笔记', updatedAt: at(0) },
      { id: 'sample-overview', title: '八种结构', updatedAt: at(0) },
    ]);
    expect(built.map((r) => [r.id, r.title, r.isLocal])).toEqual([
      ['sample-notes', '改过', true],
      ['sample-overview', '八种结构', false],
    ]);
  });

  it('moves pinned rows first, newest pin first, but not while searching', () => {
    let shelf: Shelf = setPinned(emptyShelf(), 'b', true, T0);
    shelf = setPinned(shelf, 'd', true, T0 + 1);
    expect(ids(visibleRows(rows, query(), shelf, new Map()))).toEqual(['d', 'b', 'a', 'c']);
    expect(ids(visibleRows(rows, query({ search: ' A' }), shelf, new Map()))).toEqual(['c']);
  });

  it('filters by group and by title; content matches and a running content search widen it', () => {
    const created = createGroup(emptyShelf(), '工作', T0, 'work');
    if (!created.ok) throw new Error(created.message);
    const shelf = assignDocument(created.shelf, 'a', 'work', T0);
    expect(ids(visibleRows(rows, query({ groupFilter: 'work' }), shelf, new Map()))).toEqual(['a']);
    expect(ids(visibleRows(rows, query({ groupFilter: 'ungrouped' }), shelf, new Map()))).toEqual(['c', 'd', 'b']);
    expect(ids(visibleRows(rows, query({ groupFilter: 'gone' }), shelf, new Map()))).toHaveLength(4);
    expect(ids(visibleRows(rows, query({ search: '未命名' }), shelf, new Map()))).toEqual(['b']);
    expect(ids(visibleRows(rows, query({ search: 'zz', contentMatches: new Set(['d']) }), shelf, new Map()))).toEqual(['d']);
    expect(ids(visibleRows(rows, query({ search: 'zz', contentSearchRunning: true }), shelf, new Map()))).toHaveLength(4);
  });

  it('the recent tab shows at most 8 rows, never-opened samples not at all', () => {
    const many = Array.from({ length: 12 }, (_, i) => row(`d${i}`, `文档${i}`, i));
    const sample = row('sample-x', '示例', 99, { isLocal: false, isBuiltinExample: true });
    const recent = visibleRows([...many, sample], query({ tab: 'recent', sort: 'opened' }), emptyShelf(), new Map([['d3', T0]]));
    expect(recent).toHaveLength(RECENT_LIMIT);
    expect(ids(recent).slice(0, 2)).toEqual(['d3', 'd11']);
    expect(ids(recent)).not.toContain('sample-x');
  });
});

describe('visibleWindow', () => {
  it.each([
    [0, 500, 50, 5000, 1, { start: 0, end: 16 }],
    [10_000, 500, 50, 5000, 1, { start: 194, end: 216 }],
    [249_800, 500, 50, 5000, 1, { start: 4990, end: 5000 }],
    [0, 400, 100, 10, 4, { start: 0, end: 10 }],
    [1000, 300, 100, 100, 4, { start: 16, end: 76 }],
  ])('scrolled to %i in %i px with %i px lines of %i rows, %i a line', (top, height, line, count, perLine, expected) => {
    expect(visibleWindow(top, height, line, count, perLine)).toEqual(expected);
  });
});
