// Keeping boundaries and summaries pointing at real siblings after topics are deleted or moved.

import type { CommandContext } from './command-context';
import { GROUPS_EXTENSION } from './extension-keys';
import { readGroups } from './groups';
import type { SheetState } from './kernel-state';
import type { Boundary, JsonValue, SheetGroups, Summary } from './types';

/** What a deletion or move changed, for mending the groups of a sheet. */
export interface GroupRepair {
  /** Topics that left the sheet (or, for a move, the parent). */
  removed: ReadonlySet<string>;
  /** Child lists of the parents that changed, as they were before the change. */
  childrenBefore: ReadonlyMap<string, readonly string[]>;
  /** When set, only groups under this parent are repaired. */
  onlyParentId?: string;
}

/** Stores a sheet's groups, removing the payload when there are none. */
export function writeGroups(ctx: CommandContext, sheet: SheetState, groups: SheetGroups): void {
  const empty = groups.boundaries.length === 0 && groups.summaries.length === 0;
  const payload = { boundaries: groups.boundaries, summaries: groups.summaries };
  ctx.setSheetExtension(sheet, GROUPS_EXTENSION, empty ? undefined : (payload as unknown as JsonValue));
}

/** Narrows or drops the boundaries and summaries whose topics left their parent. */
export function repairGroups(ctx: CommandContext, sheet: SheetState, repair: GroupRepair): void {
  const groups = readGroups(sheet.extensions);
  if (groups.boundaries.length === 0 && groups.summaries.length === 0) return;
  let changed = false;
  const repairOne = <G extends Boundary | Summary>(group: G): G | undefined => {
    const next = repairGroup(sheet, group, repair);
    if (next !== group) changed = true;
    return next;
  };
  const boundaries = groups.boundaries.map(repairOne).filter((g): g is Boundary => g !== undefined);
  const summaries = groups.summaries.map(repairOne).filter((g): g is Summary => g !== undefined);
  if (changed) writeGroups(ctx, sheet, { boundaries, summaries });
}

/** The group itself when untouched, a copy with new ends, or undefined when it must go. */
function repairGroup<G extends Boundary | Summary>(sheet: SheetState, group: G, repair: GroupRepair): G | undefined {
  if (group.parentId === null) return group; // a frame round the root stays
  if (repair.onlyParentId !== undefined && group.parentId !== repair.onlyParentId) return group;
  const parent = sheet.nodes.get(group.parentId);
  if (!parent || repair.removed.has(group.parentId)) return undefined;
  const before = repair.childrenBefore.get(group.parentId) ?? parent.children;
  const start = before.indexOf(group.startNodeId);
  const end = before.indexOf(group.endNodeId);
  if (start < 0 || end < 0) return undefined;
  const current = new Set(parent.children);
  const kept = new Set<string>();
  for (let i = Math.min(start, end); i <= Math.max(start, end); i += 1) {
    const id = before[i]!;
    if (!repair.removed.has(id) && current.has(id)) kept.add(id);
  }
  if (kept.size === 0) return undefined;
  const ordered = parent.children.filter((id) => kept.has(id));
  const startNodeId = ordered[0]!;
  const endNodeId = ordered[ordered.length - 1]!;
  if (startNodeId === group.startNodeId && endNodeId === group.endNodeId) return group;
  return { ...group, startNodeId, endNodeId };
}
