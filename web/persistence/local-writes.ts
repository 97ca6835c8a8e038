// The kernel's local writes as transactions: a command batch or a whole projection, undo group
// marks, and undo or redo. Each runs alone, keeps its delta and journal entry, records its undo
// entry and announces itself; one that fails half-way is taken back through the rebuild.

import type { ContainerID } from 'loro-crdt';
import type { Command, CommandFailure, Document } from '../model/index';
import { DocumentKernel, UNPAIRED_SURROGATE_MESSAGE, cloneJson, isWellFormedText, jsonEqual, validateDocument } from '../model/index';
import { deletePastedBranches, largePaste, writePastedBranches, type PastedBranch } from './branch-paste';
import { ORIGIN, entityContainer } from './container-names';
import type { CrdtTarget } from './crdt-target';
import { GROUP_MARK_BYTES, writeEntrySize } from './history-journal';
import type { KernelRebuild } from './kernel-rebuild';
import { COMMAND_NOT_COMMITTED, HISTORY_FULL, KernelFailure, failure } from './kernel-failures';
import type { KernelNotifier } from './kernel-notifier';
import type { KernelState } from './kernel-state';
import type { ApplyOptions, Clock, LoroKernelEvent, LoroOutcome, ReconcileOptions } from './kernel-types';
import { LIMITS, SIZE_CHECK_THRESHOLD, checkBeforeLocalWrite } from './limits';
import type { ReplayLog, WriteMark, WriteRunner } from './replay-log';
import type { TargetWriter } from './target-writer';
import type { UndoHistory } from './undo-history';
import { pastedEntry, placePasted, type UndoEntry } from './undo-entry';
import { dropVisibleRecords, rebaselineRecords, recordHiddenSubtrees } from './visibility';

const UNDO_NOT_DONE = '撤销或重做未完成，请重试。';

/** Topics in `hint` and every topic present on one side only. */
function changedTopics(before: Document, after: Document, hint: string[]): string[] {
  const ids = new Set(hint);
  const index = (document: Document): Set<string> => new Set(document.sheets.flatMap((sheet) => sheet.nodes.map((node) => node.id)));
  const a = index(before);
  const b = index(after);
  for (const id of a) if (!b.has(id)) ids.add(id);
  for (const id of b) if (!a.has(id)) ids.add(id);
  return [...ids];
}

/** The local write transactions of one kernel. */
export class LocalWrites implements WriteRunner {
  constructor(
    private readonly target: CrdtTarget,
    private readonly writer: TargetWriter,
    private readonly history: UndoHistory,
    private readonly log: ReplayLog,
    private readonly state: KernelState,
    private readonly notifier: KernelNotifier,
    private readonly rebuild: KernelRebuild,
    private readonly documentId: string,
    private readonly clock: Clock,
  ) {}

  /** Applies a command batch through the plain kernel and writes its result into the CRDT. */
  applyBatch(commands: readonly Command[], options: ApplyOptions): LoroOutcome {
    if (!Array.isArray(commands)) return failure('COMMAND_REJECTED', '命令批次必须是列表');
    if (!isWellFormedText(commands)) return failure('FORMAT_INVALID', UNPAIRED_SURROGATE_MESSAGE);
    const copies = cloneJson(commands as unknown as Parameters<typeof cloneJson>[0]) as unknown as Command[];
    if (copies.length === 0) return { ok: true, appliedTo: 'loro', affectedNodeIds: [] };
    return this.state.exclusive(() => {
      const limits = this.checkLocalLimits();
      if (limits) return limits;
      const stamps: number[] = [];
      const baseClock = options.now ?? this.clock;
      const clock: Clock = () => {
        const now = baseClock();
        stamps.push(typeof now === 'number' ? now : now.getTime());
        return now;
      };
      const target = this.target;
      const before = target.projection;
      const result = target.plain.applyBatch(copies, { now: clock });
      if (!result.ok) return result;
      const outcome: LoroOutcome = {
        ok: true,
        appliedTo: 'loro',
        affectedNodeIds: result.affectedNodeIds,
        ...(result.focusNodeId === undefined ? {} : { focusNodeId: result.focusNodeId }),
      };
      const event = (): LoroKernelEvent => ({ type: 'applied', version: this.state.version, command: copies[copies.length - 1]!, outcome });
      if (!result.changed) {
        this.notifier.emit(event(), options.notify ?? true);
        return outcome;
      }
      const payload = { commands: copies, stamps };
      const room = this.reserveRoom(payload, this.history.tracking);
      if (room) {
        target.resync(before);
        return room;
      }
      const mark = this.log.mark(target.doc);
      const token = this.history.startWrite();
      target.startCapture();
      const origin = this.history.tracking ? ORIGIN.command : ORIGIN.untracked;
      const pasted = this.history.isGroupOpen ? undefined : largePaste(copies, target.plain);
      try {
        if (pasted) this.writePaste(token, copies, result.affectedNodeIds, payload, pasted, before.document.updatedAt, origin);
        else {
          this.writer.writeCommands(copies, before, result.affectedNodeIds, origin);
          this.afterWrite(token, copies, result.affectedNodeIds, payload, 'command');
        }
      } catch (error) {
        return this.failWrite(error, mark);
      }
      this.log.keepDelta(target.doc, mark);
      this.state.version += 1;
      this.state.sizeEstimate += Math.max(4096, writeEntrySize(payload));
      this.notifier.emit(event(), options.notify ?? true);
      return outcome;
    });
  }

