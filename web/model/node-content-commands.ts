// Commands that change what one topic holds: title, note, style, links, layout, pictures, offset
// and AI data. Each touches one record only.

import type { CommandContext } from './command-context';
import { success, textError } from './command-context';
import { AI_DATA_MESSAGE, checkLinks, checkNodeStyle, checkNote } from './command-checks';
import type { CommandOf, CommandOutcome } from './command-types';
import { fail, isFailure } from './command-types';
import { AI_EXTENSION, CANVAS_EXTENSION, IMAGE_LAYOUT_EXTENSION, LAYOUT_EXTENSION } from './extension-keys';
import { checkImageLayout } from './image-layout';
import { cloneJson, isJsonData, isPlainObject, ownValue } from './json-data';
import { isValidLayoutSpec } from './layout-extension';
import type { JsonValue } from './types';

/** The largest manual offset of a topic on either axis, in canvas units. */
export const CANVAS_OFFSET_LIMIT = 100000;

/** Applies `node.setTitle`: replaces a topic's title. */
export function setTitle(ctx: CommandContext, command: CommandOf<'node.setTitle'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  const error = textError(command.title, 'title');
  if (error) return error;
  ctx.updateNode(found.node, { title: command.title });
  return success([found.node.id], found.node.id);
}

/** Applies `node.setNote`: sets or removes a topic's note. */
export function setNote(ctx: CommandContext, command: CommandOf<'node.setNote'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  let note;
  if (command.note !== null) {
    const checked = checkNote(command.note);
    if (!checked.ok) return fail('COMMAND_REJECTED', checked.message);
    note = checked.value;
  }
  ctx.updateNode(found.node, { note });
  return success([found.node.id], found.node.id);
}

/** Applies `node.setStyle`: sets or removes a topic's own style. */
export function setStyle(ctx: CommandContext, command: CommandOf<'node.setStyle'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  let style;
  if (command.style !== null) {
    const checked = checkNodeStyle(command.style);
    if (!checked.ok) return fail('COMMAND_REJECTED', checked.message);
    style = checked.value;
  }
  ctx.updateNode(found.node, { style });
  return success([found.node.id], found.node.id);
}

/** Applies `node.setLinks`: replaces a topic's links. */
export function setLinks(ctx: CommandContext, command: CommandOf<'node.setLinks'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  const checked = checkLinks(command.links);
  if (!checked.ok) return fail('COMMAND_REJECTED', checked.message);
  ctx.updateNode(found.node, { links: checked.value.length > 0 ? checked.value : undefined });
  return success([found.node.id], found.node.id);
}

/** Applies `node.setLayoutOverride`: gives a branch its own structure, or returns it to the sheet's. */
export function setLayoutOverride(ctx: CommandContext, command: CommandOf<'node.setLayoutOverride'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  if (found.node.parentId === null) return fail('ROOT_IMMUTABLE', '根节点布局请使用图页结构设置');
  const spec = command.spec;
  if (spec !== null && !isValidLayoutSpec(spec)) return fail('COMMAND_REJECTED', '分支结构或方向组合无效');
  const value = spec === null ? undefined : { structure: spec.structure, direction: spec.direction };
  ctx.setNodeExtension(found.node, LAYOUT_EXTENSION, value);
  return success([found.node.id], found.node.id);
}

/** Applies `node.setImageLayout`: sets or removes how a topic's pictures are placed. */
export function setImageLayout(ctx: CommandContext, command: CommandOf<'node.setImageLayout'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  let value: JsonValue | undefined;
  if (command.layout !== null) {
    const checked = checkImageLayout(command.layout);
    if (!checked.ok) return fail('COMMAND_REJECTED', checked.message);
    value = checked.layout as unknown as JsonValue;
  }
  ctx.setNodeExtension(found.node, IMAGE_LAYOUT_EXTENSION, value);
  return success([found.node.id], found.node.id);
}

/** Applies `node.setCanvasOffset`: sets or removes a topic's manual offset. */
export function setCanvasOffset(ctx: CommandContext, command: CommandOf<'node.setCanvasOffset'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  let value: JsonValue | undefined;
  if (command.offset !== null) {
    const offset: unknown = command.offset;
    const x = isPlainObject(offset) ? ownValue(offset, 'x') : undefined;
    const y = isPlainObject(offset) ? ownValue(offset, 'y') : undefined;
    if (typeof x !== 'number' || typeof y !== 'number' || !Number.isFinite(x) || !Number.isFinite(y)) {
      return fail('COMMAND_REJECTED', '画布位置必须是有限数字');
    }
    if (Math.abs(x) > CANVAS_OFFSET_LIMIT || Math.abs(y) > CANVAS_OFFSET_LIMIT) {
      return fail('COMMAND_REJECTED', '画布位置超出可编辑范围');
    }
    // (0, 0) is the automatic place: nothing to store. The + 0 turns a negative zero into zero.
    if (x !== 0 || y !== 0) value = { x: x + 0, y: y + 0 };
  }
  ctx.setNodeExtension(found.node, CANVAS_EXTENSION, value);
  return success([found.node.id], found.node.id);
}

/** Applies `node.setAIData`: sets or removes the AI data of a topic. */
export function setNodeAIData(ctx: CommandContext, command: CommandOf<'node.setAIData'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  if (command.data !== null && !isJsonData(command.data)) return fail('COMMAND_REJECTED', AI_DATA_MESSAGE);
  const value = command.data === null ? undefined : cloneJson(command.data);
  ctx.setNodeExtension(found.node, AI_EXTENSION, value);
  return success([found.node.id], found.node.id);
}
