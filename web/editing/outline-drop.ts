// Where rows dragged in the outline would land: before or after the row under the pointer (its
// top or bottom quarter), or as that row's last child (its middle, and always on the first row).
// Rows inside the dragged branches are never targets.

import type { OutlineRow } from './outline-rows';

/** A drop in the outline: under `parentId` at child position `index`, shown at `overId`. */
export interface RowDrop {
  parentId: string;
  index: number;
  overId: string;
  place: 'before' | 'after' | 'inside';
}

/** The ids of the dragged rows and every row under them. */
export function draggedRows(rows: readonly OutlineRow[], ids: readonly string[]): Set<string> {
  const out = new Set<string>();
  const dragged = new Set(ids);
  let depth = -1;
  for (const row of rows) {
    if (depth >= 0 && row.depth > depth) {
      out.add(row.id);
      continue;
    }
    depth = -1;
    if (dragged.has(row.id)) {
      out.add(row.id);
      depth = row.depth;
    }
  }
  return out;
}

/** The drop for the pointer over row `at`, `fraction` of the way down it; null over a dragged row or none. */
export function rowDropTarget(rows: readonly OutlineRow[], at: number, fraction: number, excluded: ReadonlySet<string>): RowDrop | null {
  const row = rows[at];
  if (!row || excluded.has(row.id)) return null;
  if (at === 0 || row.parentId === null || (fraction >= 0.25 && fraction <= 0.75)) {
    return { parentId: row.id, index: Number.MAX_SAFE_INTEGER, overId: row.id, place: 'inside' };
  }
  let index = 0;
  for (let k = 0; k < at; k++) if (rows[k]!.parentId === row.parentId && rows[k]!.depth === row.depth) index++;
  return fraction < 0.25
    ? { parentId: row.parentId, index, overId: row.id, place: 'before' }
    : { parentId: row.parentId, index: index + 1, overId: row.id, place: 'after' };
}
