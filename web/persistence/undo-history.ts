// Local undo and redo: the kernel's own entries on two stacks, the token Loro's undo manager tags
// each native step with (so that one entry undoes all of its steps), undo groups, and the checks
// that refuse a step.

import type { LoroDoc, UndoManager, Value } from 'loro-crdt';
import type { Command, CommandFailure } from '../model/index';
import { ORIGIN } from './container-names';
import type { UndoManagerSource } from './crdt-target';
import { failure } from './kernel-failures';
import { UNDO_ENTRIES } from './history-journal';
import { LIMITS } from './limits';
import { loro } from './loro-runtime';
import type { CapturedEvent } from './projection-patch';
import type { UndoEntry } from './undo-entry';
import { absorbEvents, laterContribution, newEntry } from './undo-entry';

/** The kernel's answer to an undo or redo with no local step to take back. */
export const NO_LOCAL_CONTRIBUTION_TO_UNDO = '没有可撤销的本地贡献';
const GROUP_MISMATCH = '本地原生撤销分组不一致';

/** One kernel's undo and redo stacks, with the Loro undo manager of its current document. */
export class UndoHistory implements UndoManagerSource {
  private undoStack: UndoEntry[] = [];
  private redoStack: UndoEntry[] = [];
  private nextToken = 1;
  /** The token Loro's undo manager gives the native step being pushed. */
  private currentToken = 0;
  private groupOpen = false;
  private groupToken = 0;
  /** The manager of the current document; the target frees it with its document. */
  private manager: UndoManager | undefined;

  /** `tracking` false: writes are not recorded and nothing can be undone. */
  constructor(readonly tracking: boolean) {}

  /** Makes the undo manager of a new document, tagging each native step with the current token. */
  manage(doc: LoroDoc): UndoManager {
    this.manager = new (loro().UndoManager)(doc, {
      mergeInterval: 0,
      maxUndoSteps: LIMITS.operations,
      excludeOriginPrefixes: [ORIGIN.untracked, ORIGIN.visibility, ORIGIN.initialContent],
      onPush: () => ({ value: this.currentToken as Value, cursors: [] }),
    });
    return this.manager;
  }

  /** Whether an undo group is open. */
  get isGroupOpen(): boolean {
    return this.groupOpen;
  }

  /** Whether either stack holds an entry. */
  get hasEntries(): boolean {
    return this.undoStack.length > 0 || this.redoStack.length > 0;
  }

  /** Whether there is a local step to undo. */
  canUndo(): boolean {
    const top = this.undoStack[this.undoStack.length - 1];
    return top !== undefined && (top.pasted !== undefined || (this.manager?.canUndo() ?? false));
  }

  /** Whether there is an undone local step to redo. */
  canRedo(): boolean {
    const top = this.redoStack[this.redoStack.length - 1];
    return top !== undefined && (top.pasted !== undefined || (this.manager?.canRedo() ?? false));
  }

  /** A new write's token; its native steps carry the open group's token instead, if any. */
  startWrite(): number {
    const token = this.nextToken++;
    this.currentToken = this.groupOpen ? this.groupToken : token;
    return token;
  }

  /** Records a committed write as a new entry, or into the open group's entry; redo is cleared. */
  record(doc: LoroDoc, token: number, commands: Command[], affected: string[], events: readonly CapturedEvent[]): void {
    if (!this.tracking) return;
    if (this.groupOpen) {
      const top = this.undoStack[this.undoStack.length - 1];
      if (top && top.token === this.groupToken) {
        top.commands.push(...commands);
        top.affected.push(...affected);
        absorbEvents(top, events);
        top.version = doc.oplogVersion().encode();
      } else {
        this.push(newEntry(doc, this.groupToken, commands, affected, events));
      }
    } else {
      this.push(newEntry(doc, token, commands, affected, events));
    }
    this.redoStack = [];
  }

  /**
   * Starts a new history whose only entry is a large paste the kernel undoes itself: the undo
   * manager was made anew, so no earlier step can be taken back through it.
   */
  restartWith(entry: UndoEntry): void {
    if (!this.tracking) return;
    this.undoStack = [entry];
    this.redoStack = [];
    this.groupOpen = false;
  }

  /** Opens a group: the writes until `closeGroup` undo as one entry. */
  openGroup(): void {
    this.manager?.groupStart();
    this.groupOpen = true;
    this.groupToken = this.nextToken++;
  }

  /** Closes the open group. */
  closeGroup(): void {
    this.manager?.groupEnd();
    this.groupOpen = false;
  }

  /** Empties both stacks and drops an open group; whether there was any entry. */
  clear(): boolean {
    const had = this.hasEntries;
    this.undoStack = [];
    this.redoStack = [];
    this.groupOpen = false;
    return had;
  }

  /** The entry an undo (or redo) would take back, or why it is refused. */
  nextStep(isUndo: boolean, doc: LoroDoc): UndoEntry | CommandFailure {
    const stack = isUndo ? this.undoStack : this.redoStack;
    const entry = stack[stack.length - 1];
    const manager = this.manager;
    if (entry?.pasted !== undefined) {
      const conflict = laterContribution(doc, entry);
      return conflict ? failure('VERSION_CONFLICT', conflict) : entry;
    }
    if (!entry || !manager || !(isUndo ? manager.canUndo() : manager.canRedo())) {
      return failure('COMMAND_REJECTED', NO_LOCAL_CONTRIBUTION_TO_UNDO);
    }
    const conflict = laterContribution(doc, entry);
    if (conflict) return failure('VERSION_CONFLICT', conflict);
    const top = isUndo ? manager.topUndoValue() : manager.topRedoValue();
    if (top !== entry.token) return failure('COMMAND_REJECTED', GROUP_MISMATCH);
    return entry;
  }

  /** Runs Loro's undo (or redo) over every native step of `entry`, as given by `nextStep`. */
  run(isUndo: boolean, entry: UndoEntry): void {
    const manager = this.manager!;
    this.currentToken = entry.token;
    while ((isUndo ? manager.topUndoValue() : manager.topRedoValue()) === entry.token) {
      if (!(isUndo ? manager.undo() : manager.redo())) break;
    }
  }

  /** After the step went through: the entry moves to the other stack, with what the step touched. */
  finish(isUndo: boolean, entry: UndoEntry, doc: LoroDoc, events: readonly CapturedEvent[]): void {
    (isUndo ? this.undoStack : this.redoStack).pop();
    absorbEvents(entry, events);
    entry.version = doc.oplogVersion().encode();
    (isUndo ? this.redoStack : this.undoStack).push(entry);
  }

  private push(entry: UndoEntry): void {
    this.undoStack.push(entry);
    if (this.undoStack.length > UNDO_ENTRIES) this.undoStack.shift();
  }
}
