// Large pastes: whole branches written as new tree nodes while no observer watches the document,
// and taken back or put again by the kernel itself. Loro works out the full difference of a commit
// for every observer (the event capture and its undo manager, even for an origin the manager
// ignores), which costs about as much per new topic as everything else a paste does; a branch of
// thousands of topics is therefore committed unobserved, and its undo entry records what to
// delete and re-create instead of Loro's step. The undo manager is made anew after such a write,
// so the steps before it can no longer be undone: a large paste starts a new local history.

import type { LoroTreeNode, TreeID } from 'loro-crdt';
import type { Command, Document, KernelNode, Node } from '../model/index';
import { ORIGIN, ROOT, entityContainer } from './container-names';
import type { CrdtTarget } from './crdt-target';
import { writeRecord } from './field-writer';
import { COMMAND_NOT_COMMITTED, KernelFailure, PROJECTION_MISMATCH } from './kernel-failures';
import { nodeData, portableNode } from './projection';
import { insertBranches, removeBranches } from './projection-edits';
import { recordRemovedBranches } from './visibility';

/** Pastes of fewer topics go through the general writer, keeping the history before them. */
export const LARGE_PASTE_TOPICS = 1000;

/** One pasted branch: its parent, its place among the parent's children and its topics, top first, in preorder. */
export interface PastedBranch {
  parentId: string;
  index: number;
  nodes: Node[];
}

/** What undoing or redoing a large paste writes: the branches and the document's time stamps on both sides. */
export interface PastedStep {
  sheetId: string;
  branches: PastedBranch[];
  updatedBefore: string;
  updatedAfter: string;
}

/**
 * The branches of a batch that only restores subtrees of one sheet, with the records the plain
 * kernel now holds, when they hold at least `LARGE_PASTE_TOPICS` topics; otherwise undefined.
 */
export function largePaste(commands: readonly Command[], plain: { getNode(sheetId: string, id: string): KernelNode | undefined }): PastedStep['branches'] | undefined {
  let total = 0;
  let sheetId: string | undefined;
  for (const command of commands) {
    if (command.type !== 'node.restoreSubtree' || (sheetId !== undefined && command.sheetId !== sheetId)) return undefined;
    sheetId = command.sheetId;
    total += command.nodes.length;
  }
  if (sheetId === undefined || total < LARGE_PASTE_TOPICS) return undefined;
  const branches: PastedBranch[] = [];
  for (const command of commands as (Command & { type: 'node.restoreSubtree' })[]) {
    const topId = command.nodes.find((node) => plain.getNode(sheetId, node.id)?.parentId === command.parentId)?.id;
    const parent = plain.getNode(sheetId, command.parentId);
    if (topId === undefined || !parent) return undefined;
    const nodes: Node[] = [];
    const stack = [topId];
    while (stack.length > 0) {
      const record = plain.getNode(sheetId, stack.pop()!);
      if (!record) return undefined;
      const node = portableNode(record);
      nodes.push(node);
      for (let i = node.children.length - 1; i >= 0; i--) stack.push(node.children[i]!);
    }
    branches.push({ parentId: command.parentId, index: parent.children.indexOf(topId), nodes });
  }
  return branches;
}

/** `parent`'s record with its children as the CRDT tree now holds them. */
function liveParent(target: CrdtTarget, sheetId: string, parent: Node): Node {
  const index = target.projection.sheets.get(sheetId)!;
  const handle = target.doc.getTree(entityContainer('tree', sheetId)).getNodeByID(index.byBusiness.get(parent.id)!);
  const children = (handle?.children() ?? []).map((child) => index.byTree.get(child.id) ?? '');
  return { ...parent, children };
}

/**
 * Writes the branches as new tree nodes (structure under `origin`, content as initial content),
 * with nothing observing the document, and patches the projection. Answers the created tree nodes.
 */
