// Writes the plain kernel's new state into the CRDT and checks the projection against it. The
// edits the editor makes most (one node's fields, the document's fields, a new leaf, a moved
// branch, removed branches) take fast paths that touch only what changed; everything else goes
// through the general writer.

import type { LoroTreeNode, TreeID } from 'loro-crdt';
import type { Command, Document, Node } from '../model/index';
import { DOCUMENT_FIELD_COMMAND_TYPES, NODE_FIELD_COMMAND_TYPES, jsonEqual } from '../model/index';
import { ORIGIN, ROOT, entityContainer } from './container-names';
import type { CrdtTarget } from './crdt-target';
import { writeDocument } from './document-writer';
import type { ContentWrite } from './document-writer';
import { reconcileList, writeRecord } from './field-writer';
import { COMMAND_NOT_COMMITTED, KernelFailure, PROJECTION_MISMATCH } from './kernel-failures';
import type { Projection } from './projection';
import { documentFields, nodeData, nodeFromData, portableNode } from './projection';
import type { TopicTree } from './projection-edits';
import { insertLeaf, moveBranch, removeBranches } from './projection-edits';
import { checkLocalWrite } from './projection-patch';
import { recordHiddenSubtrees, recordRemovedBranches } from './visibility';
import { passWriteStage } from './write-faults';

const NODE_FIELD_COMMANDS: ReadonlySet<string> = new Set(NODE_FIELD_COMMAND_TYPES);
const DOCUMENT_FIELD_COMMANDS: ReadonlySet<string> = new Set(DOCUMENT_FIELD_COMMAND_TYPES);

function mismatch(): KernelFailure {
  return new KernelFailure('UPDATE_INVALID', PROJECTION_MISMATCH);
}

/** The writer of one target; a failure half-way throws and leaves the rebuild to the caller. */
export class TargetWriter {
  /** Where the last looked-up topic stood: typing stays in one topic, so this is usually right. */
  private positionHint = 0;

  /** `faultKey`: the kernel that tests arm write faults on. */
  constructor(
    private readonly target: CrdtTarget,
    private readonly faultKey: object,
  ) {}

  /** Writes a command batch the plain kernel has applied, over the projection `before` it. */
  writeCommands(commands: Command[], before: Projection, affected: readonly string[], origin: string): void {
    const single = commands.length === 1 ? commands[0]! : undefined;
    const plain = this.target.plain;
    if (single && NODE_FIELD_COMMANDS.has(single.type)) {
      const { sheetId, nodeId } = single as Command & { sheetId: string; nodeId: string };
      const treeId = before.sheets.get(sheetId)?.byBusiness.get(nodeId);
      const after = plain.getNode(sheetId, nodeId);
      if (treeId !== undefined && after) {
        this.writeNodeFields(sheetId, treeId, nodeId, portableNode(after), origin, before);
        return;
      }
    }
    if (single && DOCUMENT_FIELD_COMMANDS.has(single.type)) {
      this.writeDocumentFields(origin, before);
      return;
    }
    if (single && (single.type === 'node.createChild' || single.type === 'node.createSibling')) {
      if (this.writeLeaf(single, origin, before)) return;
    }
    if (single && single.type === 'node.move' && this.writeMove(single, origin, before)) return;
    // Taking back a just-created topic removes it exactly as a deletion does.
    if (single && (single.type === 'node.delete' || single.type === 'node.cancelLocalCreate') && this.writeDelete(single.sheetId, new Set(affected), origin, before)) return;
    this.writeWhole(before, plain.toPortable(), origin, 'events');
  }

  /**
   * The general writer: `next` written over `before`, then the projection checked against it,
   * from the write's events or (`full`) by reading everything back.
   */
  writeWhole(before: Projection, next: Document, origin: string, check: 'events' | 'full'): void {
    const target = this.target;
    const content: ContentWrite[] = [];
    writeDocument(target.doc, before, next, content);
    target.commit(origin);
    passWriteStage(this.faultKey, 'after-structure');
    if (content.length > 0) {
      for (const fill of content) fill();
      target.commit(ORIGIN.initialContent);
    }
    passWriteStage(this.faultKey, 'after-content');
    const checked = check === 'events' ? checkLocalWrite(target.doc, before, next, target.captured) : undefined;
    if (checked?.ok) target.projection = checked.projection;
    else if (checked?.mismatch) throw mismatch();
    else target.refreshFull(next);
    this.protectHidden(before);
  }

  /** Records what the write just hid, so that late contributions into it are noticed. */
  private protectHidden(before: Projection): void {
    const target = this.target;
    // Content can only become hidden through a tree deletion or a sheet leaving the document.
    const hides = target.captured.some(
      (event) => event.tree?.some((item) => item.action === 'delete') || (event.path[0] === ROOT.sheets && event.keys?.some((key) => !event.flagged?.includes(key))),
    );
    if (hides && recordHiddenSubtrees(target.doc, before, target.projection)) target.commit(ORIGIN.visibility);
  }

