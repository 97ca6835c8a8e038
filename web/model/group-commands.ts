// Boundaries (frames round a run of siblings) and summaries (a bracket with a summary topic).

import type { CommandContext } from './command-context';
import { success } from './command-context';
import type { CommandFailure, CommandOf, CommandOutcome } from './command-types';
import { fail, isFailure } from './command-types';
import { writeGroups } from './group-repair';
import { BOUNDARY_SHAPES, GROUP_COLOR_PATTERN, readGroups } from './groups';
import { hasOwn, isPlainObject } from './json-data';
import type { SheetState } from './kernel-state';
import type { Boundary, BoundaryShape, SheetGroups, Summary } from './types';

const rejected = (message: string): CommandFailure => fail('COMMAND_REJECTED', message);

function groupIds(groups: SheetGroups): Set<string> {
  return new Set([...groups.boundaries.map((g) => g.id), ...groups.summaries.map((g) => g.id)]);
}

/** The range of a group with its ends in sibling order, or the failure of the range check. */
function checkRange(
  sheet: SheetState,
  parentId: string | null,
  startNodeId: unknown,
  endNodeId: unknown,
): { startNodeId: string; endNodeId: string } | CommandFailure {
  if (parentId === null) {
    if (startNodeId !== sheet.rootNodeId || endNodeId !== sheet.rootNodeId) {
      return rejected('根节点外框的起止节点必须为根节点');
    }
    return { startNodeId: sheet.rootNodeId, endNodeId: sheet.rootNodeId };
  }
  const parent = sheet.nodes.get(parentId);
  if (!parent) return rejected(`父节点 ${parentId} 不存在`);
  const start = parent.children.indexOf(startNodeId as string);
  const end = parent.children.indexOf(endNodeId as string);
  if (typeof startNodeId !== 'string' || typeof endNodeId !== 'string' || start < 0 || end < 0) {
    return rejected('外框或概要的起止节点必须是同一父节点的子节点');
  }
  return start <= end ? { startNodeId, endNodeId } : { startNodeId: endNodeId, endNodeId: startNodeId };
}

function colourError(value: unknown, message: string): CommandFailure | null {
  return typeof value === 'string' && GROUP_COLOR_PATTERN.test(value) ? null : rejected(message);
}

/** Applies `boundary.create`: frames a run of sibling topics. */
export function createBoundary(ctx: CommandContext, command: CommandOf<'boundary.create'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const input: unknown = command.boundary;
  const value: Record<string, unknown> = isPlainObject(input) ? input : {};
  const groups = readGroups(sheet.extensions);
  const idError = ctx.newIdError(value.id, groupIds(groups));
  if (idError) return idError;
  const parentId = value.parentId;
  if (parentId !== null && typeof parentId !== 'string') return rejected(`父节点 ${String(parentId)} 不存在`);
  const range = checkRange(sheet, parentId, value.startNodeId, value.endNodeId);
  if (isFailure(range)) return range;
  const boundary: Boundary = { id: value.id as string, parentId, ...range };
  if (value.title !== undefined) {
    if (typeof value.title !== 'string') return rejected('外框标题必须是字符串');
    if (value.title !== '') boundary.title = value.title;
  }
  if (value.color !== undefined) {
    const error = colourError(value.color, '外框颜色必须是 #RRGGBB');
    if (error) return error;
    boundary.color = value.color as string;
  }
  if (value.shape !== undefined) {
    if (!BOUNDARY_SHAPES.includes(value.shape as BoundaryShape)) return rejected('外框样式无效');
    boundary.shape = value.shape as BoundaryShape;
  }
  writeGroups(ctx, sheet, { boundaries: [...groups.boundaries, boundary], summaries: groups.summaries });
  return success([boundary.startNodeId, boundary.endNodeId]);
}

/** Applies `summary.create`: adds a summary over a run of sibling topics. */
export function createSummary(ctx: CommandContext, command: CommandOf<'summary.create'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const input: unknown = command.summary;
  const value: Record<string, unknown> = isPlainObject(input) ? input : {};
  const groups = readGroups(sheet.extensions);
  const idError = ctx.newIdError(value.id, groupIds(groups));
  if (idError) return idError;
  const parentId = value.parentId;
  if (typeof parentId !== 'string' || parentId === '') return rejected('概要必须归属于一个父节点');
  const range = checkRange(sheet, parentId, value.startNodeId, value.endNodeId);
  if (isFailure(range)) return range;
  if (typeof value.title !== 'string') return rejected('概要标题必须是字符串');
  const summary: Summary = { id: value.id as string, parentId, ...range, title: value.title };
  if (value.color !== undefined) {
    const error = colourError(value.color, '概要颜色必须是 #RRGGBB');
    if (error) return error;
    summary.color = value.color as string;
  }
  writeGroups(ctx, sheet, { boundaries: groups.boundaries, summaries: [...groups.summaries, summary] });
  return success([summary.startNodeId, summary.endNodeId]);
}

