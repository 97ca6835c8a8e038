// The editor session: one per open document. It turns each user operation into document
// commands with fresh ids, keeps the current sheet, and keeps the user-visible undo history on
// top of the kernel's own.

import type {
  Asset,
  BasicDirection,
  Boundary,
  Command,
  CommandFailure,
  CommandSuccess,
  Document,
  IdGenerator,
  ImageLayout,
  JsonObject,
  LayoutSpec,
  Link,
  NodeStyle,
  Note,
  Point,
  Relation,
  RelationCurve,
  Sheet,
  SheetLayout,
  Summary,
  Theme,
} from '../model';
import {
  CURVE_EXTENSION,
  LAYOUT_EXTENSION,
  UNPAIRED_SURROGATE_MESSAGE,
  UNTITLED_DOCUMENT,
  defaultIdGenerator,
  effectiveSheetLayout,
  isWellFormedText,
  jsonEqual,
  readCanvasOffset,
  readLayoutSpec,
  readRelationCurve,
  reverseRelationCurve,
} from '../model';
import { AUTO_TITLE_LENGTH, autoDocumentTitle } from './auto-title';
import { serialiseBranches, topBranches } from './clipboard-format';
import type { CreateSessions } from './create-sessions';
import { NO_CREATE_SESSIONS, endCreateSession, markTyped, startCreateSession } from './create-sessions';
import type { EditingKernel, KernelWriteResult } from './editing-kernel';
import { planBranchPaste } from './paste-plan';
import type { SheetIndex } from './sheet-index';
import { indexSheet } from './sheet-index';
import type { BranchRecord } from './clipboard-format';

export { AUTO_TITLE_LENGTH };

/** At most this many undo steps are offered to the user; older ones are dropped. */
export const UNDO_STEP_LIMIT = 80;
/** Appended last: 2^53 - 1, "at the end". */
export const AT_END = Number.MAX_SAFE_INTEGER;

/** Shown for edits after a history conflict, until the document is reopened. */
export const CONFLICT_BLOCKED = '历史操作遇到版本冲突，请重新打开文档后继续编辑';
/** Shown for edits while an adoption or import is being saved. */
export const ADOPTION_SAVING = '正在保存 AI 采纳，请稍后继续编辑';
/** Shown when undo has no step left. */
export const NOTHING_TO_UNDO = '没有可撤销的操作';
/** Shown when redo has no step left. */
export const NOTHING_TO_REDO = '没有可重做的操作';
/** Shown for edits without permission to edit. */
export const READ_ONLY = '只读：没有编辑权限';
/** Shown when a relation source is armed by key. */
export const LINK_HINT = '点另一个节点完成连接，或移过去后再按一次。Esc 取消';
/** Shown when a relation source is armed by touch. */
export const LINK_HINT_TOUCH = '点另一个节点完成连接';
/** Shown when the only topic chosen is the armed source itself. */
export const LINK_SOURCE_ONLY = '点另一个节点完成连接，Esc 取消';

/** An applied edit, with what the views should show of it. */
export type EditSuccess = CommandSuccess & {
  /** The status line to show, when the operation has one. */
  message?: string;
  /** Topics the views should expand so that the result is visible. */
  expandIds?: string[];
  /** Topics to select afterwards, when more than the focus topic. */
  selectIds?: string[];
};
/** An edit's outcome: applied, or refused with a message. */
export type EditResult = EditSuccess | CommandFailure;

/** Whether a change touched only text or the tree. */
export type ChangeKind = 'text' | 'structural';

/** Told to session listeners after every applied change and history step. */
export interface SessionEvent {
  kind: ChangeKind | 'history';
  affectedNodeIds: readonly string[];
}

/** Ids, starting sheet and key display for a new session. */
export interface EditorSessionOptions {
  ids?: IdGenerator;
  sheetId?: string;
  /** The display of `node.createChild`'s first key, or undefined when it has none. */
  createChildKey?: () => string | undefined;
}

function curveJson(curve: RelationCurve): JsonObject {
  const out: JsonObject = {};
  if (curve.c1) out.c1 = { x: curve.c1.x, y: curve.c1.y };
  if (curve.c2) out.c2 = { x: curve.c2.x, y: curve.c2.y };
  if (curve.fromSide) out.fromSide = curve.fromSide;
  if (curve.toSide) out.toSide = curve.toSide;
  return out;
}