  private updatedAtWrite(): void {
    const updatedAt = this.target.plain.updatedAt;
    const map = this.target.doc.getMap(ROOT.document);
    if (map.get('updatedAt') !== updatedAt) map.set('updatedAt', updatedAt);
  }

  private writeNodeFields(sheetId: string, treeId: TreeID, nodeId: string, after: Node, origin: string, before: Projection): void {
    const target = this.target;
    const sheetIndex = before.document.sheets.findIndex((sheet) => sheet.id === sheetId);
    const sheet = before.document.sheets[sheetIndex]!;
    const position = this.positionIn(sheet.nodes, nodeId);
    const old = sheet.nodes[position]!;
    const tree = target.doc.getTree(entityContainer('tree', sheetId));
    const handle = tree.getNodeByID(treeId);
    if (!handle) throw new KernelFailure('UPDATE_INVALID', COMMAND_NOT_COMMITTED);
    writeRecord(handle.data, nodeData(after), nodeData(old));
    this.updatedAtWrite();
    target.commit(origin);
    passWriteStage(this.faultKey, 'after-structure');
    // Check what the CRDT now holds against the plain kernel's result.
    const reread = nodeFromData(handle.data.toJSON() as Record<string, unknown>, old.children);
    const updatedAt = target.plain.updatedAt;
    if (!jsonEqual(reread, after) || target.doc.getMap(ROOT.document).get('updatedAt') !== updatedAt) throw mismatch();
    const nodes = sheet.nodes.slice();
    nodes[position] = reread;
    const sheets = before.document.sheets.slice();
    sheets[sheetIndex] = { ...sheet, nodes };
    target.projection = {
      document: { ...before.document, updatedAt, sheets },
      sheets: before.sheets,
    };
  }

  /** Position of a topic in its sheet's pre-order list (a plain scan when the hint misses). */
  private positionIn(nodes: readonly Node[], nodeId: string): number {
    if (nodes[this.positionHint]?.id !== nodeId) this.positionHint = nodes.findIndex((node) => node.id === nodeId);
    return this.positionHint;
  }

  private writeDocumentFields(origin: string, before: Projection): void {
    const target = this.target;
    const next = documentFields(target.plain.toPortable());
    writeRecord(target.doc.getMap(ROOT.document), next, documentFields(before.document));
    target.commit(origin);
    const reread = target.doc.getMap(ROOT.document).toJSON() as Record<string, unknown>;
    if (!jsonEqual(reread, next)) throw mismatch();
    target.projection = {
      document: { ...(next as unknown as Document), sheets: before.document.sheets, assets: before.document.assets },
      sheets: before.sheets,
    };
  }

  /** One new leaf: one tree node at the computed index, its content in a commit of its own. */
  private writeLeaf(command: Command, origin: string, before: Projection): boolean {
    const target = this.target;
    const plain = target.plain;
    const { sheetId } = command as { sheetId: string };
    const newId = (command as { newNodeId: string }).newNodeId;
    const created = plain.getNode(sheetId, newId);
    const index = before.sheets.get(sheetId);
    if (!created || created.parentId === null || !index) return false;
    const parentTree = index.byBusiness.get(created.parentId);
    const parent = plain.getNode(sheetId, created.parentId);
    if (parentTree === undefined || !parent) return false;
    const at = parent.children.indexOf(newId);
    const tree = target.doc.getTree(entityContainer('tree', sheetId));
    const node = tree.createNode(parentTree, at);
    this.updatedAtWrite();
    target.commit(origin);
    passWriteStage(this.faultKey, 'after-structure');
    writeRecord(node.data, nodeData(portableNode(created)), {});
    target.commit(ORIGIN.initialContent);
    passWriteStage(this.faultKey, 'after-content');
    const reread = nodeFromData(node.data.toJSON() as Record<string, unknown>, []);
    if (!jsonEqual(reread, portableNode(created)) || node.index() !== at || node.parent()?.id !== parentTree) throw mismatch();
    // The id index is extended in place: nothing can fail any more, and a rebuild after a failure
    // reads the whole projection again.
    index.byBusiness.set(newId, node.id);
    index.byTree.set(node.id, newId);
    const document = insertLeaf(before.document, sheetId, portableNode(parent), portableNode(created), this.topicTree(sheetId), plain.updatedAt);
    target.projection = { document, sheets: before.sheets };
    return true;
  }

