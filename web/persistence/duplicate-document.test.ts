import { describe, expect, it } from 'vitest';
import type { Document, Sheet } from '../model/index';
import { GROUPS_EXTENSION, validateDocument } from '../model/index';
import { counterIds, documentOf } from '../test-fixtures/editing-documents';
import { duplicateDocument } from './duplicate-document';

/** Two sheets: the first with a relation, a boundary, a summary, and a summary over a topic of the second sheet. */
function original(): Document {
  const first = documentOf('r: a b\na: a1 a2');
  const second = documentOf('s: t', {}, 'other').sheets[0]!;
  const sheet: Sheet = {
    ...first.sheets[0]!,
    relations: [{ id: 'rel', from: 'a1', to: 'b', label: '关系' }],
    extensions: {
      [GROUPS_EXTENSION]: {
        boundaries: [{ id: 'b1', parentId: 'a', startNodeId: 'a1', endNodeId: 'a2', title: '框' }],
        summaries: [
          { id: 's1', parentId: 'r', startNodeId: 'a', endNodeId: 'b', title: '概要' },
          { id: 's2', parentId: 'r', startNodeId: 't', endNodeId: 'b', title: '别处' },
        ],
      },
    },
  };
  return { ...first, title: '原稿', sheets: [sheet, { ...second, id: 'sheet-2', extensions: { [GROUPS_EXTENSION]: { boundaries: [], summaries: [{ id: 's3', parentId: 'r', startNodeId: 'a', endNodeId: 'a', title: 'x' }] } } }] };
}

describe('duplicateDocument', () => {
  it('gives every record a new id and carries every reference through the table', () => {
    const source = original();
    const copy = duplicateDocument(source, { ids: counterIds(), now: Date.parse('2026-05-01T00:00:00Z') });
    expect(validateDocument(copy).ok).toBe(true);
    expect([copy.documentId, copy.title, copy.createdAt, copy.updatedAt]).toEqual(['doc-1', '原稿 副本', '2026-05-01T00:00:00.000Z', '2026-05-01T00:00:00.000Z']);
    const sheet = copy.sheets[0]!;
    const byTitle = new Map(sheet.nodes.map((node) => [node.title, node]));
    const oldIds = new Set(source.sheets.flatMap((s) => [s.id, ...s.nodes.map((n) => n.id)]));
    expect(copy.sheets.flatMap((s) => [s.id, ...s.nodes.map((n) => n.id)]).filter((id) => oldIds.has(id))).toEqual([]);
    expect(sheet.rootNodeId).toBe(byTitle.get('r')!.id);
    expect(byTitle.get('a')!.children).toEqual([byTitle.get('a1')!.id, byTitle.get('a2')!.id]);
    expect(sheet.relations).toEqual([{ id: expect.stringMatching(/^relation-/), from: byTitle.get('a1')!.id, to: byTitle.get('b')!.id, label: '关系' }]);
    const groups = sheet.extensions![GROUPS_EXTENSION] as { boundaries: Array<Record<string, unknown>>; summaries: Array<Record<string, unknown>> };
    expect(groups.boundaries).toEqual([{ id: expect.stringMatching(/^bnd-/), parentId: byTitle.get('a')!.id, startNodeId: byTitle.get('a1')!.id, endNodeId: byTitle.get('a2')!.id, title: '框' }]);
    // The summary over a topic of the other sheet is dropped.
    expect(groups.summaries.map((s) => s.title)).toEqual(['概要']);
    expect(groups.summaries[0]!.id).toMatch(/^sum-/);
    // A sheet left with no group at all loses the extension key.
    expect(copy.sheets[1]!.extensions).toEqual({});
    // The original is untouched.
    expect(source).toEqual(original());
  });

  it('takes a given title', () => {
    expect(duplicateDocument(original(), { title: '新名' }).title).toBe('新名');
  });
});
