// The plain document kernel: one per open document. It applies commands all or nothing, keeps
// the id set and each node's parent, and tells listeners after every applied change.

import { CommandContext } from './command-context';
import { runCommand } from './command-handlers';
import type { Command, CommandFailure, CommandOutcome, CommandSuccess } from './command-types';
import { fail } from './command-types';
import { formatTimestamp } from './date-time';
import { NoderaError } from './errors';
import { isPlainObject, isWellFormedText } from './json-data';
import type { KernelState, NodeState } from './kernel-state';
import { buildState, copyNode, projectSheetHeader, projectState } from './kernel-state';
import { Transaction } from './transaction';
import type { Document, Sheet, SheetLayout } from './types';
import { DOCUMENT_FORMAT, DOCUMENT_FORMAT_VERSION } from './types';
import { assertValidDocument } from './validate-document';

/** The time source for `updatedAt`; injectable so that tests and replays are deterministic. */
export type Clock = () => Date | number;

/** How a kernel is made: the clock that stamps `updatedAt`. */
export interface KernelOptions {
  now?: Clock;
}

/** Sent to listeners after each applied command or batch. */
export interface KernelEvent {
  type: 'applied';
  version: number;
  /** The command applied; for a batch, its last command. */
  command: Command;
  outcome: CommandSuccess;
  /** For a batch, every command of it in order. */
  commands?: readonly Command[];
}

/** Hears every applied command or batch. */
export type KernelListener = (event: KernelEvent) => void;

/** A sheet's id, title and root, without its topics. */
export interface SheetSummary {
  id: string;
  title: string;
  rootNodeId: string;
}

/** A node as the kernel holds it: the portable record plus its parent (null for the root). */
export type KernelNode = NodeState;

/** A batch applied: the outcome of each command, and whether anything changed. */
export interface BatchSuccess extends CommandSuccess {
  /** False when the batch left the document as it was: nothing was recorded. */
  changed: boolean;
  outcomes: CommandSuccess[];
}

/** What applying a batch answers: all applied, or the first refusal with nothing applied. */
export type BatchOutcome = BatchSuccess | CommandFailure;

/** The refusal of text holding a lone UTF-16 surrogate, which no file format can store. */
export const UNPAIRED_SURROGATE_MESSAGE = '文本或字段名含未配对的 UTF-16 代理字符；请保留原文件并修复后再导入';

const systemClock: Clock = () => Date.now();

/** The plain document kernel: holds a document in memory and applies commands to it whole or not at all. */
export class DocumentKernel {
  private state: KernelState;
  private readonly clock: Clock;
  private readonly listeners = new Set<KernelListener>();
  private versionCounter = 0;

  private constructor(document: Document, options: KernelOptions) {
    this.state = buildState(document);
    this.clock = options.now ?? systemClock;
  }

  /** Loads a document; an invalid one throws NoderaError FORMAT_INVALID. */
  static fromPortable(document: unknown, options: KernelOptions = {}): DocumentKernel {
    return new DocumentKernel(assertValidDocument(document), options);
  }

  /** A valid one-sheet document with a single root topic. */
  static createEmpty(
    documentId: string,
    title: string,
    sheetId: string,
    sheetTitle: string,
    rootNodeId: string,
    rootTitle: string,
    layout: SheetLayout = { type: 'mindmap', direction: 'right' },
    options: KernelOptions = {},
  ): DocumentKernel {
    const now = formatTimestamp((options.now ?? systemClock)());
    return DocumentKernel.fromPortable(
      {
        format: DOCUMENT_FORMAT,
        formatVersion: DOCUMENT_FORMAT_VERSION,
        documentId,
        title,
        createdAt: now,
        updatedAt: now,
        sheets: [
          {
            id: sheetId,
            title: sheetTitle,
            rootNodeId,
            layout: { type: layout.type, direction: layout.direction },
            nodes: [{ id: rootNodeId, title: rootTitle, children: [] }],
            relations: [],
          },
        ],
        assets: [],
      },
      options,
    );
  }

  get documentId(): string {
    return this.state.documentId;
  }
  get title(): string {
    return this.state.title;
  }
  get createdAt(): string {
    return this.state.createdAt;
  }
  get updatedAt(): string {
    return this.state.updatedAt;
  }
  /** Applied changes so far. */
  get version(): number {
    return this.versionCounter;
  }

  /** Whether an id is in use as the document, sheet, node or relation id. */
  hasId(id: string): boolean {
    return this.state.ids.has(id);
  }

  toPortable(): Document {
    return projectState(this.state);
  }

  getNode(sheetId: string, nodeId: string): KernelNode | undefined {
    const node = this.state.sheets.get(sheetId)?.nodes.get(nodeId);
    if (!node) return undefined;
    const copy = copyNode(node) as KernelNode;
    copy.parentId = node.parentId;
    return copy;
  }

  /** A sheet's record and relations, without its topics. */
  getSheetHeader(sheetId: string): Omit<Sheet, 'nodes'> | undefined {
    const sheet = this.state.sheets.get(sheetId);
    return sheet ? projectSheetHeader(sheet) : undefined;
  }

