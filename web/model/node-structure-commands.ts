// Commands that change the shape of a sheet's tree: creating, moving, deleting and restoring topics.

import type { CommandContext } from './command-context';
import { success, textError } from './command-context';
import type { CommandFailure, CommandOf, CommandOutcome } from './command-types';
import { fail, isFailure } from './command-types';
import { CANVAS_EXTENSION } from './extension-keys';
import { repairGroups } from './group-repair';
import { cloneJson, hasOwn, isJsonData, isPlainObject } from './json-data';
import type { NodeState, SheetState } from './kernel-state';
import { toNodeState } from './kernel-state';
import type { Document, Node } from './types';
import { DOCUMENT_FORMAT, DOCUMENT_FORMAT_VERSION } from './types';
import { validateDocument } from './validate-document';

const NEGATIVE_INDEX = '位置索引必须是非负整数';

function isIndex(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
}

function insertAt(list: readonly string[], index: number, id: string): string[] {
  const at = Math.min(Math.max(index, 0), list.length);
  return [...list.slice(0, at), id, ...list.slice(at)];
}

/** Applies `node.createChild`: adds a new topic under a parent, at an index or last. */
export function createChild(ctx: CommandContext, command: CommandOf<'node.createChild'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.parentId);
  if (isFailure(found)) return found;
  const idError = ctx.newIdError(command.newNodeId);
  if (idError) return idError;
  if (command.index !== undefined && !isIndex(command.index)) return fail('INVALID_PLACEMENT', NEGATIVE_INDEX);
  const titleError = textError(command.title, 'title');
  if (titleError) return titleError;
  const { sheet, node: parent } = found;
  const index = command.index ?? parent.children.length;
  return addLeaf(ctx, sheet, parent, index, command.newNodeId, command.title);
}

/** Applies `node.createSibling`: adds a new topic before or after a topic under the same parent. */
export function createSibling(ctx: CommandContext, command: CommandOf<'node.createSibling'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.referenceNodeId);
  if (isFailure(found)) return found;
  const { sheet, node: reference } = found;
  if (reference.parentId === null) return fail('ROOT_IMMUTABLE', '根节点没有同级节点');
  const parent = sheet.nodes.get(reference.parentId);
  if (!parent) return fail('NODE_NOT_FOUND', `父节点 ${reference.parentId} 不存在`);
  const idError = ctx.newIdError(command.newNodeId);
  if (idError) return idError;
  const titleError = textError(command.title, 'title');
  if (titleError) return titleError;
  const at = parent.children.indexOf(reference.id);
  const index = command.position === 'after' ? at + 1 : at;
  return addLeaf(ctx, sheet, parent, index, command.newNodeId, command.title);
}

function addLeaf(
  ctx: CommandContext,
  sheet: SheetState,
  parent: NodeState,
  index: number,
  id: string,
  title: string,
): CommandOutcome {
  ctx.updateNode(parent, { children: insertAt(parent.children, index, id) });
  ctx.addNode(sheet, { id, title, children: [], parentId: parent.id });
  ctx.addId(id);
  return success([id, parent.id], id);
}

