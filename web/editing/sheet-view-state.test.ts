import { describe, expect, it } from 'vitest';
import { documentOf } from '../test-fixtures/editing-documents';
import type { SheetViewState } from './sheet-view-state';
import { EMPTY_SHEET_VIEW, repairViewState, toggleCollapsed, withSelection } from './sheet-view-state';

// r ─ a ─ a1, a2
//   ├ b ─ b1 ─ b11
//   └ c
const BEFORE = documentOf(`
r: a b c
a: a1 a2
b: b1
b1: b11
`).sheets[0]!;

const state = (fields: Partial<SheetViewState>): SheetViewState => ({ ...EMPTY_SHEET_VIEW, ...fields });

describe('toggleCollapsed', () => {
  it('hands the selection hidden by a collapse to the collapsed topic, and leaves leaves alone', () => {
    const collapsed = toggleCollapsed(withSelection(EMPTY_SHEET_VIEW, ['a1', 'c']), BEFORE, 'a');
    expect(collapsed).toMatchObject({ selection: ['c', 'a'], collapsed: new Set(['a']) });
    expect(toggleCollapsed(collapsed, BEFORE, 'a')).toMatchObject({ selection: ['c', 'a'], collapsed: new Set() });
    const leaf = withSelection(EMPTY_SHEET_VIEW, ['c']);
    expect(toggleCollapsed(leaf, BEFORE, 'c')).toBe(leaf);
  });
});

describe('repairViewState', () => {
  const present = (removed: string[]) => (id: string) => BEFORE.nodes.some((n) => n.id === id) && !removed.includes(id);

  it('keeps the very record when nothing it names disappeared', () => {
    const kept = state({ selection: ['a1'], focusRootId: 'a', editingNodeId: 'a1', collapsed: new Set(['b']) });
    expect(repairViewState(kept, present(['c']), BEFORE, 'r')).toBe(kept);
  });

  it('moves selection and focus to the nearest survivors, ends editing and forgets collapsed topics', () => {
    const before = state({ selection: ['b11'], anchor: 'b11', focusRootId: 'b1', editingNodeId: 'b11', collapsed: new Set(['b1', 'a']) });
    expect(repairViewState(before, present(['b', 'b1', 'b11']), BEFORE, 'r')).toEqual({
      selection: ['c'],
      anchor: 'b11',
      focusRootId: null,
      editingNodeId: null,
      collapsed: new Set(['a']),
      item: null,
    });
    // Deleting a2 keeps its surviving partner in a multiple selection; the focus inside a stays.
    expect(repairViewState(state({ selection: ['a1', 'a2'], focusRootId: 'a' }), present(['a2']), BEFORE, 'r')).toMatchObject({
      selection: ['a1'],
      focusRootId: 'a',
    });
    // Without the sheet as it was, the root takes the selection.
    expect(repairViewState(state({ selection: ['a2'] }), present(['a2']), null, 'r').selection).toEqual(['r']);
  });
});
