// The handler of each command type.

import { attachAsset, detachAsset } from './asset-commands';
import type { CommandContext } from './command-context';
import type { Command, CommandOf, CommandOutcome, CommandType } from './command-types';
import { renameDocument, setDocumentAIData, setTheme } from './document-commands';
import {
  createBoundary,
  createSummary,
  deleteBoundary,
  deleteSummary,
  updateBoundary,
  updateSummary,
} from './group-commands';
import {
  setCanvasOffset,
  setImageLayout,
  setLayoutOverride,
  setLinks,
  setNodeAIData,
  setNote,
  setStyle,
  setTitle,
} from './node-content-commands';
import {
  cancelLocalCreate,
  createChild,
  createSibling,
  deleteNodes,
  moveNode,
  restoreSubtree,
} from './node-structure-commands';
import {
  createRelation,
  deleteRelation,
  restoreRelation,
  setRelationCurve,
  setRelationLabel,
} from './relation-commands';
import { createSheet, deleteSheet, moveSheet, renameSheet, setSheetLayout, setSheetStructure } from './sheet-commands';

type Handlers = { readonly [T in CommandType]: (ctx: CommandContext, command: CommandOf<T>) => CommandOutcome };

const handlers: Handlers = {
  'document.rename': renameDocument,
  'document.setTheme': setTheme,
  'document.setAIData': setDocumentAIData,
  'sheet.create': createSheet,
  'sheet.rename': renameSheet,
  'sheet.setLayout': setSheetLayout,
  'sheet.setStructure': setSheetStructure,
  'sheet.delete': deleteSheet,
  'sheet.move': moveSheet,
  'node.createChild': createChild,
  'node.createSibling': createSibling,
  'node.setTitle': setTitle,
  'node.setNote': setNote,
  'node.setStyle': setStyle,
  'node.setLinks': setLinks,
  'node.setLayoutOverride': setLayoutOverride,
  'node.setImageLayout': setImageLayout,
  'node.setCanvasOffset': setCanvasOffset,
  'node.setAIData': setNodeAIData,
  'node.move': moveNode,
  'node.delete': deleteNodes,
  'node.restoreSubtree': restoreSubtree,
  'node.cancelLocalCreate': cancelLocalCreate,
  'relation.create': createRelation,
  'relation.restore': restoreRelation,
  'relation.delete': deleteRelation,
  'relation.setLabel': setRelationLabel,
  'relation.setCurve': setRelationCurve,
  'boundary.create': createBoundary,
  'boundary.update': updateBoundary,
  'boundary.delete': deleteBoundary,
  'summary.create': createSummary,
  'summary.update': updateSummary,
  'summary.delete': deleteSummary,
  'asset.attach': attachAsset,
  'asset.detach': detachAsset,
};

/** Runs one command against the context; the caller owns the transaction. */
export function runCommand(ctx: CommandContext, command: Command): CommandOutcome {
  const handler = Object.prototype.hasOwnProperty.call(handlers, command.type)
    ? (handlers[command.type] as (ctx: CommandContext, command: Command) => CommandOutcome)
    : undefined;
  if (!handler) return { ok: false, code: 'COMMAND_REJECTED', message: `不支持的命令类型 ${String(command.type)}` };
  return handler(ctx, command);
}