/** Applies `node.move`: moves a topic with its branch to another place in the same sheet. */
export function moveNode(ctx: CommandContext, command: CommandOf<'node.move'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  const { sheet, node } = found;
  if (node.parentId === null) return fail('ROOT_IMMUTABLE', '根节点不能移动');
  const placement: Record<string, unknown> = isPlainObject(command.placement) ? command.placement : {};
  const targetId = placement.parentId;
  const target = typeof targetId === 'string' ? sheet.nodes.get(targetId) : undefined;
  if (!target) return fail('NODE_NOT_FOUND', `目标父节点 ${String(targetId)} 不存在`);
  for (let cursor: NodeState | undefined = target; cursor; ) {
    if (cursor.id === node.id) return fail('CYCLE', '不能把节点移动到自身或其后代之下');
    cursor = cursor.parentId === null ? undefined : sheet.nodes.get(cursor.parentId);
  }
  const oldParent = sheet.nodes.get(node.parentId);
  if (!oldParent) return fail('NODE_NOT_FOUND', `父节点 ${node.parentId} 不存在`);
  const byNeighbour = hasOwn(placement, 'afterSiblingId');
  const after = placement.afterSiblingId;
  if (byNeighbour) {
    if (after === node.id) return fail('INVALID_PLACEMENT', '相邻节点不能是被移动的节点自身');
    if (after !== null && (typeof after !== 'string' || !target.children.includes(after))) {
      return fail('INVALID_PLACEMENT', `节点 ${String(after)} 不是目标父节点的子节点`);
    }
  } else if (!isIndex(placement.index)) {
    return fail('INVALID_PLACEMENT', NEGATIVE_INDEX);
  }
  const position = oldParent.children.indexOf(node.id);
  if (position < 0) return fail('NODE_NOT_FOUND', `节点 ${node.id} 不在父节点的子列表中`);

  const childrenBefore = oldParent.children;
  ctx.updateNode(oldParent, { children: childrenBefore.filter((id) => id !== node.id) });
  // The index is taken in the target's list as it is now, without the moved node.
  let index: number;
  if (byNeighbour) index = after === null ? 0 : target.children.indexOf(after as string) + 1;
  else index = placement.index as number;
  ctx.updateNode(target, { children: insertAt(target.children, index, node.id) });
  ctx.updateNode(node, { parentId: target.id });
  // A manual offset was relative to the old place; it means nothing after a move.
  if (node.extensions) ctx.setNodeExtension(node, CANVAS_EXTENSION, undefined);
  repairGroups(ctx, sheet, {
    removed: new Set(target.id === oldParent.id ? [] : [node.id]),
    childrenBefore: new Map([[oldParent.id, childrenBefore]]),
    onlyParentId: oldParent.id,
  });
  return success([node.id, oldParent.id, target.id], node.id);
}

/** Applies `node.delete`: removes topics with their branches, and the relations and groups that pointed at them. */
export function deleteNodes(ctx: CommandContext, command: CommandOf<'node.delete'>): CommandOutcome {
  const sheet = ctx.sheet(command.sheetId);
  if (isFailure(sheet)) return sheet;
  const listed: unknown = command.nodeIds;
  if (!Array.isArray(listed) || listed.length === 0) return fail('COMMAND_REJECTED', '没有要删除的节点');
  for (const id of listed) {
    const node = typeof id === 'string' ? sheet.nodes.get(id) : undefined;
    if (!node) return fail('NODE_NOT_FOUND', `节点 ${String(id)} 不存在`);
    if (node.parentId === null) return fail('ROOT_IMMUTABLE', '根节点不能删除；清空内容请使用 node.setTitle');
  }
  return removeSubtrees(ctx, sheet, listed as string[]);
}

