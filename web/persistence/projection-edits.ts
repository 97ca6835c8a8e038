// Patches of the cached projection for the structural writes the editor makes most: a new leaf, a
// moved branch and removed branches. They cost a copy of the sheet's topic list, not a new
// projection of the whole document, so a new topic or a drag costs about the same on any map size.

import type { Document, Node, Relation } from '../model/index';

/** The tree as it stands after the write (the plain kernel's view). */
export interface TopicTree {
  parentOf(id: string): string | null;
  childrenOf(id: string): readonly string[];
}

function positionOf(nodes: readonly Node[], id: string): number {
  return nodes.findIndex((node) => node.id === id);
}

/** The first topic after `id`'s branch in pre-order: its next sibling, or its nearest ancestor's. */
function nextAfterBranch(tree: TopicTree, id: string): string | undefined {
  let child = id;
  let parent = tree.parentOf(id);
  while (parent !== null) {
    const siblings = tree.childrenOf(parent);
    const next = siblings[siblings.indexOf(child) + 1];
    if (next !== undefined) return next;
    child = parent;
    parent = tree.parentOf(parent);
  }
  return undefined;
}

function branchSize(tree: TopicTree, id: string): number {
  let size = 0;
  const stack = [id];
  while (stack.length > 0) {
    size += 1;
    for (const child of tree.childrenOf(stack.pop()!)) stack.push(child);
  }
  return size;
}

function withNodes(document: Document, sheetId: string, edit: (nodes: Node[]) => Node[], updatedAt: string, relations?: Relation[]): Document {
  const sheets = document.sheets.slice();
  const at = sheets.findIndex((sheet) => sheet.id === sheetId);
  const sheet = sheets[at]!;
  sheets[at] = { ...sheet, nodes: edit(sheet.nodes.slice()), ...(relations ? { relations } : {}) };
  return { ...document, updatedAt, sheets };
}

/** Places a new leaf (with its parent's new record) in the sheet's pre-order list. */
export function insertLeaf(document: Document, sheetId: string, parent: Node, leaf: Node, tree: TopicTree, updatedAt: string): Document {
  return withNodes(
    document,
    sheetId,
    (nodes) => {
      nodes[positionOf(nodes, parent.id)] = parent;
      const next = nextAfterBranch(tree, leaf.id);
      nodes.splice(next === undefined ? nodes.length : positionOf(nodes, next), 0, leaf);
      return nodes;
    },
    updatedAt,
  );
}

/** Moves a branch (its records unchanged) and puts in the new records of its old and new parent. */
export function moveBranch(document: Document, sheetId: string, nodeId: string, parents: readonly Node[], tree: TopicTree, updatedAt: string): Document {
  return withNodes(
    document,
    sheetId,
    (nodes) => {
      for (const parent of parents) nodes[positionOf(nodes, parent.id)] = parent;
      const from = positionOf(nodes, nodeId);
      const to = from + branchSize(tree, nodeId);
      const branch = nodes.slice(from, to);
      const rest = nodes.slice(0, from).concat(nodes.slice(to));
      const next = nextAfterBranch(tree, nodeId);
      const at = next === undefined ? rest.length : positionOf(rest, next);
      return rest.slice(0, at).concat(branch, rest.slice(at));
    },
    updatedAt,
  );
}

/** Drops removed topics, puts in their parents' new records and the sheet's remaining relations. */
export function removeBranches(
  document: Document,
  sheetId: string,
  removed: ReadonlySet<string>,
  parents: readonly Node[],
  relations: Relation[],
  updatedAt: string,
): Document {
  const replaced = new Map(parents.map((parent) => [parent.id, parent]));
  return withNodes(
    document,
    sheetId,
    (nodes) => nodes.filter((node) => !removed.has(node.id)).map((node) => replaced.get(node.id) ?? node),
    updatedAt,
    relations,
  );
}

/**
 * Adds whole new branches (each listed top first, in preorder) with their parents' new records;
 * the sheet's pre-order list is walked again once, whatever the number of branches.
 */
export function insertBranches(document: Document, sheetId: string, parents: readonly Node[], branches: readonly (readonly Node[])[], updatedAt: string): Document {
  return withNodes(
    document,
    sheetId,
    (nodes) => {
      const byId = new Map<string, Node>();
      for (const node of nodes) if (!byId.has(node.id)) byId.set(node.id, node);
      for (const branch of branches) for (const node of branch) byId.set(node.id, node);
      for (const parent of parents) byId.set(parent.id, parent);
      const out: Node[] = [];
      const stack = [nodes[0]!.id];
      while (stack.length > 0) {
        const node = byId.get(stack.pop()!);
        if (!node) continue;
        out.push(node);
        for (let i = node.children.length - 1; i >= 0; i--) stack.push(node.children[i]!);
      }
      return out;
    },
    updatedAt,
  );
}
