// The one home of a window's view state: one record per sheet. The editor controller owns it and
// is its only writer; the map, the outline and the title editor draw what it holds.

import type { SheetViewState } from './sheet-view-state';
import { EMPTY_SHEET_VIEW } from './sheet-view-state';

/** The view states of every sheet shown in one window, with change listeners. */
export class ViewStateStore {
  private readonly states = new Map<string, SheetViewState>();
  private readonly listeners = new Set<() => void>();

  /** A sheet's state; the empty state for a sheet not shown yet. */
  get(sheetId: string): SheetViewState {
    return this.states.get(sheetId) ?? EMPTY_SHEET_VIEW;
  }

  /** Replaces a sheet's state; listeners hear of it only when the record is a new one. */
  set(sheetId: string, next: SheetViewState): void {
    if (this.get(sheetId) === next) return;
    this.states.set(sheetId, next);
    for (const listener of this.listeners) listener();
  }

  /** Calls the listener after every change; answers the function that stops it. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}