/** Removes the listed topics with their descendants, their relations, and repairs the groups. */
export function removeSubtrees(ctx: CommandContext, sheet: SheetState, listed: readonly string[]): CommandOutcome {
  const removed = new Set<string>();
  const removedOrder: string[] = [];
  for (const id of listed) {
    if (removed.has(id)) continue;
    const stack = [id];
    while (stack.length > 0) {
      const current = stack.pop()!;
      if (removed.has(current)) continue;
      removed.add(current);
      removedOrder.push(current);
      const node = sheet.nodes.get(current)!;
      for (let i = node.children.length - 1; i >= 0; i -= 1) stack.push(node.children[i]!);
    }
  }
  const tops: NodeState[] = [];
  const seenTop = new Set<string>();
  for (const id of listed) {
    const node = sheet.nodes.get(id)!;
    if (!seenTop.has(id) && !removed.has(node.parentId!)) {
      seenTop.add(id);
      tops.push(node);
    }
  }

  // Focus: the first surviving sibling after the first top node, else before it, else its parent.
  const first = tops[0]!;
  const siblings = sheet.nodes.get(first.parentId!)!.children;
  const at = siblings.indexOf(first.id);
  let focus: string = first.parentId!;
  const after = siblings.slice(at + 1).find((id) => !removed.has(id));
  if (after !== undefined) {
    focus = after;
  } else {
    for (let i = at - 1; i >= 0; i -= 1) {
      if (!removed.has(siblings[i]!)) {
        focus = siblings[i]!;
        break;
      }
    }
  }

  const childrenBefore = new Map<string, readonly string[]>();
  for (const top of tops) {
    const parent = sheet.nodes.get(top.parentId!)!;
    if (!childrenBefore.has(parent.id)) childrenBefore.set(parent.id, parent.children);
  }
  for (const parentId of childrenBefore.keys()) {
    const parent = sheet.nodes.get(parentId)!;
    ctx.updateNode(parent, { children: parent.children.filter((id) => !removed.has(id)) });
  }
  for (const id of removedOrder) {
    ctx.tx.mapDelete(sheet.nodes, id);
    ctx.removeId(id);
  }
  if (sheet.relations.some((r) => removed.has(r.from) || removed.has(r.to))) {
    const keep = sheet.relations.filter((r) => {
      const touches = removed.has(r.from) || removed.has(r.to);
      if (touches) ctx.removeId(r.id);
      return !touches;
    });
    ctx.tx.set(sheet, 'relations', keep);
  }
  repairGroups(ctx, sheet, { removed, childrenBefore });
  return success(removedOrder, focus);
}

const RESTORE_PLACEMENT = '恢复子树需要有效位置和节点';
const WHOLE_SUBTREE = '只能恢复一棵完整子树';

/** Applies `node.restoreSubtree`: puts a removed branch back whole under its parent. */
export function restoreSubtree(ctx: CommandContext, command: CommandOf<'node.restoreSubtree'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.parentId);
  if (isFailure(found)) return found;
  const { sheet, node: parent } = found;
  const nodes: unknown = command.nodes;
  if (!isIndex(command.index) || !Array.isArray(nodes) || nodes.length === 0) {
    return fail('INVALID_PLACEMENT', RESTORE_PLACEMENT);
  }
  if (!isJsonData(nodes)) return fail('COMMAND_REJECTED', '恢复子树的结构、资源或元数据无效');
  const records = cloneJson(nodes) as unknown[];
  if (!records.every((n) => isPlainObject(n) && Array.isArray(n.children))) return fail('COMMAND_REJECTED', WHOLE_SUBTREE);
  if (!records.every(hasNodeShape)) return fail('COMMAND_REJECTED', '恢复子树的结构、资源或元数据无效');
  const list = records as Node[];
  const byId = new Map<string, Node>();
  for (const node of list) {
    if (byId.has(node.id)) return fail('DUPLICATE_ID', '恢复子树有重复标识');
    byId.set(node.id, node);
  }
  for (const node of list) {
    const idError = ctx.newIdError(node.id);
    if (idError) return idError;
  }
  const top = findSubtreeTop(list, byId);
  if (isFailure(top)) return top;

  if (!restoredPartIsValid(ctx, sheet, top, list)) return fail('COMMAND_REJECTED', '恢复子树的结构、资源或元数据无效');

  ctx.updateNode(parent, { children: insertAt(parent.children, command.index, top.id) });
  const parentOf = new Map<string, string>();
  for (const node of list) for (const child of node.children) parentOf.set(child, node.id);
  for (const node of list) {
    ctx.addNode(sheet, toNodeState(node, node === top ? parent.id : parentOf.get(node.id)!));
    ctx.addId(node.id);
  }
  return success([...list.map((n) => n.id), parent.id], top.id);
}

/**
 * Whether the document would stay valid with the subtree added. The document is valid before
 * every command and the new ids were checked against all ids in use, so validating the restored
 * records as a sheet of their own, beside the document's assets, decides the same as validating
 * the whole result, at the cost of the subtree rather than of the document.
 */