  /** Writes a whole portable document over the current one. */
  reconcile(document: Document, options: ReconcileOptions): LoroOutcome {
    if (!isWellFormedText(document)) return failure('FORMAT_INVALID', UNPAIRED_SURROGATE_MESSAGE);
    const checked = validateDocument(document);
    if (!checked.ok) return failure('FORMAT_INVALID', `公开文档校验失败：${checked.issues.length} 个问题`);
    if (checked.document.documentId !== this.documentId) return failure('COMMAND_REJECTED', '投影文档 ID 与共同历史不一致');
    return this.state.exclusive(() => {
      const limits = this.checkLocalLimits();
      if (limits) return limits;
      const next = DocumentKernel.fromPortable(checked.document).toPortable();
      const target = this.target;
      const before = target.projection;
      const outcome: LoroOutcome = { ok: true, appliedTo: 'loro', affectedNodeIds: [] };
      const command: Command = { type: 'document.rename', title: next.title };
      if (jsonEqual(next, before.document)) return outcome;
      const undoable = (options.recordHistory ?? true) && this.history.tracking;
      const payload = { document: next };
      const room = this.reserveRoom(payload, undoable);
      if (room) return room;
      if (!undoable && this.history.isGroupOpen) this.endGroup();
      const mark = this.log.mark(target.doc);
      const token = this.history.startWrite();
      target.startCapture();
      try {
        this.writer.writeWhole(before, next, undoable ? ORIGIN.command : ORIGIN.untracked, 'full');
        target.plain = DocumentKernel.fromPortable(next, { now: this.clock });
        if (undoable) this.afterWrite(token, [command], [], payload, 'projection');
        else this.log.journal.append({ kind: 'projection', bytes: writeEntrySize(payload), slots: 2, payload, undoable: false });
      } catch (error) {
        return this.failWrite(error, mark);
      }
      this.log.keepDelta(target.doc, mark);
      this.state.version += 1;
      this.state.sizeEstimate += Math.max(4096, writeEntrySize(payload));
      this.notifier.emit({ type: 'applied', version: this.state.version, command, outcome }, options.notify ?? true);
      return outcome;
    });
  }

  /** Opens an undo group, journalled so that a replay opens it again. */
  beginGroup(): LoroOutcome {
    if (this.history.isGroupOpen) return { ok: true, appliedTo: 'loro', affectedNodeIds: [] };
    if (!this.log.journal.fits(GROUP_MARK_BYTES, 1)) return failure('HISTORY_CAPACITY', HISTORY_FULL);
    this.history.openGroup();
    this.log.journal.append({ kind: 'group-begin', bytes: GROUP_MARK_BYTES, slots: 1 });
    return { ok: true, appliedTo: 'loro', affectedNodeIds: [] };
  }

  /** Closes the open undo group, if any. */
  endGroup(): void {
    if (!this.history.isGroupOpen) return;
    this.history.closeGroup();
    this.log.journal.append({ kind: 'group-end', bytes: GROUP_MARK_BYTES, slots: 1 });
  }

  /** Undoes (or redoes) the last local entry; rolls history over once the journal grew too long. */
  step(isUndo: boolean): LoroOutcome {
    const result = this.state.exclusive((): LoroOutcome => {
      this.endGroup();
      const target = this.target;
      const entry = this.history.nextStep(isUndo, target.doc);
      if ('ok' in entry) return entry;
      const before = target.projection;
      const mark = this.log.mark(target.doc);
      try {
        target.startCapture();
        if (entry.pasted) this.stepPaste(isUndo, entry);
        else {
          this.history.run(isUndo, entry);
          target.refreshFromEvents(before);
          const hid = recordHiddenSubtrees(target.doc, before, target.projection);
          if (rebaselineRecords(target.doc) || hid) target.commit(ORIGIN.visibility);
        }
      } catch {
        this.rebuild.restore(mark);
        return failure('UPDATE_INVALID', UNDO_NOT_DONE);
      }
      this.log.keepDelta(target.doc, mark);
      if (entry.pasted && !isUndo) {
        // The redo made the undo manager anew: the paste is again the first step of a new history.
        entry.version = target.doc.oplogVersion().encode();
        this.history.restartWith(entry);
      } else this.history.finish(isUndo, entry, target.doc, target.captured);
      this.log.journal.append({ kind: isUndo ? 'undo' : 'redo', bytes: GROUP_MARK_BYTES, slots: 1 });
      this.state.version += 1;
      const changed = changedTopics(before.document, target.projection.document, entry.affected);
      const outcome: LoroOutcome = { ok: true, appliedTo: 'loro', affectedNodeIds: changed };
      this.notifier.emit({ type: 'applied', version: this.state.version, command: entry.commands[entry.commands.length - 1]!, outcome }, true);
      return outcome;
    });
    if (result.ok && this.log.journal.wantsRollAfterUndo()) this.rebuild.rollOver();
    return result;
  }

