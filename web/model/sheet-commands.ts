// Commands on sheets: creating, naming, laying out, moving and deleting them.

import type { CommandContext } from './command-context';
import { success, textError } from './command-context';
import { checkSheetLayout } from './command-checks';
import type { CommandOf, CommandOutcome } from './command-types';
import { fail, isFailure } from './command-types';
import { LAYOUT_EXTENSION } from './extension-keys';
import type { SheetState } from './kernel-state';
import { basicDirectionOf, isValidLayoutSpec } from './layout-extension';
import type { SheetLayout } from './types';

const DEFAULT_LAYOUT: SheetLayout = { type: 'mindmap', direction: 'right' };

/** Applies `sheet.create`: adds a sheet with a single root topic. */
export function createSheet(ctx: CommandContext, command: CommandOf<'sheet.create'>): CommandOutcome {
  const sheetIdError = ctx.newIdError(command.sheetId);
  if (sheetIdError) return sheetIdError;
  const rootIdError = ctx.newIdError(command.rootNodeId);
  if (rootIdError) return rootIdError;
  if (command.sheetId === command.rootNodeId) return fail('DUPLICATE_ID', '图页与根节点不能使用同一业务 ID');
  const layout = checkSheetLayout(command.layout === undefined ? DEFAULT_LAYOUT : command.layout);
  if (!layout.ok) return fail('COMMAND_REJECTED', layout.message);
  const titleError = textError(command.title, 'title') ?? textError(command.rootTitle, 'rootTitle');
  if (titleError) return titleError;
  const root = command.rootNodeId;
  const sheet: SheetState = {
    id: command.sheetId,
    title: command.title,
    rootNodeId: root,
    layout: layout.value,
    nodes: new Map([[root, { id: root, title: command.rootTitle, children: [], parentId: null }]]),
    relations: [],
  };
  ctx.tx.markCreated(sheet);
  for (const node of sheet.nodes.values()) ctx.tx.markCreated(node);
  ctx.tx.mapSet(ctx.state.sheets, sheet.id, sheet);
  ctx.tx.set(ctx.state, 'sheetOrder', [...ctx.state.sheetOrder, sheet.id]);
  ctx.addId(sheet.id);
  ctx.addId(root);
  return success([root], root);
}

/** Applies `sheet.rename`: replaces a sheet's title. */
export function renameSheet(ctx: CommandContext, command: CommandOf<'sheet.rename'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const error = textError(command.title, 'title');
  if (error) return error;
  ctx.tx.set(sheet, 'title', command.title);
  return success([]);
}

/** Applies `sheet.setLayout`: replaces the stored core layout of a sheet. */
export function setSheetLayout(ctx: CommandContext, command: CommandOf<'sheet.setLayout'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const layout = checkSheetLayout(command.layout);
  if (!layout.ok) return fail('COMMAND_REJECTED', layout.message);
  ctx.tx.set(sheet, 'layout', layout.value);
  // The basic layout wins over any structure set before.
  ctx.setSheetExtension(sheet, LAYOUT_EXTENSION, undefined);
  return success([]);
}

/** Applies `sheet.setStructure`: draws the sheet in another structure and direction. */
export function setSheetStructure(ctx: CommandContext, command: CommandOf<'sheet.setStructure'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const spec = command.spec;
  if (!isValidLayoutSpec(spec)) return fail('COMMAND_REJECTED', '图页结构或方向组合无效');
  ctx.tx.set(sheet, 'layout', { type: 'mindmap', direction: basicDirectionOf(spec.direction) });
  ctx.setSheetExtension(sheet, LAYOUT_EXTENSION, { structure: spec.structure, direction: spec.direction });
  return success([]);
}

/** Applies `sheet.delete`: removes a sheet unless it is the last. */
export function deleteSheet(ctx: CommandContext, command: CommandOf<'sheet.delete'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const order = ctx.state.sheetOrder;
  if (order.length <= 1) return fail('COMMAND_REJECTED', '至少需要保留一个图页');
  const at = order.indexOf(sheet.id);
  const neighbourId = order[at + 1] ?? order[at - 1]!;
  const focus = ctx.state.sheets.get(neighbourId)!.rootNodeId;
  const nodeIds = [...sheet.nodes.keys()];
  for (const id of nodeIds) ctx.removeId(id);
  for (const relation of sheet.relations) ctx.removeId(relation.id);
  ctx.removeId(sheet.id);
  ctx.tx.mapDelete(ctx.state.sheets, sheet.id);
  ctx.tx.set(ctx.state, 'sheetOrder', order.filter((id) => id !== sheet.id));
  return success(nodeIds, focus);
}

/** Applies `sheet.move`: puts a sheet at `index` in the sheet order (clamped to the last place). */
export function moveSheet(ctx: CommandContext, command: CommandOf<'sheet.move'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  if (!Number.isSafeInteger(command.index) || command.index < 0) return fail('INVALID_PLACEMENT', '位置索引必须是非负整数');
  const rest = ctx.state.sheetOrder.filter((id) => id !== sheet.id);
  const at = Math.min(command.index, rest.length);
  if (ctx.state.sheetOrder[at] === sheet.id) return success([]);
  ctx.tx.set(ctx.state, 'sheetOrder', [...rest.slice(0, at), sheet.id, ...rest.slice(at)]);
  return success([]);
}
