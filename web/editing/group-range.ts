// Which run of siblings a new boundary or summary covers, from the selected topics; and which
// groups a topic lies in.

import type { Boundary, Sheet, SheetGroups, Summary } from '../model';
import { indexSheet } from './sheet-index';

type SheetLike = Pick<Sheet, 'rootNodeId' | 'nodes'>;

/** The siblings a group spans: their parent and the first and last of them in child order. */
export interface GroupRange {
  parentId: string | null;
  startNodeId: string;
  endNodeId: string;
}

/** Said when the selected topics do not share one parent. */
export const NOT_SIBLINGS = '请选择同一父节点下的节点';
/** Said when a summary is asked for the root alone. */
export const ROOT_SUMMARY = '根节点不能添加概要';

/**
 * The range over the selected topics: the root alone gives a frame round the whole map (a
 * boundary only); otherwise the topics must be siblings, and the range runs from the first of
 * them to the last in child order.
 */
export function groupRange(sheet: SheetLike, ids: readonly string[], kind: 'boundary' | 'summary'): { ok: true; range: GroupRange } | { ok: false; message: string } {
  const { nodes, parents } = indexSheet(sheet);
  const present = [...new Set(ids)].filter((id) => nodes.has(id));
  if (present.length === 0) return { ok: false, message: '没有选中的节点' };
  if (present.length === 1 && present[0] === sheet.rootNodeId) {
    if (kind === 'summary') return { ok: false, message: ROOT_SUMMARY };
    return { ok: true, range: { parentId: null, startNodeId: sheet.rootNodeId, endNodeId: sheet.rootNodeId } };
  }
  const parentId = parents.get(present[0]!);
  if (parentId === null || parentId === undefined || present.some((id) => parents.get(id) !== parentId)) return { ok: false, message: NOT_SIBLINGS };
  const siblings = nodes.get(parentId)?.children ?? [];
  const at = present.map((id) => siblings.indexOf(id)).sort((a, b) => a - b);
  return { ok: true, range: { parentId, startNodeId: siblings[at[0]!]!, endNodeId: siblings[at[at.length - 1]!]! } };
}

/** Whether a group's run of siblings holds the topic itself (a frame round the root holds only the root). */
export function groupHolds(sheet: SheetLike, group: Boundary | Summary, id: string): boolean {
  if (group.parentId === null) return id === sheet.rootNodeId;
  const { nodes, parents } = indexSheet(sheet);
  if (parents.get(id) !== group.parentId) return false;
  const siblings = nodes.get(group.parentId)?.children ?? [];
  const a = siblings.indexOf(group.startNodeId);
  const b = siblings.indexOf(group.endNodeId);
  const at = siblings.indexOf(id);
  return a >= 0 && b >= 0 && at >= Math.min(a, b) && at <= Math.max(a, b);
}

/** The boundaries or summaries whose range holds the topic. */
export function groupsHolding(sheet: SheetLike, groups: SheetGroups, kind: 'boundary' | 'summary', id: string): (Boundary | Summary)[] {
  const list: readonly (Boundary | Summary)[] = kind === 'boundary' ? groups.boundaries : groups.summaries;
  return list.filter((g) => groupHolds(sheet, g, id));
}
