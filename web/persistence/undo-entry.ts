// The kernel's own undo entries (one per step the user sees) and the check that refuses to undo
// what another device has since built on.

import type { Container, ContainerID, JsonChange, LoroDoc, LoroTree, TreeID } from 'loro-crdt';
import type { Command } from '../model/index';
import { ROOT, entityContainer } from './container-names';
import { loro } from './loro-runtime';
import type { PastedStep } from './branch-paste';
import type { CapturedEvent } from './projection-patch';

/** One local step the user undoes as a whole, with what it touched. */
export interface UndoEntry {
  token: number;
  commands: Command[];
  affected: string[];
  /** Containers the entry's own changes touched. */
  containers: Set<ContainerID>;
  /** Keys the entry wrote, per map. */
  keys: Map<ContainerID, Set<string>>;
  /** Containers the entry put under a map key: fields it added. */
  added: Set<ContainerID>;
  /** Tree nodes the entry created, with their tree. */
  createdNodes: Map<TreeID, ContainerID>;
  /** Records the entry created, as "flag map\nrecord id". */
  createdRecords: Set<string>;
  /** Tree nodes the entry created or moved, with their tree. */
  placed: Map<TreeID, ContainerID>;
  /** Encoded version after the entry (or its last undo or redo). */
  version: Uint8Array;
  /** A large paste, which the kernel undoes and redoes itself rather than through Loro's undo manager. */
  pasted?: PastedStep;
}

const LATER_FIELD_CHANGE = '待撤销字段或容器已有后续贡献，请预览并处理冲突';
const LATER_MOVE = '待撤销的位置已有后续移动或删除贡献，请预览并处理冲突';
const LATER_IN_ADDED_FIELD = '待撤销字段中存在后续贡献，不能删除其原生容器';
const LATER_IN_SHEET = '此工作表包含后续贡献，不能整体撤销；请预览并处理冲突';
const LATER_SHEET_FIELD = '工作表字段包含后续贡献';
const LATER_RELATION_TO_NODE = '待撤销节点存在后续关系贡献，不能整体撤销';
const LATER_IN_RELATION = '待撤销关系包含后续贡献，不能整体撤销';
const LATER_RELATION_FIELD = '关系的新字段包含后续贡献';
const LATER_IN_ASSET = '待撤销资源包含后续贡献';
const LATER_ASSET_REFERENCE = '待撤销资源已被后续节点引用';
const LATER_ASSET_FIELD = '资源的新字段包含后续贡献';
const laterInNode = (title: string): string => `节点「${title}」包含后续文字或后代，不能整体撤销`;
const laterNodeMove = (title: string): string => `节点「${title}」已被后续移动，不能整体撤销`;
const laterNodeField = (title: string): string => `节点「${title}」的新字段包含后续贡献`;

const DOCUMENT_MAP: ContainerID = `cid:root-${ROOT.document}:Map`;
const SHEET_FLAGS: ContainerID = `cid:root-${ROOT.sheets}:Map`;
const ASSET_FLAGS: ContainerID = `cid:root-${ROOT.assets}:Map`;
const RELATION_FLAGS = 'nodera:relations:';

function rootName(id: ContainerID): string | undefined {
  const match = /^cid:root-(.*):[A-Za-z]+$/.exec(id);
  return match?.[1];
}

/** Adds what a write's (or an undo's) events changed to the entry. */
export function absorbEvents(entry: UndoEntry, events: readonly CapturedEvent[]): void {
  for (const event of events) {
    entry.containers.add(event.target);
    if (event.keys) {
      let keys = entry.keys.get(event.target);
      if (!keys) entry.keys.set(event.target, (keys = new Set()));
      for (const key of event.keys) keys.add(key);
    }
    for (const id of event.added ?? []) entry.added.add(id);
    for (const id of event.flagged ?? []) entry.createdRecords.add(`${event.target}\n${id}`);
    for (const item of event.tree ?? []) {
      if (item.action === 'create') entry.createdNodes.set(item.target, event.target);
      if (item.action !== 'delete') entry.placed.set(item.target, event.target);
    }
  }
}

/** The entry of a write just committed, from its events. */
export function newEntry(
  doc: LoroDoc,
  token: number,
  commands: readonly Command[],
  affected: readonly string[],
  events: readonly CapturedEvent[],
): UndoEntry {
  const entry: UndoEntry = {
    token,
    commands: commands.slice(),
    affected: affected.slice(),
    containers: new Set(),
    keys: new Map(),
    added: new Set(),
    createdNodes: new Map(),
    createdRecords: new Set(),
    placed: new Map(),
    version: doc.oplogVersion().encode(),
  };
  absorbEvents(entry, events);
  return entry;
}