  /** One moved branch: its top tree node moves (keeping its identity), nothing else is written. */
  private writeMove(command: Command & { type: 'node.move' }, origin: string, before: Projection): boolean {
    const target = this.target;
    const plain = target.plain;
    const { sheetId, nodeId } = command;
    const index = before.sheets.get(sheetId);
    const moved = plain.getNode(sheetId, nodeId);
    const sheet = before.document.sheets.find((candidate) => candidate.id === sheetId);
    const oldParentId = sheet?.nodes.find((node) => node.children.includes(nodeId))?.id;
    if (!index || !moved || moved.parentId === null || oldParentId === undefined) return false;
    const newParent = plain.getNode(sheetId, moved.parentId);
    const oldParent = plain.getNode(sheetId, oldParentId);
    const treeId = index.byBusiness.get(nodeId);
    const parentTree = index.byBusiness.get(moved.parentId);
    if (!newParent || !oldParent || treeId === undefined || parentTree === undefined) return false;
    const tree = target.doc.getTree(entityContainer('tree', sheetId));
    const handle = tree.getNodeByID(treeId);
    const parentHandle = tree.getNodeByID(parentTree);
    if (!handle || !parentHandle) return false;
    const at = newParent.children.indexOf(nodeId);
    const previous = newParent.children[at - 1];
    const next = newParent.children[at + 1];
    const handleOf = (id: string): LoroTreeNode | undefined => tree.getNodeByID(index.byBusiness.get(id)!);
    if (previous !== undefined) handle.moveAfter(handleOf(previous)!);
    else if (next !== undefined) handle.moveBefore(handleOf(next)!);
    else handle.move(parentHandle, 0);
    this.updatedAtWrite();
    target.commit(origin);
    passWriteStage(this.faultKey, 'after-structure');
    if (handle.parent()?.id !== parentTree || handle.index() !== at) throw mismatch();
    const parents = oldParent.id === newParent.id ? [portableNode(newParent)] : [portableNode(oldParent), portableNode(newParent)];
    const document = moveBranch(before.document, sheetId, nodeId, parents, this.topicTree(sheetId), plain.updatedAt);
    target.projection = { document, sheets: before.sheets };
    return true;
  }

  /**
   * Removed branches: their top tree nodes deleted (descendants go with them) and the relations
   * that touched them dropped. Falls back to the general writer when the removal also changed the
   * sheet's own record (groups repaired) or reordered relations.
   */
  private writeDelete(sheetId: string, removed: ReadonlySet<string>, origin: string, before: Projection): boolean {
    const target = this.target;
    const plain = target.plain;
    const index = before.sheets.get(sheetId);
    const sheet = before.document.sheets.find((candidate) => candidate.id === sheetId);
    const header = plain.getSheetHeader(sheetId);
    if (!index || !sheet || !header) return false;
    const { nodes: _nodes, relations: oldRelations = [], ...oldFields } = sheet;
    const { relations: relations = [], ...newFields } = header;
    const kept = new Set(relations.map((relation) => relation.id));
    if (!jsonEqual(oldFields, newFields) || !jsonEqual(oldRelations.filter((relation) => kept.has(relation.id)), relations)) return false;
    const tops = new Map<string, string>();
    for (const node of sheet.nodes) {
      if (removed.has(node.id)) continue;
      for (const child of node.children) if (removed.has(child)) tops.set(child, node.id);
    }
    const parents = [...new Set(tops.values())].map((id) => plain.getNode(sheetId, id));
    const treeIds = [...tops.keys()].map((id) => index.byBusiness.get(id));
    if (tops.size === 0 || parents.some((parent) => !parent) || treeIds.some((id) => id === undefined)) return false;
    const tree = target.doc.getTree(entityContainer('tree', sheetId));
    for (const treeId of treeIds) tree.delete(treeId!);
    const dropped = oldRelations.filter((relation) => !kept.has(relation.id));
    if (dropped.length > 0) {
      const flags = target.doc.getMap(entityContainer('relations', sheetId));
      for (const relation of dropped) flags.delete(relation.id);
      reconcileList(target.doc.getMovableList(entityContainer('relation-order', sheetId)), relations.map((relation) => relation.id));
    }
    this.updatedAtWrite();
    target.commit(origin);
    passWriteStage(this.faultKey, 'after-structure');
    if (treeIds.some((id) => !tree.isNodeDeleted(id!))) throw mismatch();
    const document = removeBranches(before.document, sheetId, removed, parents.map((parent) => portableNode(parent!)), relations, plain.updatedAt);
    target.projection = { document, sheets: before.sheets };
    // Protection reads the removed topics' tree nodes from the index, so they leave it afterwards.
    if (recordRemovedBranches(target.doc, sheet, index, removed, [...tops.keys()])) target.commit(ORIGIN.visibility);
    for (const id of removed) {
      const treeId = index.byBusiness.get(id);
      index.byBusiness.delete(id);
      if (treeId !== undefined) index.byTree.delete(treeId);
    }
    return true;
  }

  /** The tree after the write, as the plain kernel holds it. */
  private topicTree(sheetId: string): TopicTree {
    const plain = this.target.plain;
    return {
      parentOf: (id) => plain.getNode(sheetId, id)?.parentId ?? null,
      childrenOf: (id) => plain.getNode(sheetId, id)?.children ?? [],
    };
  }
}
