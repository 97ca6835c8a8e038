// Commands on relations: the free lines between two topics of a sheet.

import type { CommandContext } from './command-context';
import { success, textError, withExtension } from './command-context';
import type { CommandFailure, CommandOf, CommandOutcome } from './command-types';
import { fail, isFailure } from './command-types';
import { CURVE_EXTENSION } from './extension-keys';
import { cloneJson, hasOwn, isJsonData, isPlainObject } from './json-data';
import type { SheetState } from './kernel-state';
import { checkRelationCurve } from './relation-curve';
import type { JsonValue, Relation } from './types';

const SELF_RELATION = '关系不能指向节点自身';

/** Applies `relation.create`: draws a relation between two topics of a sheet. */
export function createRelation(ctx: CommandContext, command: CommandOf<'relation.create'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const { from, to } = command;
  if (typeof from !== 'string' || typeof to !== 'string' || !sheet.nodes.has(from) || !sheet.nodes.has(to)) {
    return fail('NODE_NOT_FOUND', '关系的两端都必须是当前图页上的节点');
  }
  if (from === to) return fail('COMMAND_REJECTED', SELF_RELATION);
  const idError = ctx.newIdError(command.relationId);
  if (idError) return idError;
  if (command.label !== undefined) {
    const labelError = textError(command.label, 'label');
    if (labelError) return labelError;
  }
  const relation: Relation = { id: command.relationId, from, to };
  if (command.label !== undefined) relation.label = command.label;
  ctx.tx.set(sheet, 'relations', [...sheet.relations, relation]);
  ctx.addId(relation.id);
  return success([from, to]);
}

const RELATION_FIELDS = ['id', 'from', 'to', 'label', 'extensions'];

/** Applies `relation.restore`: puts a removed relation back as it was. */
export function restoreRelation(ctx: CommandContext, command: CommandOf<'relation.restore'>): CommandOutcome {
  const sheet = typeof command.sheetId === 'string' ? ctx.state.sheets.get(command.sheetId) : undefined;
  if (!sheet) return fail('SHEET_NOT_FOUND', '恢复关联的图页不存在');
  const record: unknown = command.relation;
  const invalid = fail('COMMAND_REJECTED', '恢复关联的端点或元数据无效');
  if (!isPlainObject(record) || !isJsonData(record)) return invalid;
  if (record.from === record.to) return fail('COMMAND_REJECTED', SELF_RELATION);
  const idError = ctx.newIdError(record.id);
  if (idError) return idError;
  // Only relation fields, so that what the validation sees is exactly what is kept.
  if (Object.keys(record).some((key) => !RELATION_FIELDS.includes(key))) return invalid;
  if (record.extensions !== undefined && !isPlainObject(record.extensions)) return invalid;
  const relation = cloneJson(record) as unknown as Relation;
  ctx.tx.set(sheet, 'relations', [...sheet.relations, relation]);
  ctx.addId(relation.id);
  if (!ctx.documentIsValid()) return invalid;
  return success([relation.from, relation.to]);
}

function findRelation(
  ctx: CommandContext,
  sheetId: unknown,
  relationId: unknown,
): { sheet: SheetState; index: number; relation: Relation } | CommandFailure {
  const sheet = ctx.sheet(sheetId);
  if (isFailure(sheet)) return sheet;
  const index = sheet.relations.findIndex((r) => r.id === relationId);
  if (index < 0) return fail('COMMAND_REJECTED', '关系不存在');
  return { sheet, index, relation: sheet.relations[index]! };
}

function replaceRelation(ctx: CommandContext, sheet: SheetState, index: number, relation: Relation | undefined): void {
  const next = sheet.relations.slice();
  if (relation) next[index] = relation;
  else next.splice(index, 1);
  ctx.tx.set(sheet, 'relations', next);
}

/** Applies `relation.delete`: removes a relation. */
export function deleteRelation(ctx: CommandContext, command: CommandOf<'relation.delete'>): CommandOutcome {
  const found = findRelation(ctx, command.sheetId, command.relationId);
  if (isFailure(found)) return found;
  replaceRelation(ctx, found.sheet, found.index, undefined);
  ctx.removeId(found.relation.id);
  return success([found.relation.from, found.relation.to]);
}

/** Applies `relation.setLabel`: sets or removes a relation's label. */
export function setRelationLabel(ctx: CommandContext, command: CommandOf<'relation.setLabel'>): CommandOutcome {
  const found = findRelation(ctx, command.sheetId, command.relationId);
  if (isFailure(found)) return found;
  const error = textError(command.label, 'label');
  if (error) return error;
  const next: Relation = { ...found.relation };
  if (command.label === '') delete next.label;
  else next.label = command.label;
  replaceRelation(ctx, found.sheet, found.index, next);
  return success([found.relation.from, found.relation.to]);
}

/** Applies `relation.setCurve`: sets or removes a relation's hand-shaped curve. */
export function setRelationCurve(ctx: CommandContext, command: CommandOf<'relation.setCurve'>): CommandOutcome {
  const found = findRelation(ctx, command.sheetId, command.relationId);
  if (isFailure(found)) return found;
  let value: JsonValue | undefined;
  if (command.curve !== null) {
    const checked = checkRelationCurve(command.curve);
    if (!checked.ok) return fail('COMMAND_REJECTED', checked.message);
    value = checked.curve as unknown as JsonValue;
  }
  const next: Relation = { ...found.relation };
  const extensions = withExtension(next.extensions, CURVE_EXTENSION, value);
  if (extensions) next.extensions = extensions;
  else if (hasOwn(next, 'extensions')) delete next.extensions;
  replaceRelation(ctx, found.sheet, found.index, next);
  return success([found.relation.from, found.relation.to]);
}