/** The entry of a large paste the kernel undoes itself, with the tree nodes it made in `tree`. */
export function pastedEntry(
  doc: LoroDoc,
  token: number,
  commands: readonly Command[],
  affected: readonly string[],
  step: PastedStep,
  tree: ContainerID,
  created: readonly TreeID[],
): UndoEntry {
  const entry = newEntry(doc, token, commands, affected, []);
  entry.pasted = step;
  placePasted(entry, tree, created);
  return entry;
}

/** Points a large paste's entry at the tree nodes its latest write made, for the later-change check. */
export function placePasted(entry: UndoEntry, tree: ContainerID, created: readonly TreeID[]): void {
  entry.createdNodes.clear();
  entry.placed.clear();
  entry.containers.add(tree);
  for (const id of created) {
    entry.createdNodes.set(id, tree);
    entry.placed.set(id, tree);
  }
}

/** What a container belongs to, read from its path. */
type Owner =
  | { kind: 'topic'; tree: ContainerID; node: TreeID }
  | { kind: 'relation'; id: string }
  | { kind: 'asset'; id: string }
  | { kind: 'sheet'; id: string }
  | { kind: 'other' };

/** The business id and title of a tree node. */
function topicData(doc: LoroDoc, tree: ContainerID, node: TreeID): { id: string; title: string; assetIds: unknown } | undefined {
  const handle = (doc.getContainerById(tree) as LoroTree | undefined)?.getNodeByID(node);
  const data = handle?.data.toJSON() as { id?: unknown; title?: unknown; assetIds?: unknown } | undefined;
  if (!data || typeof data.id !== 'string') return undefined;
  return { id: data.id, title: typeof data.title === 'string' ? data.title : '', assetIds: data.assetIds };
}

/** The check that one later change of another peer does not reach into what an entry changed. */
class LaterChangeCheck {
  private readonly owners = new Map<ContainerID, Owner>();
  private readonly ancestors = new Map<ContainerID, ContainerID[]>();
  private readonly createdIds = new Set<string>();
  private readonly createdAssets = new Set<string>();
  private readonly createdSheets = new Set<string>();
  private readonly createdRelations = new Set<string>();

  constructor(
    private readonly doc: LoroDoc,
    private readonly entry: UndoEntry,
  ) {
    for (const [node, tree] of entry.createdNodes) {
      const data = topicData(doc, tree, node);
      if (data) this.createdIds.add(data.id);
    }
    for (const record of entry.createdRecords) {
      const [flags, id] = record.split('\n') as [ContainerID, string];
      if (flags === ASSET_FLAGS) this.createdAssets.add(id);
      else if (flags === SHEET_FLAGS) this.createdSheets.add(id);
      else if (rootName(flags)?.startsWith(RELATION_FLAGS)) this.createdRelations.add(id);
    }
  }

  private ownerOf(id: ContainerID): Owner {
    let owner = this.owners.get(id);
    if (owner) return owner;
    owner = { kind: 'other' };
    const path = this.doc.getPathToContainer(id);
    const root = path?.[0];
    if (typeof root === 'string') {
      const kinds = ['sheet', 'tree', 'relations', 'relation-order'] as const;
      const createdSheet = [...this.createdSheets].find((sheetId) => kinds.some((kind) => root === entityContainer(kind, sheetId)));
      if (createdSheet !== undefined) owner = { kind: 'sheet', id: createdSheet };
      else if (root.startsWith('nodera:tree:') && path!.length >= 2) owner = { kind: 'topic', tree: `cid:root-${root}:Tree`, node: path![1] as TreeID };
      else if (root.startsWith('nodera:relation:')) owner = { kind: 'relation', id: this.recordId(id, root) };
      else if (root.startsWith('nodera:asset:')) owner = { kind: 'asset', id: this.recordId(id, root) };
      else if (root.startsWith('nodera:sheet:')) owner = { kind: 'sheet', id: '' };
    }
    this.owners.set(id, owner);
    return owner;
  }

  /** A relation's or asset's id as its record map holds it. */
  private recordId(id: ContainerID, root: string): string {
    const map = this.doc.getMap(root);
    const value = map.get('id');
    return typeof value === 'string' ? value : id;
  }

  /** The container and the containers above it, up to its root. */
  private lineOf(id: ContainerID): ContainerID[] {
    let line = this.ancestors.get(id);
    if (line) return line;
    line = [];
    let current = this.doc.getContainerById(id) as Container | undefined;
    while (current) {
      line.push(current.id);
      current = (current as { parent(): Container | undefined }).parent();
    }
    this.ancestors.set(id, line);
    return line;
  }

  private topicTitle(owner: Owner & { kind: 'topic' }): string {
    return topicData(this.doc, owner.tree, owner.node)?.title ?? '';
  }

