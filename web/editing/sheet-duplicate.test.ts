import { describe, expect, it } from 'vitest';
import { outlineRows } from './outline-rows';
import { sessionOf } from '../test-fixtures/editing-documents';

const TREE = `
r: a b
a: a1
`;

function titles(session: ReturnType<typeof sessionOf>): string[] {
  return outlineRows(session.sheet, null, new Set()).map((row) => `${'  '.repeat(row.depth)}${session.kernel.getNode(session.sheetId, row.id)!.title}`);
}

describe('duplicateSheet', () => {
  it('copies the tree under new ids in one undo step and shows the copy', () => {
    const session = sessionOf(TREE);
    const original = session.sheetId;
    const before = titles(session);
    expect(session.duplicateSheet(original, '副本').ok).toBe(true);
    expect(session.sheetId).not.toBe(original);
    expect(session.sheet.title).toBe('副本');
    expect(titles(session)).toEqual(before);
    const copiedIds = new Set(session.sheet.nodes.map((n) => n.id));
    expect(session.document.sheets[0]!.nodes.some((n) => copiedIds.has(n.id))).toBe(false);

    session.undo();
    expect(session.document.sheets.map((s) => s.id)).toEqual([original]);
  });

  it('copies a sheet whose root has no children', () => {
    const session = sessionOf('r:');
    expect(session.duplicateSheet(session.sheetId, '副本').ok).toBe(true);
    expect(session.document.sheets).toHaveLength(2);
  });
});