  /** Runs a journalled command batch again with the timestamps it first took. */
  replayCommands(commands: Command[], stamps: number[]): LoroOutcome {
    let next = 0;
    return this.applyBatch(commands, { now: () => stamps[next++] ?? this.clock(), notify: false });
  }

  /** Runs a journalled projection write again. */
  replayProjection(document: Document, recordHistory: boolean): LoroOutcome {
    return this.reconcile(document, { recordHistory, notify: false });
  }

  /** A large paste, written unobserved; its undo entry starts a new local history. */
  private writePaste(
    token: number,
    commands: Command[],
    affected: string[],
    payload: unknown,
    branches: PastedBranch[],
    updatedBefore: string,
    origin: string,
  ): void {
    const target = this.target;
    const sheetId = (commands[0] as Command & { sheetId: string }).sheetId;
    const step = { sheetId, branches, updatedBefore, updatedAfter: target.plain.updatedAt };
    const created = target.unobserved(() => writePastedBranches(target, sheetId, branches, step.updatedAfter, origin));
    this.history.restartWith(pastedEntry(target.doc, token, commands, affected, step, this.treeOf(sheetId), created));
    this.log.journal.append({ kind: 'command', bytes: writeEntrySize(payload), slots: 2, payload });
  }

  /** Takes a large paste back (its branches deleted) or puts it again (written anew, unobserved). */
  private stepPaste(isUndo: boolean, entry: UndoEntry): void {
    const target = this.target;
    const step = entry.pasted!;
    if (isUndo) deletePastedBranches(target, step);
    else {
      const created = target.unobserved(() => writePastedBranches(target, step.sheetId, step.branches, step.updatedAfter, ORIGIN.command));
      placePasted(entry, this.treeOf(step.sheetId), created);
      // The undo's protection of the pasted topics goes with them being back: left in place,
      // another device would take this redo for a late contribution inside undone content.
      if (dropVisibleRecords(target.doc, target.projection)) target.commit(ORIGIN.visibility);
    }
    target.dropPlain();
  }

  private treeOf(sheetId: string): ContainerID {
    return this.target.doc.getTree(entityContainer('tree', sheetId)).id;
  }

  /** Room for a write of `payload`; an open group is closed first for writes outside history. */
  private reserveRoom(payload: unknown, undoable: boolean): CommandFailure | undefined {
    const slots = !undoable && this.history.isGroupOpen ? 3 : 2;
    if (!this.log.journal.fits(writeEntrySize(payload), slots)) return failure('HISTORY_CAPACITY', HISTORY_FULL);
    return undefined;
  }

  private checkLocalLimits(): CommandFailure | undefined {
    const doc = this.target.doc;
    const local = checkBeforeLocalWrite(doc);
    if (!local.ok) return failure('QUOTA_EXCEEDED', local.message);
    if (this.state.sizeEstimate >= SIZE_CHECK_THRESHOLD) {
      const size = doc.export({ mode: 'snapshot' }).length;
      this.state.sizeEstimate = size;
      if (size > LIMITS.bytes) return failure('QUOTA_EXCEEDED', 'Loro 联合状态超过二进制大小上限');
    }
    return undefined;
  }

  /** After a committed local write: the undo entry and the journal entry. */
  private afterWrite(token: number, commands: Command[], affected: string[], payload: unknown, kind: 'command' | 'projection'): void {
    const entrySize = writeEntrySize(payload);
    this.history.record(this.target.doc, token, commands, affected, this.target.captured);
    this.log.journal.append({ kind, bytes: entrySize, slots: 2, payload });
  }

  private failWrite(error: unknown, mark: WriteMark): CommandFailure {
    this.rebuild.restore(mark);
    const code = error instanceof KernelFailure ? error.code : 'UPDATE_INVALID';
    return failure(code, COMMAND_NOT_COMMITTED);
  }
}
