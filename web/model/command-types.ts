// Document commands: plain records that the kernel applies completely or refuses.

import type { NoderaErrorCode } from './errors';
import type {
  Asset,
  Boundary,
  BoundaryShape,
  ImageLayout,
  JsonValue,
  LayoutSpec,
  Link,
  Node,
  NodeStyle,
  Note,
  Point,
  Relation,
  RelationCurve,
  SheetLayout,
  Summary,
  Theme,
} from './types';

interface SheetScoped {
  sheetId: string;
}
interface NodeScoped extends SheetScoped {
  nodeId: string;
}

/** Where a topic goes: after a sibling (null for first) or at an index under its parent. */
export type NodePlacement = { parentId: string; afterSiblingId: string | null } | { parentId: string; index: number };

/** Every change to a document, as a plain record the kernel applies whole or refuses. */
export type Command =
  | { type: 'document.rename'; title: string }
  | { type: 'document.setTheme'; theme: Theme | null }
  | { type: 'document.setAIData'; data: JsonValue | null }
  | ({ type: 'sheet.create'; title: string; rootNodeId: string; rootTitle: string; layout: SheetLayout } & SheetScoped)
  | ({ type: 'sheet.rename'; title: string } & SheetScoped)
  | ({ type: 'sheet.setLayout'; layout: SheetLayout } & SheetScoped)
  | ({ type: 'sheet.setStructure'; spec: LayoutSpec } & SheetScoped)
  | ({ type: 'sheet.delete' } & SheetScoped)
  | ({ type: 'sheet.move'; index: number } & SheetScoped)
  | ({ type: 'node.createChild'; parentId: string; newNodeId: string; title: string; index?: number } & SheetScoped)
  | ({
      type: 'node.createSibling';
      referenceNodeId: string;
      newNodeId: string;
      title: string;
      position: 'after' | 'before';
    } & SheetScoped)
  | ({ type: 'node.setTitle'; title: string } & NodeScoped)
  | ({ type: 'node.setNote'; note: Note | null } & NodeScoped)
  | ({ type: 'node.setStyle'; style: NodeStyle | null } & NodeScoped)
  | ({ type: 'node.setLinks'; links: Link[] } & NodeScoped)
  | ({ type: 'node.setLayoutOverride'; spec: LayoutSpec | null } & NodeScoped)
  | ({ type: 'node.setImageLayout'; layout: ImageLayout | null } & NodeScoped)
  | ({ type: 'node.setCanvasOffset'; offset: Point | null } & NodeScoped)
  | ({ type: 'node.setAIData'; data: JsonValue | null } & NodeScoped)
  | ({ type: 'node.move'; placement: NodePlacement } & NodeScoped)
  | ({ type: 'node.delete'; nodeIds: string[] } & SheetScoped)
  | ({ type: 'node.restoreSubtree'; parentId: string; index: number; nodes: Node[] } & SheetScoped)
  | ({
      type: 'node.cancelLocalCreate';
      /** "never_outbound", "outbound", or anything else for "not known". */
      outbound: string;
      hasTypedInCreateSession: boolean;
    } & NodeScoped)
  | ({ type: 'relation.create'; relationId: string; from: string; to: string; label?: string } & SheetScoped)
  | ({ type: 'relation.restore'; relation: Relation } & SheetScoped)
  | ({ type: 'relation.delete'; relationId: string } & SheetScoped)
  | ({ type: 'relation.setLabel'; relationId: string; label: string } & SheetScoped)
  | ({ type: 'relation.setCurve'; relationId: string; curve: RelationCurve | null } & SheetScoped)
  | ({ type: 'boundary.create'; boundary: Boundary } & SheetScoped)
  | ({
      type: 'boundary.update';
      boundaryId: string;
      startNodeId?: string;
      endNodeId?: string;
      title?: string;
      color?: string | null;
      shape?: BoundaryShape;
    } & SheetScoped)
  | ({ type: 'boundary.delete'; boundaryId: string } & SheetScoped)
  | ({ type: 'summary.create'; summary: Summary } & SheetScoped)
  | ({
      type: 'summary.update';
      summaryId: string;
      startNodeId?: string;
      endNodeId?: string;
      title?: string;
      color?: string | null;
    } & SheetScoped)
  | ({ type: 'summary.delete'; summaryId: string } & SheetScoped)
  | ({ type: 'asset.attach'; asset: Asset } & NodeScoped)
  | ({ type: 'asset.detach'; assetId: string } & NodeScoped);

/** The name of a command. */
export type CommandType = Command['type'];
/** The command record of one command name. */
export type CommandOf<T extends CommandType> = Extract<Command, { type: T }>;

/** Commands whose whole effect is on the document's own fields. */
export const DOCUMENT_FIELD_COMMAND_TYPES: readonly CommandType[] = ['document.rename', 'document.setTheme', 'document.setAIData'];

/** Commands whose whole effect is on one node's own fields (and the document's `updatedAt`). */
export const NODE_FIELD_COMMAND_TYPES: readonly CommandType[] = [
  'node.setTitle',
  'node.setNote',
  'node.setStyle',
  'node.setLinks',
  'node.setLayoutOverride',
  'node.setImageLayout',
  'node.setCanvasOffset',
  'node.setAIData',
];

/** Every command name, in the order of the command list. */
export const COMMAND_TYPES: readonly CommandType[] = [
  ...DOCUMENT_FIELD_COMMAND_TYPES,
  'sheet.create',
  'sheet.rename',
  'sheet.setLayout',
  'sheet.setStructure',
  'sheet.delete',
  'sheet.move',
  'node.createChild',
  'node.createSibling',
  ...NODE_FIELD_COMMAND_TYPES,
  'node.move',
  'node.delete',
  'node.restoreSubtree',
  'node.cancelLocalCreate',
  'relation.create',
  'relation.restore',
  'relation.delete',
  'relation.setLabel',
  'relation.setCurve',
  'boundary.create',
  'boundary.update',
  'boundary.delete',
  'summary.create',
  'summary.update',
  'summary.delete',
  'asset.attach',
  'asset.detach',
];

/** A command applied: the topics it changed and the one to focus. */
export interface CommandSuccess {
  ok: true;
  /** "memory" when only the plain kernel changed, "loro" when the CRDT kernel recorded it. */
  appliedTo: 'memory' | 'loro';
  affectedNodeIds: string[];
  focusNodeId?: string;
}

/** A command refused: the error code and the message shown to the user. */
export interface CommandFailure {
  ok: false;
  code: NoderaErrorCode;
  message: string;
}

/** What applying a command answers. */
export type CommandOutcome = CommandSuccess | CommandFailure;

/** A refusal with this code and message. */
export function fail(code: NoderaErrorCode, message: string): CommandFailure {
  return { ok: false, code, message };
}

/** Whether a value is a refusal. */
export function isFailure(value: unknown): value is CommandFailure {
  return typeof value === 'object' && value !== null && (value as { ok?: unknown }).ok === false;
}