function ok(affectedNodeIds: string[] = [], extra: Partial<EditSuccess> = {}): EditSuccess {
  return { ok: true, appliedTo: 'memory', affectedNodeIds, ...extra };
}
function refuse(message: string, code: CommandFailure['code'] = 'COMMAND_REJECTED'): CommandFailure {
  return { ok: false, code, message };
}

/** The key of the undo group that typing into a topic's title makes one step of. */
export function titleUndoGroup(nodeId: string): string {
  return `title:${nodeId}`;
}

/** The key of the undo group that typing into a topic's note makes one step of. */
export function noteUndoGroup(nodeId: string): string {
  return `note:${nodeId}`;
}

/** Field groups ("title:<id>") stay open while each batch edits only that field. */
function batchFitsGroup(key: string, commands: readonly Command[], autoNaming: boolean): boolean {
  const [first, second] = commands;
  if (!first) return false;
  if (key === 'docTitle') return commands.length === 1 && first.type === 'document.rename';
  const colon = key.indexOf(':');
  const kind = key.slice(0, colon);
  const nodeId = key.slice(colon + 1);
  const type = kind === 'title' ? 'node.setTitle' : kind === 'note' ? 'node.setNote' : kind === 'style' ? 'node.setStyle' : '';
  if (first.type !== type || !('nodeId' in first) || first.nodeId !== nodeId) return false;
  if (commands.length === 1) return true;
  return autoNaming && commands.length === 2 && second?.type === 'document.rename';
}

/** Turns the user's operations into document commands and keeps the undo history they see. */
export class EditorSession {
  readonly kernel: EditingKernel;
  private readonly ids: IdGenerator;
  private readonly createChildKey: () => string | undefined;
  private currentSheetId: string;
  private undoSteps = 0;
  private redoSteps = 0;
  private openGroup: { key: string; counted: boolean; autoNaming: boolean } | null = null;
  private sessions: CreateSessions = NO_CREATE_SESSIONS;
  private armed: string | null = null;
  private readonly listeners = new Set<(event: SessionEvent) => void>();
  /** Writes of this session under way: kernel changes reported meanwhile are its own. */
  private ownWrites = 0;

  /** Editing stops after a history conflict until the document is reopened. */
  conflictBlocked = false;
  /** Set while an AI adoption or a native import is being saved. */
  adoptionSaving = false;
  readOnly = false;
  historyFull = false;
  lastChange: ChangeKind | null = null;

  constructor(kernel: EditingKernel, options: EditorSessionOptions = {}) {
    this.kernel = kernel;
    this.ids = options.ids ?? defaultIdGenerator;
    this.createChildKey = options.createChildKey ?? (() => undefined);
    const sheets = kernel.listSheets();
    this.currentSheetId = sheets.some((s) => s.id === options.sheetId) ? options.sheetId! : sheets[0]!.id;
  }

  // ── State ─────────────────────────────────────────────────────────────────────────────────

  /** The source of fresh ids, shared with the clipboard's paste plans. */
  get idGenerator(): IdGenerator {
    return this.ids;
  }

  get sheetId(): string {
    return this.currentSheetId;
  }
  set sheetId(id: string) {
    if (this.kernel.listSheets().some((s) => s.id === id)) this.currentSheetId = id;
  }
  get document(): Document {
    return this.kernel.toPortableReadonly();
  }
  get sheet(): Sheet {
    const document = this.document;
    return document.sheets.find((s) => s.id === this.currentSheetId) ?? document.sheets[0]!;
  }
  get createSessions(): CreateSessions {
    return this.sessions;
  }
  get armedSource(): string | null {
    return this.armed;
  }
  /** Whether the kernel change being reported is this session's own (an edit, undo or redo), not one from elsewhere. */
  get changingItself(): boolean {
    return this.ownWrites > 0;
  }
  canUndo(): boolean {
    return this.undoSteps > 0 && !this.blocked();
  }
  canRedo(): boolean {
    return this.redoSteps > 0 && !this.blocked();
  }