  listSheets(): SheetSummary[] {
    return this.state.sheetOrder.map((id) => {
      const sheet = this.state.sheets.get(id)!;
      return { id: sheet.id, title: sheet.title, rootNodeId: sheet.rootNodeId };
    });
  }

  subscribe(listener: KernelListener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  apply(command: Command): CommandOutcome {
    if (!isPlainObject(command) || typeof command.type !== 'string') {
      return fail('COMMAND_REJECTED', '命令必须是带 type 的对象');
    }
    const tx = new Transaction();
    const outcome = this.run(tx, command, this.clock);
    if (!outcome.ok) return outcome;
    this.versionCounter += 1;
    this.notify({ type: 'applied', version: this.versionCounter, command, outcome });
    return outcome;
  }

  /**
   * Applies the commands in order, all or nothing: the first refusal is returned and nothing
   * changes. A batch whose result equals the current document (apart from `updatedAt`) changes
   * nothing, not even `updatedAt`; otherwise the whole batch is one change.
   */
  applyBatch(commands: readonly Command[], options: KernelOptions = {}): BatchOutcome {
    if (!Array.isArray(commands)) return fail('COMMAND_REJECTED', '命令批次必须是列表');
    if (!isWellFormedText(commands)) return fail('FORMAT_INVALID', UNPAIRED_SURROGATE_MESSAGE);
    const unchanged: BatchSuccess = { ok: true, appliedTo: 'memory', affectedNodeIds: [], changed: false, outcomes: [] };
    if (commands.length === 0) return unchanged;
    for (const command of commands) {
      if (!isPlainObject(command) || typeof command.type !== 'string') {
        return fail('COMMAND_REJECTED', '命令必须是带 type 的对象');
      }
    }
    const clock = options.now ?? this.clock;
    const tx = new Transaction({ trackChanges: true });
    const outcomes: CommandSuccess[] = [];
    for (const command of commands) {
      const outcome = this.run(tx, command, clock);
      if (!outcome.ok) return outcome;
      outcomes.push(outcome);
    }
    const last = outcomes[outcomes.length - 1]!;
    const affected = [...new Set(outcomes.flatMap((o) => o.affectedNodeIds))];
    if (tx.isUnchanged((target, key) => target === this.state && key === 'updatedAt')) {
      tx.rollback();
      // Nothing to record and nothing to redraw.
      return { ...unchanged, outcomes, ...focusOf(last) };
    }
    const batch: BatchSuccess = {
      ok: true,
      appliedTo: 'memory',
      affectedNodeIds: affected,
      ...focusOf(last),
      changed: true,
      outcomes,
    };
    this.versionCounter += 1;
    const { changed: _changed, outcomes: _outcomes, ...outcome } = batch;
    this.notify({
      type: 'applied',
      version: this.versionCounter,
      command: commands[commands.length - 1]!,
      outcome,
      commands: commands.slice(),
    });
    return batch;
  }

  /**
   * Replaces the whole content with another valid document of the same id. Listeners hear it as a
   * rename, since every view must redraw from scratch either way.
   */
  restore(document: unknown): void {
    const valid = assertValidDocument(document);
    if (valid.documentId !== this.state.documentId) {
      throw new NoderaError('COMMAND_REJECTED', '不能把另一份文档恢复进当前内核');
    }
    this.state = buildState(valid);
    this.versionCounter += 1;
    this.notify({
      type: 'applied',
      version: this.versionCounter,
      command: { type: 'document.rename', title: this.state.title },
      outcome: { ok: true, appliedTo: 'memory', affectedNodeIds: [] },
    });
  }

  /**
   * Runs one command inside `tx` and stamps `updatedAt`. On a refusal or a throw the caller's
   * transaction is rolled back whole, so a refused command leaves no trace.
   */
  private run(tx: Transaction, command: Command, clock: Clock): CommandOutcome {
    let outcome: CommandOutcome;
    try {
      outcome = runCommand(new CommandContext(this.state, tx), command);
    } catch (error) {
      tx.rollback();
      throw error;
    }
    if (!outcome.ok) {
      tx.rollback();
      return outcome;
    }
    tx.set(this.state, 'updatedAt', this.timestamp(clock));
    return outcome;
  }

  private lastTime = Number.NaN;
  private lastStamp = '';

  /** The clock's time as a timestamp; commands in the same millisecond share one string. */
  private timestamp(clock: Clock): string {
    const now = clock();
    const time = typeof now === 'number' ? now : now.getTime();
    if (time !== this.lastTime) {
      this.lastTime = time;
      this.lastStamp = formatTimestamp(time);
    }
    return this.lastStamp;
  }

  private notify(event: KernelEvent): void {
    for (const listener of [...this.listeners]) {
      try {
        listener(event);
      } catch (error) {
        // A faulty listener must not undo or block an applied change, nor starve the others.
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }
}

function focusOf(outcome: CommandSuccess): { focusNodeId?: string } {
  return outcome.focusNodeId === undefined ? {} : { focusNodeId: outcome.focusNodeId };
}
