// Per-sheet view state of a workspace: collapsed topics and selection. It belongs to this window,
// never to the document.

export interface SheetViewState {
  collapsed: ReadonlySet<string>;
  selection: readonly string[];
}

export const EMPTY_SHEET_VIEW: SheetViewState = { collapsed: new Set(), selection: [] };

/**
 * Collapses or expands a topic. Selected topics that the collapse hides give way to the collapsed
 * topic, so that the selection stays visible.
 */
export function toggleCollapsed(state: SheetViewState, id: string, isDescendant: (id: string) => boolean): SheetViewState {
  const collapsed = new Set(state.collapsed);
  if (collapsed.has(id)) {
    collapsed.delete(id);
    return { ...state, collapsed };
  }
  collapsed.add(id);
  const kept = state.selection.filter((s) => !isDescendant(s));
  const selection = kept.length < state.selection.length && !kept.includes(id) ? [...kept, id] : kept;
  return { collapsed, selection };
}