export function writePastedBranches(target: CrdtTarget, sheetId: string, branches: readonly PastedBranch[], updatedAt: string, origin: string): TreeID[] {
  const before = target.projection;
  const index = before.sheets.get(sheetId);
  const sheet = before.document.sheets.find((candidate) => candidate.id === sheetId);
  if (!index || !sheet) throw new KernelFailure('UPDATE_INVALID', COMMAND_NOT_COMMITTED);
  const tree = target.doc.getTree(entityContainer('tree', sheetId));
  const created: TreeID[] = [];
  const filled: [LoroTreeNode, Node][] = [];
  const tops: [LoroTreeNode, string, number][] = [];
  // Each top goes straight to its final place: under one parent, the lower places are filled first.
  const order = branches.map((_, i) => i).sort((i, j) => branches[i]!.index - branches[j]!.index);
  // Children per parent, read from the tree once: reading them again for each of thousands of
  // branches under one parent would make a wrapper for every child each time.
  const childCounts = new Map<string, number>();
  for (const i of order) {
    const branch = branches[i]!;
    const parentTree = index.byBusiness.get(branch.parentId);
    const parentHandle = parentTree === undefined ? undefined : tree.getNodeByID(parentTree);
    if (!parentHandle) throw new KernelFailure('UPDATE_INVALID', COMMAND_NOT_COMMITTED);
    const count = childCounts.get(branch.parentId) ?? parentHandle.children()?.length ?? 0;
    childCounts.set(branch.parentId, count + 1);
    const at = Math.min(branch.index, count);
    const handles = new Map<string, LoroTreeNode>();
    const top = parentHandle.createNode(at);
    tops.push([top, parentTree!, at]);
    handles.set(branch.nodes[0]!.id, top);
    for (const node of branch.nodes) {
      const handle = handles.get(node.id)!;
      created.push(handle.id);
      filled.push([handle, node]);
      for (let k = 0; k < node.children.length; k++) handles.set(node.children[k]!, handle.createNode(k));
    }
  }
  const documentMap = target.doc.getMap(ROOT.document);
  if (documentMap.get('updatedAt') !== updatedAt) documentMap.set('updatedAt', updatedAt);
  target.commit(origin);
  for (const [handle, node] of filled) writeRecord(handle.data, nodeData(node), {});
  target.commit(ORIGIN.initialContent);
  for (const [top, parentTree, at] of tops) {
    if (top.parent()?.id !== parentTree || top.index() !== at) throw new KernelFailure('UPDATE_INVALID', PROJECTION_MISMATCH);
  }
  // The id index is extended in place, as for a new leaf: a rebuild after a failure reads it again.
  for (const [handle, node] of filled) {
    index.byBusiness.set(node.id, handle.id);
    index.byTree.set(handle.id, node.id);
  }
  const byId = new Map(sheet.nodes.map((node) => [node.id, node]));
  const parents = [...new Set(branches.map((branch) => branch.parentId))].map((id) => liveParent(target, sheetId, byId.get(id)!));
  const document: Document = insertBranches(before.document, sheetId, parents, branches.map((branch) => branch.nodes), updatedAt);
  target.projection = { document, sheets: before.sheets };
  return created;
}

/**
 * Deletes the pasted branches' top tree nodes (their topics go with them) and puts the time stamp
 * back, under an origin the undo manager ignores, protecting the removed topics against late
 * contributions as a deletion does; patches the projection.
 */
export function deletePastedBranches(target: CrdtTarget, step: PastedStep): void {
  const before = target.projection;
  const { sheetId } = step;
  const index = before.sheets.get(sheetId);
  const sheet = before.document.sheets.find((candidate) => candidate.id === sheetId);
  if (!index || !sheet) throw new KernelFailure('UPDATE_INVALID', COMMAND_NOT_COMMITTED);
  const tree = target.doc.getTree(entityContainer('tree', sheetId));
  const removed = new Set<string>();
  for (const branch of step.branches) for (const node of branch.nodes) removed.add(node.id);
  const topIds = step.branches.map((branch) => branch.nodes[0]!.id);
  for (const id of topIds) {
    const treeId = index.byBusiness.get(id);
    if (treeId === undefined) throw new KernelFailure('UPDATE_INVALID', COMMAND_NOT_COMMITTED);
    tree.delete(treeId);
  }
  const documentMap = target.doc.getMap(ROOT.document);
  if (documentMap.get('updatedAt') === step.updatedAfter) documentMap.set('updatedAt', step.updatedBefore);
  target.commit(ORIGIN.untracked);
  const byId = new Map(sheet.nodes.map((node) => [node.id, node]));
  const parents = [...new Set(step.branches.map((branch) => branch.parentId))].map((id) => {
    const parent = byId.get(id)!;
    return { ...parent, children: parent.children.filter((child) => !removed.has(child)) };
  });
  const updatedAt = documentMap.get('updatedAt') as string;
  target.projection = { document: removeBranches(before.document, sheetId, removed, parents, sheet.relations ?? [], updatedAt), sheets: before.sheets };
  if (recordRemovedBranches(target.doc, sheet, index, removed, topIds)) target.commit(ORIGIN.visibility);
  for (const id of removed) {
    const treeId = index.byBusiness.get(id);
    index.byBusiness.delete(id);
    if (treeId !== undefined) index.byTree.delete(treeId);
  }
}
