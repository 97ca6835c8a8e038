// What one sheet's views show besides the document: the selection, the topic whose title is
// being edited, the focused branch and the collapsed topics. It belongs to the window, never to
// the document, and both views (map and outline) draw the same state. Every change makes a new
// record, so a view can tell by identity what changed (the map re-lays only when `collapsed`
// changes, and only re-marks boxes when `selection` does).

import { readGroups, type Sheet } from '../model';
import { subtreeIds } from './outline-rows';
import { fallbackSelection, focusRootAfterRemoval } from './selection-rules';
import { indexSheet } from './sheet-index';

/** A selectable thing on the map other than a topic. */
export interface MapItem {
  readonly kind: 'relation' | 'boundary' | 'summary';
  readonly id: string;
  /** For a relation reached from a topic by keyboard: that topic, whose relations Tab steps through. */
  readonly via?: string;
}

/** One sheet's view state. */
export interface SheetViewState {
  /** Selected topics; the last one is the primary topic that commands act on. */
  readonly selection: readonly string[];
  /** The topic an extended selection grows from. */
  readonly anchor: string | null;
  /** The topic whose title is being edited, or null. */
  readonly editingNodeId: string | null;
  /** The root of the focused branch, or null for the whole sheet. */
  readonly focusRootId: string | null;
  /** Topics whose children are hidden. */
  readonly collapsed: ReadonlySet<string>;
  /** The selected relation, boundary or summary; never together with selected topics. */
  readonly item: MapItem | null;
}

/** The state of a sheet nobody has touched yet. */
export const EMPTY_SHEET_VIEW: SheetViewState = {
  selection: [],
  anchor: null,
  editingNodeId: null,
  focusRootId: null,
  collapsed: new Set(),
  item: null,
};

/** The topic commands act on: the last one selected. */
export function primaryTopic(state: SheetViewState): string | null {
  return state.selection[state.selection.length - 1] ?? null;
}

/** A new selection, anchored at its first topic; a selected relation or group is let go. */
export function withSelection(state: SheetViewState, ids: readonly string[]): SheetViewState {
  return { ...state, selection: ids, anchor: ids[0] ?? null, item: null };
}

/** Selects a relation, boundary or summary instead of topics (or nothing with null). */
export function withItem(state: SheetViewState, item: MapItem | null): SheetViewState {
  return { ...state, selection: [], anchor: null, item };
}

/** Whether the sheet still holds the item. */
export function itemExists(sheet: Sheet, item: MapItem): boolean {
  if (item.kind === 'relation') return (sheet.relations ?? []).some((r) => r.id === item.id);
  const groups = readGroups(sheet.extensions);
  return (item.kind === 'boundary' ? groups.boundaries : groups.summaries).some((g) => g.id === item.id);
}

/** A Ctrl-click: adds the topic to the selection, or takes it out when it is already in. */
export function toggleInSelection(state: SheetViewState, id: string): SheetViewState {
  const selection = state.selection.includes(id) ? state.selection.filter((s) => s !== id) : [...state.selection, id];
  return withSelection(state, selection);
}

/** Expands the given topics; the same record when none of them was collapsed. */
export function expandTopics(state: SheetViewState, ids: readonly string[]): SheetViewState {
  if (!ids.some((id) => state.collapsed.has(id))) return state;
  const collapsed = new Set(state.collapsed);
  for (const id of ids) collapsed.delete(id);
  return { ...state, collapsed };
}

/**
 * Collapses or expands a topic; a topic without children does not collapse. Selected topics that
 * the collapse hides give way to the collapsed topic, so that the selection stays visible.
 */
export function toggleCollapsed(state: SheetViewState, sheet: Sheet, id: string): SheetViewState {
  if (state.collapsed.has(id)) {
    const collapsed = new Set(state.collapsed);
    collapsed.delete(id);
    return { ...state, collapsed };
  }
  const node = indexSheet(sheet).nodes.get(id);
  if (!node || node.children.length === 0) return state;
  const collapsed = new Set(state.collapsed);
  collapsed.add(id);
  const hidden = subtreeIds(sheet, node.children);
  const kept = state.selection.filter((s) => !hidden.has(s));
  if (kept.length === state.selection.length) return { ...state, collapsed };
  return { ...withSelection(state, kept.includes(id) ? kept : [...kept, id]), collapsed };
}

/**
 * Keeps a sheet's view state valid after a change (an edit, undo, redo or a change from another
 * window): selected topics that disappeared give way to the nearest surviving sibling or ancestor,
 * as for a remote removal, and so does a focused branch; an edited topic that disappeared ends
 * editing; collapsed topics that disappeared are forgotten. `before` is the same sheet before the
 * change, when known; without it the selection falls back to the root. The same record when
 * nothing was lost, which is the common case and costs no allocation beyond the check.
 */
export function repairViewState(
  state: SheetViewState,
  present: (id: string) => boolean,
  before: Sheet | null,
  rootId: string,
): SheetViewState {
  const { selection, focusRootId, editingNodeId, collapsed } = state;
  let lostSelection = false;
  for (const id of selection) if (!present(id)) lostSelection = true;
  const lostFocus = focusRootId !== null && !present(focusRootId);
  const lostEditing = editingNodeId !== null && !present(editingNodeId);
  let lostCollapsed = false;
  for (const id of collapsed) if (!present(id)) lostCollapsed = true;
  if (!lostSelection && !lostFocus && !lostEditing && !lostCollapsed) return state;

  // What disappeared, measured against the sheet as it was.
  const removed = before && (lostSelection || lostFocus) ? subtreeIds(before, before.nodes.map((n) => n.id).filter((id) => !present(id))) : new Set<string>();
  let next = state;
  if (lostSelection) {
    const kept = selection.filter(present);
    const primary = selection[selection.length - 1];
    const fallback = primary !== undefined && before ? fallbackSelection(before, primary, removed) : rootId;
    next = { ...next, selection: kept.length > 0 ? kept : [present(fallback) ? fallback : rootId] };
  }
  if (lostFocus) {
    const focus = before ? focusRootAfterRemoval(before, focusRootId, removed) : null;
    next = { ...next, focusRootId: focus !== null && present(focus) ? focus : null };
  }
  if (lostEditing) next = { ...next, editingNodeId: null };
  if (lostCollapsed) next = { ...next, collapsed: new Set([...collapsed].filter(present)) };
  return next;
}
