import { describe, expect, it } from 'vitest';
import { recentDocumentsOf } from './recent-documents';

const entry = (documentId: string, title: string) => ({ documentId, title, updatedAt: '2026-01-01T00:00:00.000Z', isBuiltinExample: false });

describe('recent documents of the library', () => {
  it('lists stored documents by their last opening, newest first, at most six', () => {
    const entries = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'].map((id) => entry(id, id.toUpperCase()));
    const times = new Map([
      ['a', 10],
      ['gone', 99],
      ['b', 30],
      ['c', 20],
      ['d', 5],
      ['e', 6],
      ['f', 7],
      ['g', 8],
    ]);
    expect(recentDocumentsOf(entries, times)).toEqual(['B', 'C', 'A', 'G', 'F', 'E'].map((title) => ({ id: title.toLowerCase(), title })));
    expect(recentDocumentsOf(entries, new Map())).toEqual([]);
  });
});