/** Applies `boundary.update`: changes a boundary's range, title, colour or shape. */
export function updateBoundary(ctx: CommandContext, command: CommandOf<'boundary.update'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const groups = readGroups(sheet.extensions);
  const index = groups.boundaries.findIndex((g) => g.id === command.boundaryId);
  if (index < 0) return rejected('外框不存在');
  const old = groups.boundaries[index]!;
  const range = checkRange(sheet, old.parentId, command.startNodeId ?? old.startNodeId, command.endNodeId ?? old.endNodeId);
  if (isFailure(range)) return range;
  const next: Boundary = { ...old, ...range };
  if (hasOwn(command, 'title') && command.title !== undefined) {
    if (typeof command.title !== 'string') return rejected('外框标题必须是字符串');
    if (command.title === '') delete next.title;
    else next.title = command.title;
  }
  if (hasOwn(command, 'color') && command.color !== undefined) {
    if (command.color === null) {
      delete next.color;
    } else {
      const error = colourError(command.color, '外框颜色必须是 #RRGGBB');
      if (error) return error;
      next.color = command.color;
    }
  }
  if (hasOwn(command, 'shape') && command.shape !== undefined) {
    if (!BOUNDARY_SHAPES.includes(command.shape)) return rejected('外框样式无效');
    next.shape = command.shape;
  }
  const boundaries = groups.boundaries.slice();
  boundaries[index] = next;
  writeGroups(ctx, sheet, { boundaries, summaries: groups.summaries });
  return success([old.startNodeId, old.endNodeId, next.startNodeId, next.endNodeId]);
}

/** Applies `summary.update`: changes a summary's range, title or colour. */
export function updateSummary(ctx: CommandContext, command: CommandOf<'summary.update'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const groups = readGroups(sheet.extensions);
  const index = groups.summaries.findIndex((g) => g.id === command.summaryId);
  if (index < 0) return rejected('概要不存在');
  const old = groups.summaries[index]!;
  const range = checkRange(sheet, old.parentId, command.startNodeId ?? old.startNodeId, command.endNodeId ?? old.endNodeId);
  if (isFailure(range)) return range;
  const next: Summary = { ...old, ...range };
  if (command.title !== undefined) {
    if (typeof command.title !== 'string') return rejected('概要标题必须是字符串');
    next.title = command.title;
  }
  if (command.color !== undefined) {
    if (command.color === null) {
      delete next.color;
    } else {
      const error = colourError(command.color, '概要颜色必须是 #RRGGBB');
      if (error) return error;
      next.color = command.color;
    }
  }
  const summaries = groups.summaries.slice();
  summaries[index] = next;
  writeGroups(ctx, sheet, { boundaries: groups.boundaries, summaries });
  return success([old.startNodeId, old.endNodeId, next.startNodeId, next.endNodeId]);
}

/** Applies `boundary.delete`: removes a boundary. */
export function deleteBoundary(ctx: CommandContext, command: CommandOf<'boundary.delete'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const groups = readGroups(sheet.extensions);
  const old = groups.boundaries.find((g) => g.id === command.boundaryId);
  if (!old) return rejected('外框不存在');
  writeGroups(ctx, sheet, { boundaries: groups.boundaries.filter((g) => g !== old), summaries: groups.summaries });
  return success([old.startNodeId, old.endNodeId]);
}

/** Applies `summary.delete`: removes a summary. */
export function deleteSummary(ctx: CommandContext, command: CommandOf<'summary.delete'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const groups = readGroups(sheet.extensions);
  const old = groups.summaries.find((g) => g.id === command.summaryId);
  if (!old) return rejected('概要不存在');
  writeGroups(ctx, sheet, { boundaries: groups.boundaries, summaries: groups.summaries.filter((g) => g !== old) });
  return success([old.startNodeId, old.endNodeId]);
}