  /** The reason a later change to `container` blocks the entry, if it does. */
  container(container: ContainerID, keys: () => string[] | undefined): string | undefined {
    if (container.endsWith(':Tree') || rootName(container) === ROOT.visibility) return undefined;
    const owner = this.ownerOf(container);
    if (owner.kind === 'sheet' && owner.id !== '') return LATER_IN_SHEET;
    if (owner.kind === 'topic') {
      const data = topicData(this.doc, owner.tree, owner.node);
      if (data && this.createdIds.has(data.id)) return laterInNode(data.title);
      if (data && Array.isArray(data.assetIds) && data.assetIds.some((id) => this.createdAssets.has(id as string))) return LATER_ASSET_REFERENCE;
    }
    if (owner.kind === 'relation' && this.createdRelations.has(owner.id)) return LATER_IN_RELATION;
    if (owner.kind === 'asset' && this.createdAssets.has(owner.id)) return LATER_IN_ASSET;
    if (this.lineOf(container).some((id) => this.entry.added.has(id))) {
      if (owner.kind === 'topic') return laterNodeField(this.topicTitle(owner));
      if (owner.kind === 'relation') return LATER_RELATION_FIELD;
      if (owner.kind === 'asset') return LATER_ASSET_FIELD;
      return LATER_IN_ADDED_FIELD;
    }
    const written = this.entry.keys.get(container);
    if (written) {
      // Every write stamps the document's modification time; that alone is no conflict.
      const changed = keys();
      const clash = changed === undefined || changed.some((key) => written.has(key) && !(container === DOCUMENT_MAP && key === 'updatedAt'));
      if (!clash) return this.newRelationTo(container, changed);
    } else if (!this.entry.containers.has(container)) {
      return this.newRelationTo(container, keys());
    }
    return owner.kind === 'sheet' ? LATER_SHEET_FIELD : LATER_FIELD_CHANGE;
  }

  /** A relation another peer attached to a topic the entry created. */
  private newRelationTo(container: ContainerID, keys: string[] | undefined): string | undefined {
    if (this.createdIds.size === 0 || !rootName(container)?.startsWith(RELATION_FLAGS)) return undefined;
    for (const key of keys ?? []) {
      const relation = this.doc.getMap(entityContainer('relation', key)).toJSON() as { from?: unknown; to?: unknown };
      if (this.createdIds.has(relation.from as string) || this.createdIds.has(relation.to as string)) return LATER_RELATION_TO_NODE;
    }
    return undefined;
  }

  /** The reason a later tree operation blocks the entry, if it does. */
  treeOperation(tree: ContainerID, content: { type: string; target?: TreeID; parent?: TreeID | null }): string | undefined {
    const target = content.target;
    if (target === undefined) return undefined;
    if (content.type === 'create' && content.parent) {
      if (this.entry.createdNodes.has(content.parent)) return laterInNode(topicData(this.doc, tree, content.parent)?.title ?? '');
      return undefined;
    }
    if (this.entry.createdNodes.has(target)) {
      return content.type === 'move' ? laterNodeMove(topicData(this.doc, tree, target)?.title ?? '') : LATER_MOVE;
    }
    if (this.entry.placed.get(target) === tree) return LATER_MOVE;
    return undefined;
  }
}

/** Map keys each map container's operations wrote in a change list. */
function keysByContainer(changes: readonly JsonChange[]): Map<string, string[]> {
  const keys = new Map<string, string[]>();
  for (const change of changes) {
    for (const op of change.ops) {
      const key = (op.content as { key?: unknown }).key;
      if (typeof key !== 'string') continue;
      const list = keys.get(op.container);
      if (list) list.push(key);
      else keys.set(op.container, [key]);
    }
  }
  return keys;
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
  // Reading what the entry created costs a look at each of its topics: only another peer's change needs it.
  let built: LaterChangeCheck | undefined;
  const spans = doc.findIdSpansBetween(from, doc.oplogFrontiers());
  for (const span of spans.forward) {
    if (span.peer === own) continue;
    const check = (built ??= new LaterChangeCheck(doc, entry));
    let changes: JsonChange[] | undefined;
    const changesOf = (): JsonChange[] => (changes ??= doc.exportJsonInIdSpan(span));
    let keys: Map<string, string[]> | undefined;
    for (const id of doc.getChangedContainersIn({ peer: span.peer, counter: span.counter }, span.length)) {
      if (id.endsWith(':Tree')) {
        for (const change of changesOf()) {
          for (const op of change.ops) {
            if (op.container !== id) continue;
            const reason = check.treeOperation(id, op.content as { type: string; target?: TreeID; parent?: TreeID | null });
            if (reason) return reason;
          }
        }
        continue;
      }
      const reason = check.container(id, () => (keys ??= keysByContainer(changesOf())).get(id));
      if (reason) return reason;
    }
  }
  return undefined;
}