  subscribe(listener: (event: SessionEvent) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // ── Applying ──────────────────────────────────────────────────────────────────────────────

  apply(command: Command): EditResult {
    return this.applyBatch([command]);
  }

  applyBatch(commands: readonly Command[]): EditResult {
    if (this.conflictBlocked) return refuse(CONFLICT_BLOCKED);
    if (this.adoptionSaving) return refuse(ADOPTION_SAVING);
    if (!isWellFormedText(commands)) return refuse(UNPAIRED_SURROGATE_MESSAGE, 'FORMAT_INVALID');
    if (commands.length === 0) return ok();
    if (this.openGroup && !batchFitsGroup(this.openGroup.key, commands, this.openGroup.autoNaming)) {
      this.endFieldUndoGroup(this.openGroup.key);
    }
    const before = this.kernel.version;
    let result: KernelWriteResult;
    this.ownWrites += 1;
    try {
      result = this.kernel.applyBatch(commands);
    } finally {
      this.ownWrites -= 1;
    }
    if (!result.ok) {
      if (result.code === 'HISTORY_CAPACITY') this.historyFull = true;
      return result;
    }
    if (this.kernel.version !== before) this.recordStep(commands, result.affectedNodeIds);
    this.keepSheetValid();
    return result;
  }

  private recordStep(commands: readonly Command[], affected: readonly string[]): void {
    const merged = this.openGroup?.counted === true;
    if (!merged) this.undoSteps = Math.min(UNDO_STEP_LIMIT, this.undoSteps + 1);
    if (this.openGroup) this.openGroup.counted = true;
    this.redoSteps = 0;
    const text = commands.every((c) => c.type === 'node.setTitle' || c.type === 'node.setNote' || c.type === 'document.rename');
    this.lastChange = text ? 'text' : 'structural';
    this.emit({ kind: this.lastChange, affectedNodeIds: affected });
  }

  private emit(event: SessionEvent): void {
    for (const listener of [...this.listeners]) listener(event);
  }

  private blocked(): boolean {
    return this.conflictBlocked || this.adoptionSaving;
  }

  private keepSheetValid(): void {
    const sheets = this.kernel.listSheets();
    if (!sheets.some((s) => s.id === this.currentSheetId)) this.currentSheetId = sheets[0]!.id;
  }

  // ── History ───────────────────────────────────────────────────────────────────────────────

  undo(): EditResult {
    return this.step('undo');
  }
  redo(): EditResult {
    return this.step('redo');
  }

  private step(direction: 'undo' | 'redo'): EditResult {
    const nothing = direction === 'undo' ? NOTHING_TO_UNDO : NOTHING_TO_REDO;
    if (this.blocked()) return refuse(nothing);
    if (this.openGroup) this.endFieldUndoGroup(this.openGroup.key);
    const available = direction === 'undo' ? this.undoSteps : this.redoSteps;
    if (available === 0) return refuse(nothing);
    let result: KernelWriteResult;
    this.ownWrites += 1;
    try {
      result = direction === 'undo' ? this.kernel.undo() : this.kernel.redo();
    } finally {
      this.ownWrites -= 1;
    }
    if (!result.ok) {
      if (result.code === 'VERSION_CONFLICT') return result;
      return refuse(nothing, result.code);
    }
    if (direction === 'undo') {
      this.undoSteps -= 1;
      this.redoSteps += 1;
    } else {
      this.redoSteps -= 1;
      this.undoSteps = Math.min(UNDO_STEP_LIMIT, this.undoSteps + 1);
    }
    this.keepSheetValid();
    this.emit({ kind: 'history', affectedNodeIds: result.affectedNodeIds });
    return result;
  }

  /** Opens the undo group of one field; typing into it then makes one undo step. */
  beginFieldUndoGroup(key: string): void {
    if (this.openGroup?.key === key) return;
    if (this.openGroup) this.endFieldUndoGroup(this.openGroup.key);
    const opened = this.kernel.beginUndoGroup();
    if (opened && !opened.ok) {
      if (opened.code === 'HISTORY_CAPACITY') this.historyFull = true;
      return;
    }
    const sheet = this.sheet;
    const autoNaming = key === titleUndoGroup(sheet.rootNodeId) && this.document.title === UNTITLED_DOCUMENT;
    this.openGroup = { key, counted: false, autoNaming };
  }

  endFieldUndoGroup(key: string): void {
    if (this.openGroup?.key !== key) return;
    this.openGroup = null;
    if (this.kernel.isUndoGroupOpen()) this.kernel.endUndoGroup();
  }

  /** Dropped from the undo history by the kernel (a reset or roll-over). */
  historyWasReset(): void {
    this.undoSteps = 0;
    this.redoSteps = 0;
    this.historyFull = false;
  }

  /** A replacement of the whole document from elsewhere: local steps no longer apply. */
  documentReplaced(): void {
    this.historyWasReset();
    this.keepSheetValid();
  }

  // ── Topics ────────────────────────────────────────────────────────────────────────────────

  private node(id: string) {
    return this.kernel.getNode(this.currentSheetId, id);
  }

  createChild(parentId: string, title = ''): EditResult {
    const newNodeId = this.ids.next('node');
    const result = this.apply({ type: 'node.createChild', sheetId: this.currentSheetId, parentId, newNodeId, title });
    if (!result.ok) return result;
    this.sessions = startCreateSession(this.sessions, this.currentSheetId, newNodeId);
    return { ...result, focusNodeId: newNodeId, expandIds: [parentId] };
  }

  createSibling(referenceId: string, title = '', focusRootId: string | null = null): EditResult {
    const node = this.node(referenceId);
    const isRoot = node !== undefined && node.parentId === null;
    if (isRoot || referenceId === focusRootId) {
      const key = this.createChildKey();
      const base = isRoot ? '根节点不能新建同级节点' : '聚焦范围的根不能新建同级节点';
      return refuse(key ? `${base}，可用 ${key} 新建子节点` : base, 'ROOT_IMMUTABLE');
    }
    const newNodeId = this.ids.next('node');
    const result = this.apply({
      type: 'node.createSibling',
      sheetId: this.currentSheetId,
      referenceNodeId: referenceId,
      newNodeId,
      title,
      position: 'after',
    });
    if (!result.ok) return result;
    this.sessions = startCreateSession(this.sessions, this.currentSheetId, newNodeId);
    return { ...result, focusNodeId: newNodeId };
  }

  /** Sets a topic's title; while the document is still unnamed, the root's title names it too. */
  setTitle(nodeId: string, title: string): EditResult {
    const commands: Command[] = [{ type: 'node.setTitle', sheetId: this.currentSheetId, nodeId, title }];
    if (this.openGroup?.autoNaming && this.openGroup.key === titleUndoGroup(nodeId)) {
      commands.push({ type: 'document.rename', title: autoDocumentTitle(title) || UNTITLED_DOCUMENT });
    }
    const result = this.applyBatch(commands);
    if (result.ok) this.sessions = markTyped(this.sessions, nodeId);
    return result;
  }

  /** Records typing into a created topic's title even before anything is committed. */
  noteTyped(nodeId: string): void {
    this.sessions = markTyped(this.sessions, nodeId);
  }

  /** The editor settled a created topic: Esc will no longer take it back. */
  settleCreated(nodeId: string): void {
    this.sessions = endCreateSession(this.sessions, nodeId);
  }

  replaceCreateSessions(next: CreateSessions): void {
    this.sessions = next;
  }

  deleteNodes(ids: readonly string[]): EditResult {
    const root = this.sheet.rootNodeId;
    const nodeIds = ids.filter((id) => id !== root);
    if (nodeIds.length === 0) {
      return ids.includes(root) ? refuse('根节点不能删除', 'ROOT_IMMUTABLE') : refuse('没有要删除的节点');
    }
    const result = this.apply({ type: 'node.delete', sheetId: this.currentSheetId, nodeIds });
    if (result.ok) for (const id of result.affectedNodeIds) this.sessions = endCreateSession(this.sessions, id);
    return result;
  }

  indent(id: string): EditResult {
    const node = this.node(id);
    if (!node) return refuse(`节点 ${id} 不存在`, 'NODE_NOT_FOUND');
    if (node.parentId === null) return ok();
    const siblings = this.node(node.parentId)?.children ?? [];
    const at = siblings.indexOf(id);
    if (at <= 0) return ok();
    const newParent = siblings[at - 1]!;
    const count = this.node(newParent)?.children.length ?? 0;
    const result = this.move(id, { parentId: newParent, index: count });
    return result.ok ? { ...result, focusNodeId: id, expandIds: [newParent] } : result;
  }

  outdent(id: string, focusRootId: string | null = null): EditResult {
    const node = this.node(id);
    if (!node) return refuse(`节点 ${id} 不存在`, 'NODE_NOT_FOUND');
    if (node.parentId === null) return ok();
    if (id === focusRootId || node.parentId === focusRootId) return refuse('已在聚焦范围的最外层；先退出聚焦再升级');
    const parent = this.node(node.parentId);
    if (!parent || parent.parentId === null) return ok();
    const result = this.move(id, { parentId: parent.parentId, afterSiblingId: parent.id });
    return result.ok ? { ...result, focusNodeId: id } : result;
  }

  moveUp(id: string): EditResult {
    const node = this.node(id);
    if (!node || node.parentId === null) return ok();
    const siblings = this.node(node.parentId)?.children ?? [];
    const at = siblings.indexOf(id);
    if (at <= 0) return ok();
    const result = this.move(id, { parentId: node.parentId, afterSiblingId: at >= 2 ? siblings[at - 2]! : null });
    return result.ok ? { ...result, focusNodeId: id } : result;
  }

  moveDown(id: string): EditResult {
    const node = this.node(id);
    if (!node || node.parentId === null) return ok();
    const siblings = this.node(node.parentId)?.children ?? [];
    const at = siblings.indexOf(id);
    if (at < 0 || at === siblings.length - 1) return ok();
    const result = this.move(id, { parentId: node.parentId, afterSiblingId: siblings[at + 1]! });
    return result.ok ? { ...result, focusNodeId: id } : result;
  }

  /** A drag onto a topic: at the end by default; negative indexes become 0, fractions are floored. */
  moveTo(id: string, parentId: string, index: number = AT_END): EditResult {
    if (id === parentId) return ok();
    const at = Number.isFinite(index) ? Math.min(AT_END, Math.max(0, Math.floor(index))) : AT_END;
    const result = this.move(id, { parentId, index: at });
    return result.ok ? { ...result, focusNodeId: id, expandIds: [parentId] } : result;
  }

  /**
   * Moves the selected branches (those whose ancestors are not also selected; never the root) to
   * `parentId`, in their order, starting at child position `index` of the parent as it is now:
   * one batch, so one undo step. A move into one of the branches themselves is refused before any
   * command is built, and answers success with nothing changed.
   */
  moveBranches(ids: readonly string[], parentId: string, index: number = AT_END): EditResult {
    const { nodes, parents } = this.index();
    if (!nodes.has(parentId)) return refuse(`目标父节点 ${parentId} 不存在`, 'NODE_NOT_FOUND');
    const tops = topBranches(this.document, this.currentSheetId, ids, false);
    if (tops.length === 0) return ok();
    const moving = new Set(tops);
    const seen = new Set<string>();
    for (let at: string | null | undefined = parentId; at !== null && at !== undefined && !seen.has(at); at = parents.get(at)) {
      if (moving.has(at)) return ok();
      seen.add(at);
    }
    const siblings = nodes.get(parentId)!.children;
    const at = Number.isFinite(index) ? Math.max(0, Math.floor(index)) : AT_END;
    let after: string | null = null;
    for (let k = 0; k < Math.min(at, siblings.length); k++) if (!moving.has(siblings[k]!)) after = siblings[k]!;
    const commands: Command[] = [];
    for (const id of tops) {
      commands.push({ type: 'node.move', sheetId: this.currentSheetId, nodeId: id, placement: { parentId, afterSiblingId: after } });
      after = id;
    }
    const result = this.applyBatch(commands);
    return result.ok ? { ...result, focusNodeId: tops[tops.length - 1]!, selectIds: tops, expandIds: [parentId] } : result;
  }

  private move(nodeId: string, placement: { parentId: string; afterSiblingId: string | null } | { parentId: string; index: number }): EditResult {
    return this.apply({ type: 'node.move', sheetId: this.currentSheetId, nodeId, placement });
  }

  /** A copy of the branch as the last child of the branch's parent; selects the copy. */
  duplicate(id: string): EditResult {
    if (this.readOnly) return refuse(READ_ONLY);
    const node = this.node(id);
    if (!node) return refuse(`节点 ${id} 不存在`, 'NODE_NOT_FOUND');
    if (node.parentId === null) return refuse('根节点无法创建同级副本', 'ROOT_IMMUTABLE');
    const document = this.document;
    const copied = serialiseBranches(document, this.currentSheetId, [id]);
    if (!copied.ok) return refuse(copied.message);
    const records = JSON.parse(copied.text.slice(copied.text.indexOf('['))) as BranchRecord[];
    const plan = planBranchPaste(document, this.currentSheetId, node.parentId, records, this.ids);
    if (!plan.ok) return refuse(plan.message);
    const result = this.applyBatch(plan.commands);
    if (!result.ok) return result;
    return { ...result, focusNodeId: plan.topIds[0]!, message: '已创建子树副本' };
  }

  setNote(nodeId: string, note: Note | null): EditResult {
    return this.apply({ type: 'node.setNote', sheetId: this.currentSheetId, nodeId, note });
  }
  setStyle(nodeId: string, style: NodeStyle | null): EditResult {
    return this.apply({ type: 'node.setStyle', sheetId: this.currentSheetId, nodeId, style });
  }
  /** Several topics' own styles at once (a multi-selection restyled): one undo step; unchanged ones are left out. */
  setStyles(styles: readonly { id: string; style: NodeStyle | null }[]): EditResult {
    const commands: Command[] = [];
    for (const { id, style } of styles) {
      const node = this.node(id);
      if (!node || jsonEqual(node.style ?? null, style)) continue;
      commands.push({ type: 'node.setStyle', sheetId: this.currentSheetId, nodeId: id, style });
    }
    return commands.length === 0 ? ok() : this.applyBatch(commands);
  }
  setLinks(nodeId: string, links: Link[]): EditResult {
    return this.apply({ type: 'node.setLinks', sheetId: this.currentSheetId, nodeId, links });
  }
  setCanvasOffset(nodeId: string, offset: Point | null): EditResult {
    return this.setCanvasOffsets([{ id: nodeId, offset }]);
  }
  /** Several topics' manual offsets at once (a multi-selection dropped on the canvas): one undo step; unchanged ones are left out. */
  setCanvasOffsets(offsets: readonly { id: string; offset: Point | null }[]): EditResult {
    const commands: Command[] = [];
    for (const { id, offset } of offsets) {
      const node = this.node(id);
      const wanted = offset && offset.x === 0 && offset.y === 0 ? null : offset;
      if (node && jsonEqual(readCanvasOffset(node.extensions) ?? null, wanted)) continue;
      commands.push({ type: 'node.setCanvasOffset', sheetId: this.currentSheetId, nodeId: id, offset });
    }
    return commands.length === 0 ? ok() : this.applyBatch(commands);
  }

  setNodeLayoutOverride(nodeId: string, spec: LayoutSpec | null): EditResult {
    const node = this.node(nodeId);
    if (node && jsonEqual(readLayoutSpec(node.extensions) ?? null, spec)) return ok();
    return this.apply({ type: 'node.setLayoutOverride', sheetId: this.currentSheetId, nodeId, spec });
  }
  setImageLayout(nodeId: string, layout: ImageLayout | null): EditResult {
    return this.apply({ type: 'node.setImageLayout', sheetId: this.currentSheetId, nodeId, layout });
  }
  attachAsset(nodeId: string, asset: Asset): EditResult {
    return this.apply({ type: 'asset.attach', sheetId: this.currentSheetId, nodeId, asset });
  }
  detachAsset(nodeId: string, assetId: string): EditResult {
    return this.apply({ type: 'asset.detach', sheetId: this.currentSheetId, nodeId, assetId });
  }

  // ── Document and sheets ───────────────────────────────────────────────────────────────────

  renameDocument(title: string): EditResult {
    return this.apply({ type: 'document.rename', title });
  }
  setMapTheme(theme: Theme | null): EditResult {
    return this.apply({ type: 'document.setTheme', theme });
  }
  createSheet(title: string, layout: SheetLayout = { type: 'mindmap', direction: 'right' }): EditResult {
    const sheetId = this.ids.next('sheet');
    const rootNodeId = this.ids.next('node');
    const result = this.apply({ type: 'sheet.create', sheetId, title, rootNodeId, rootTitle: title, layout });
    if (result.ok) this.currentSheetId = sheetId;
    return result;
  }
  /**
   * A copy of a sheet after the others (its topics under new ids, its structure), in one undo
   * step; the copy becomes the current sheet.
   */
  duplicateSheet(sheetId: string, title: string): EditResult {
    if (this.readOnly) return refuse(READ_ONLY);
    const document = this.document;
    const source = document.sheets.find((s) => s.id === sheetId);
    const root = source?.nodes.find((n) => n.id === source.rootNodeId);
    if (!source || !root) return refuse('图页已不存在');
    const copy = this.ids.next('sheet');
    const rootNodeId = this.ids.next('node');
    const commands: Command[] = [{ type: 'sheet.create', sheetId: copy, title, rootNodeId, rootTitle: root.title, layout: source.layout }];
    if (source.extensions?.[LAYOUT_EXTENSION] !== undefined) commands.push({ type: 'sheet.setStructure', sheetId: copy, spec: effectiveSheetLayout(source) });
    if (root.children.length > 0) {
      const copied = serialiseBranches(document, sheetId, root.children);
      if (!copied.ok) return refuse(copied.message);
      const records = JSON.parse(copied.text.slice(copied.text.indexOf('['))) as BranchRecord[];
      // Planned against the document as it will be once the empty copy exists.
      const planned: Document = { ...document, sheets: [...document.sheets, { id: copy, title, rootNodeId, layout: source.layout, nodes: [{ id: rootNodeId, title: root.title, children: [] }] }] };
      const plan = planBranchPaste(planned, copy, rootNodeId, records, this.ids);
      if (!plan.ok) return refuse(plan.message);
      commands.push(...plan.commands);
    }
    const result = this.applyBatch(commands);
    if (result.ok) this.currentSheetId = copy;
    return result;
  }
  renameSheet(sheetId: string, title: string): EditResult {
    return this.apply({ type: 'sheet.rename', sheetId, title });
  }
  /** Puts the sheet at `index` in the sheet order, as one undo step. */
  moveSheet(sheetId: string, index: number): EditResult {
    return this.apply({ type: 'sheet.move', sheetId, index });
  }
  deleteSheet(sheetId: string): EditResult {
    return this.apply({ type: 'sheet.delete', sheetId });
  }
  setLayout(direction: BasicDirection): EditResult {
    const sheet = this.sheet;
    if (sheet.layout.direction === direction && readLayoutSpec(sheet.extensions) === undefined) return ok();
    return this.apply({ type: 'sheet.setLayout', sheetId: sheet.id, layout: { type: 'mindmap', direction } });
  }
  setStructure(spec: LayoutSpec, sheetId: string = this.currentSheetId): EditResult {
    const sheet = this.document.sheets.find((s) => s.id === sheetId);
    if (sheet && sheet.extensions?.[LAYOUT_EXTENSION] !== undefined && jsonEqual(effectiveSheetLayout(sheet), spec)) return ok();
    return this.apply({ type: 'sheet.setStructure', sheetId, spec });
  }

  // ── Groups ────────────────────────────────────────────────────────────────────────────────

  createBoundary(boundary: Omit<Boundary, 'id'>): EditResult {
    return this.apply({ type: 'boundary.create', sheetId: this.currentSheetId, boundary: { ...boundary, id: this.ids.next('bnd') } });
  }
  updateBoundary(boundaryId: string, fields: Omit<Extract<Command, { type: 'boundary.update' }>, 'type' | 'sheetId' | 'boundaryId'>): EditResult {
    return this.apply({ type: 'boundary.update', sheetId: this.currentSheetId, boundaryId, ...fields });
  }
  deleteBoundary(boundaryId: string): EditResult {
    return this.apply({ type: 'boundary.delete', sheetId: this.currentSheetId, boundaryId });
  }
  createSummary(summary: Omit<Summary, 'id'>): EditResult {
    return this.apply({ type: 'summary.create', sheetId: this.currentSheetId, summary: { ...summary, id: this.ids.next('sum') } });
  }
  updateSummary(summaryId: string, fields: Omit<Extract<Command, { type: 'summary.update' }>, 'type' | 'sheetId' | 'summaryId'>): EditResult {
    return this.apply({ type: 'summary.update', sheetId: this.currentSheetId, summaryId, ...fields });
  }
  deleteSummary(summaryId: string): EditResult {
    return this.apply({ type: 'summary.delete', sheetId: this.currentSheetId, summaryId });
  }

  // ── Relations ─────────────────────────────────────────────────────────────────────────────

  private relations(): readonly Relation[] {
    return this.sheet.relations ?? [];
  }

  createRelation(from: string, to: string, label?: string): EditResult {
    const command: Command = { type: 'relation.create', sheetId: this.currentSheetId, relationId: this.ids.next('relation'), from, to };
    if (label !== undefined) command.label = label;
    return this.apply(command);
  }
  deleteRelation(relationId: string): EditResult {
    return this.apply({ type: 'relation.delete', sheetId: this.currentSheetId, relationId });
  }
  setRelationLabel(relationId: string, label: string): EditResult {
    return this.apply({ type: 'relation.setLabel', sheetId: this.currentSheetId, relationId, label });
  }
  setRelationCurve(relationId: string, curve: RelationCurve | null): EditResult {
    const relation = this.relations().find((r) => r.id === relationId);
    if (relation && jsonEqual(readRelationCurve(relation.extensions) ?? null, curve)) return ok();
    return this.apply({ type: 'relation.setCurve', sheetId: this.currentSheetId, relationId, curve });
  }

  /** The same relation drawn the other way: new id, same label, curve reversed. */
  reverseRelation(relationId: string): EditResult {
    const relation = this.relations().find((r) => r.id === relationId);
    if (!relation) return refuse('找不到要反转的关系线');
    if (this.relations().some((r) => r.from === relation.to && r.to === relation.from)) return refuse('已存在相反方向的关系线');
    const id = this.ids.next('relation');
    const commands: Command[] = [{ type: 'relation.delete', sheetId: this.currentSheetId, relationId }];
    if (relation.extensions) {
      const extensions = { ...relation.extensions };
      const curve = readRelationCurve(relation.extensions);
      if (curve) extensions[CURVE_EXTENSION] = curveJson(reverseRelationCurve(curve));
      const reversed: Relation = { id, from: relation.to, to: relation.from, extensions };
      if (relation.label !== undefined) reversed.label = relation.label;
      commands.push({ type: 'relation.restore', sheetId: this.currentSheetId, relation: reversed });
    } else {
      const create: Command = { type: 'relation.create', sheetId: this.currentSheetId, relationId: id, from: relation.to, to: relation.from };
      if (relation.label !== undefined) create.label = relation.label;
      commands.push(create);
    }
    return this.applyBatch(commands);
  }

  /**
   * `relation.link`: from the armed source (or the primary topic) to every other selected topic.
   * With nothing to link to, the primary topic becomes the armed source.
   */
  link(primaryId: string, extraIds: readonly string[] = [], touch = false): EditResult {
    const source = this.armed;
    let from: string;
    let targets: string[];
    if (source === null) {
      targets = extraIds.filter((id) => id !== primaryId);
      if (targets.length === 0) {
        this.armed = primaryId;
        return ok([], { message: touch ? LINK_HINT_TOUCH : LINK_HINT });
      }
      from = primaryId;
    } else {
      targets = [primaryId, ...extraIds].filter((id, i, all) => id !== source && all.indexOf(id) === i);
      if (targets.length === 0) return ok([], { message: LINK_SOURCE_ONLY });
      from = source;
    }
    const existing = new Set(this.relations().map((r) => `${r.from}\u0000${r.to}`));
    const fresh = targets.filter((to) => !existing.has(`${from}\u0000${to}`));
    this.armed = null;
    if (fresh.length === 0) return ok([], { message: '这两个节点已经连过' });
    const result = this.applyBatch(
      fresh.map((to) => ({ type: 'relation.create', sheetId: this.currentSheetId, relationId: this.ids.next('relation'), from, to })),
    );
    if (!result.ok) return result;
    return { ...result, message: fresh.length === 1 ? '已建立关系' : `已建立 ${fresh.length} 条关系` };
  }

  disarmLink(): boolean {
    const was = this.armed !== null;
    this.armed = null;
    return was;
  }

  /** The sheet index of the current sheet, for callers that need parents and children. */
  index(): SheetIndex {
    return indexSheet(this.sheet);
  }
}