function restoredPartIsValid(ctx: CommandContext, sheet: SheetState, top: Node, records: readonly Node[]): boolean {
  const { state } = ctx;
  const part: Document = {
    format: DOCUMENT_FORMAT,
    formatVersion: DOCUMENT_FORMAT_VERSION,
    documentId: state.documentId,
    title: '',
    createdAt: state.createdAt,
    updatedAt: state.updatedAt,
    sheets: [{ id: sheet.id, title: '', rootNodeId: top.id, layout: sheet.layout, nodes: records.slice(), relations: [] }],
    assets: state.assets.slice(),
  };
  return validateDocument(part).ok;
}

const NODE_FIELDS: Readonly<Record<string, (value: unknown) => boolean>> = {
  id: () => true,
  title: () => true,
  children: Array.isArray,
  note: isPlainObject,
  links: (value) => Array.isArray(value) && value.every(isPlainObject),
  assetIds: Array.isArray,
  style: isPlainObject,
  extensions: isPlainObject,
};

/**
 * True when a record has only node fields, each of a kind that can be copied; whether the values
 * are valid is left to the validation of the whole document.
 */
function hasNodeShape(record: unknown): boolean {
  return Object.entries(record as object).every(([key, value]) => hasOwn(NODE_FIELDS, key) && NODE_FIELDS[key]!(value));
}

/** The one node nobody lists as a child, when the records form exactly one tree below it. */
function findSubtreeTop(list: readonly Node[], byId: ReadonlyMap<string, Node>): Node | CommandFailure {
  const isChild = new Set<unknown>();
  for (const node of list) {
    for (const child of node.children) {
      if (!byId.has(child as string)) return fail('COMMAND_REJECTED', WHOLE_SUBTREE);
      isChild.add(child);
    }
  }
  const tops = list.filter((node) => !isChild.has(node.id));
  if (tops.length !== 1) return fail('COMMAND_REJECTED', WHOLE_SUBTREE);
  // Every record must hang below the top exactly once: no cycles off to the side, no shared child.
  const reached = new Set<string>([tops[0]!.id]);
  const stack = [tops[0]!];
  while (stack.length > 0) {
    for (const child of stack.pop()!.children) {
      if (reached.has(child)) return fail('COMMAND_REJECTED', WHOLE_SUBTREE);
      reached.add(child);
      stack.push(byId.get(child)!);
    }
  }
  return reached.size === list.length ? tops[0]! : fail('COMMAND_REJECTED', WHOLE_SUBTREE);
}

const isBlank = (text: string | undefined): boolean => text === undefined || text.trim() === '';

/** Applies `node.cancelLocalCreate`: takes back a topic just created here, only when it never left this window and nothing was typed into it. */
export function cancelLocalCreate(ctx: CommandContext, command: CommandOf<'node.cancelLocalCreate'>): CommandOutcome {
  if (command.outbound !== 'never_outbound') {
    return fail(
      'CANCEL_NOT_SAFE',
      command.outbound === 'outbound' ? '节点已进入出站发布流程，取消新建只退出编辑' : '无法证明节点从未出站，取消新建只退出编辑',
    );
  }
  if (command.hasTypedInCreateSession) return fail('CANCEL_NOT_SAFE', '创建流程中已有过输入，取消新建只退出编辑并保留节点');
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  const { sheet, node } = found;
  if (node.parentId === null) return fail('ROOT_IMMUTABLE', '根节点不能作为新建取消清理');
  if (!isBlank(node.title) || !isBlank(node.note?.text)) return fail('CANCEL_NOT_SAFE', '节点仍有用户内容，不能自动清理');
  if (node.children.length > 0) return fail('CANCEL_NOT_SAFE', '节点已有后代，不能自动清理');
  if ((node.assetIds?.length ?? 0) > 0) return fail('CANCEL_NOT_SAFE', '节点仍引用附件，不能自动清理');
  if ((node.links?.length ?? 0) > 0) return fail('CANCEL_NOT_SAFE', '节点仍有链接，不能自动清理');
  if (sheet.relations.some((r) => r.from === node.id || r.to === node.id)) {
    return fail('CANCEL_NOT_SAFE', '节点仍被关系引用，不能自动清理');
  }
  return removeSubtrees(ctx, sheet, [node.id]);
}
