// The kernel's own undo entries (one per step the user sees) and the check that refuses to undo
// what another device has since built on.

import type { ContainerID, LoroDoc, LoroTree, PeerID, TreeID } from 'loro-crdt';
import type { Command } from '../model/index';
import { entityContainer } from './container-names';
import { loro } from './loro-runtime';
import type { Projection } from './projection';

export interface UndoEntry {
  token: number;
  commands: Command[];
  affected: string[];
  /** Containers the entry's own changes touched. */
  containers: Set<ContainerID>;
  /** Encoded version after the entry (or its last undo or redo). */
  version: Uint8Array;
  /** Last move id of each tree node the entry placed, after the entry. */
  moves: Map<TreeID, string | null>;
  /** Tree container of each of those nodes. */
  trees: Map<TreeID, ContainerID>;
}

export const LATER_FIELD_CHANGE = '待撤销字段或容器已有后续贡献，请预览并处理冲突';
export const LATER_MOVE = '待撤销的位置已有后续移动或删除贡献，请预览并处理冲突';

function moveIdOf(node: { getLastMoveId(): { peer: PeerID; counter: number } | undefined } | undefined): string | null {
  const id = node?.getLastMoveId();
  return id ? `${id.counter}@${id.peer}` : null;
}

/** Remembers where the entry left each affected topic, to notice later moves of them. */
export function recordMoves(doc: LoroDoc, projection: Projection, entry: UndoEntry, affected: readonly string[]): void {
  for (const [sheetId, index] of projection.sheets) {
    const tree = doc.getTree(entityContainer('tree', sheetId));
    for (const id of affected) {
      const treeId = index.byBusiness.get(id);
      if (treeId === undefined) continue;
      entry.moves.set(treeId, moveIdOf(tree.getNodeByID(treeId)));
      entry.trees.set(treeId, tree.id);
    }
  }
}

export function newEntry(
  doc: LoroDoc,
  projection: Projection,
  token: number,
  commands: readonly Command[],
  affected: readonly string[],
  touched: ReadonlySet<ContainerID>,
): UndoEntry {
  const entry: UndoEntry = {
    token,
    commands: commands.slice(),
    affected: affected.slice(),
    containers: new Set(touched),
    version: doc.oplogVersion().encode(),
    moves: new Map(),
    trees: new Map(),
  };
  recordMoves(doc, projection, entry, affected);
  return entry;
}

/** Ids of the topics an entry created. */
function createdBy(entry: UndoEntry): Set<string> {
  const ids = new Set<string>();
  for (const command of entry.commands) {
    if (command.type === 'node.createChild' || command.type === 'node.createSibling') ids.add(command.newNodeId);
    else if (command.type === 'node.restoreSubtree') for (const node of command.nodes) ids.add(node.id);
  }
  return ids;
}

/** The business id and title of the topic a container belongs to, when it belongs to one. */
function topicOf(doc: LoroDoc, container: ContainerID): { id: string; title: string } | undefined {
  const path = doc.getPathToContainer(container);
  if (!path || path.length < 2 || typeof path[0] !== 'string' || !path[0].startsWith('nodera:tree:')) return undefined;
  const tree = doc.getTree(path[0]);
  const data = tree.getNodeByID(path[1] as TreeID)?.data.toJSON() as { id?: unknown; title?: unknown } | undefined;
  if (!data || typeof data.id !== 'string') return undefined;
  return { id: data.id, title: typeof data.title === 'string' ? data.title : '' };
}

/**
 * A reason to refuse undoing or redoing `entry` because another peer changed, since the entry's
 * version, what the entry changed; undefined when the step may go ahead.
 */
export function laterContribution(doc: LoroDoc, entry: UndoEntry): string | undefined {
  const own = doc.peerIdStr;
  const since = loro().VersionVector.decode(entry.version);
  const from = doc.vvToFrontiers(since);
  since.free();
  const created = createdBy(entry);
  const spans = doc.findIdSpansBetween(from, doc.oplogFrontiers());
  for (const span of spans.forward) {
    if (span.peer === own) continue;
    for (const id of doc.getChangedContainersIn({ peer: span.peer, counter: span.counter }, span.length)) {
      if (!entry.containers.has(id) || id.endsWith(':Tree')) continue;
      const topic = topicOf(doc, id);
      if (topic && created.has(topic.id)) return `节点「${topic.title}」包含后续文字或后代，不能整体撤销`;
      return LATER_FIELD_CHANGE;
    }
  }
  for (const [treeId, move] of entry.moves) {
    const tree = doc.getContainerById(entry.trees.get(treeId)!) as LoroTree | undefined;
    const node = tree?.getNodeByID(treeId);
    if (!node) continue;
    // Topics another device placed under a topic this entry created.
    for (const child of node.children() ?? []) {
      if (child.creator() === own) continue;
      const data = node.data.toJSON() as { id?: unknown; title?: unknown };
      if (typeof data.id === 'string' && created.has(data.id)) {
        return `节点「${typeof data.title === 'string' ? data.title : ''}」包含后续文字或后代，不能整体撤销`;
      }
    }
    if (moveIdOf(node) !== move && node.getLastMoveId()?.peer !== own) return LATER_MOVE;
  }
  return undefined;
}
