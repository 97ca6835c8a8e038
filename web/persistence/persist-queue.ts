// The editing session's persistence loop: every change, undo and redo of the open document is
// saved at once, one save after another. Changes made while a save runs are gathered into the one
// save waiting behind it, so any number of edits during a save cost one further save; there is no
// timer. Saves write a full checkpoint only now and then; a flush (and so a close) ends with the
// checkpoint still owed. A failed save keeps the edit in the kernel and is retried by the next
// change or flush.
// Writes other windows commit to the same document are taken in on the same chain, between saves,
// so that a save never races the import of what another window wrote.

import type { DocumentUpdate } from './document-updates';
import type { KernelSaveOptions } from './kernel-save';
import type { RollOverResult, SaveRelease } from './kernel-types';
import type { LoroKernel } from './loro-kernel';

/** Saves an editing kernel (the document repository does). */
export interface KernelSaver {
  saveKernel(kernel: LoroKernel, options?: KernelSaveOptions): Promise<void>;
}

/** Where the writes of other windows are announced and read from (the document repository). */
export interface StoredUpdateSource {
  subscribeDocumentUpdates(listener: (update: DocumentUpdate) => void): () => void;
  importStoredUpdates(kernel: LoroKernel, announced?: number): Promise<RollOverResult>;
}

/** Options of a persist queue. */
export interface PersistQueueOptions {
  /** Passed to every save, e.g. `isBuiltinExample` for the stored copy of a sample. */
  save?: Pick<KernelSaveOptions, 'isBuiltinExample'>;
  /** Told about every failed save. */
  onLocalWriteFailed?: (error: unknown) => void;
  /** Told about every successful save. */
  onLocalWriteSucceeded?: () => void;
  /** Told when a save or an import rolled the kernel's local history over. */
  onHistoryRollover?: (report: SaveRelease) => void;
  /** Told when another window's writes could not be taken in. */
  onStoredImportFailed?: (error: unknown) => void;
  /** Waited for before each save starts, e.g. the next frame, so that a save never holds up the drawing of its change. */
  pace?: () => Promise<void>;
}

/** The save waiting in the queue, gathering the changes made until it starts. */
interface QueuedPersist {
  affectedNodeIds: Set<string>;
  enqueueForSync: boolean;
}

/** Extra rounds a flush waits when saves keep being queued meanwhile. */
const FLUSH_ROUNDS = 3;

/** The saves of one open document, strictly one after another. */
export class PersistQueue {
  private chain: Promise<void> = Promise.resolve();
  private queued: QueuedPersist | null = null;
  private pendingCount = 0;
  private localWriteFailed = false;
  /** Saves appended to the chain so far, to tell whether a flush must wait another round. */
  private appended = 0;
  private readonly listeners = new Set<() => void>();
  private unfollow: (() => void) | undefined;
  private unfollowStore: (() => void) | undefined;
  /** Whether a look for room in the kernel's local history is queued. */
  private roomCheckQueued = false;
  /** Whether an import waits in the chain, and the announced sequence it reaches (undefined: whatever is stored). */
  private importQueued = false;
  private importUpTo: number | undefined;

  constructor(
    private readonly kernel: LoroKernel,
    private readonly saver: KernelSaver,
    private readonly options: PersistQueueOptions = {},
  ) {}

  /** Schedules a save after every change the kernel reports (commands, undo, redo, imports). */
  followKernel(): this {
    this.unfollow ??= this.kernel.subscribe((event) => this.schedulePersist(event.outcome.affectedNodeIds));
    return this;
  }

  /**
   * Takes in every write another window announces for this document, one import at a time; the
   * first import catches up with what was committed between opening and following.
   */
  followStore(source: StoredUpdateSource): this {
    if (this.unfollowStore) return this;
    this.unfollowStore = source.subscribeDocumentUpdates((update) => {
      if (update.documentId === this.kernel.documentId) this.scheduleImport(source, update.sequence);
    });
    this.scheduleImport(source, undefined);
    return this;
  }

  /**
   * Queues an import of what was committed up to the announced `sequence` (undefined: whatever is
   * stored), or widens the one already waiting.
   */
  private scheduleImport(source: StoredUpdateSource, sequence: number | undefined): void {
    if (this.importQueued) {
      this.importUpTo = sequence === undefined || this.importUpTo === undefined ? undefined : Math.max(this.importUpTo, sequence);
      return;
    }
    this.importQueued = true;
    this.importUpTo = sequence;
    this.appended += 1;
    this.chain = this.chain.then(async () => {
      this.importQueued = false;
      try {
        const report = await source.importStoredUpdates(this.kernel, this.importUpTo);
        if (report.rolled) this.options.onHistoryRollover?.(report);
      } catch (error) {
        this.options.onStoredImportFailed?.(error);
      }
    });
  }

  /** Queues a save of the current state, or adds to the one already waiting. */
  schedulePersist(affectedNodeIds: Iterable<string>, enqueueForSync = true): void {
    if (!this.roomCheckQueued) {
      this.roomCheckQueued = true;
      queueMicrotask(this.makeRoom);
    }
    const waiting = this.queued;
    if (waiting) {
      for (const id of affectedNodeIds) waiting.affectedNodeIds.add(id);
      if (enqueueForSync) waiting.enqueueForSync = true;
      return;
    }
    this.queued = { affectedNodeIds: new Set(affectedNodeIds), enqueueForSync };
    this.pendingCount += 1;
    this.appended += 1;
    const pace = this.options.pace;
    this.chain = this.chain.then(pace ? () => pace().then(() => this.runQueued()) : () => this.runQueued());
    this.notify();
  }

  /**
   * Rolls the kernel's local history over when it needs room, right after the change that asked
   * for a save: the editor's title group is closed then, while it is often open again by the time a
   * save starts or ends, and an open group keeps the history from rolling. A failure is left for the
   * save, whose own roll-over meets it again.
   */
  private readonly makeRoom = (): void => {
    this.roomCheckQueued = false;
    let report: SaveRelease;
    try {
      report = this.kernel.rollReplayWindow();
    } catch {
      return;
    }
    if (report.rolled) this.options.onHistoryRollover?.(report);
  };

  /**
   * Resolves when every queued save and import has finished and, unless the last save failed, the
   * full checkpoint of what was saved is written. After a failed save with nothing pending it
   * queues a new save first: this is how a failed save is retried.
   */
  async flushPersist(): Promise<void> {
    if (this.localWriteFailed && this.pendingCount === 0) this.schedulePersist([]);
    let seen = this.appended;
    await this.chain;
    for (let round = 0; round < FLUSH_ROUNDS && this.appended !== seen; round++) {
      seen = this.appended;
      await this.chain;
    }
    if (this.localWriteFailed) return;
    this.chain = this.chain.then(() => this.writeCheckpoint());
    await this.chain;
  }

  /** Whether the last save failed. */
  hasLocalWriteFailed(): boolean {
    return this.localWriteFailed;
  }

  /** Whether a save is queued or running. */
  isLocalWritePending(): boolean {
    return this.pendingCount > 0;
  }

  /** Calls `listener` when a save is queued or ends; the answer stops it. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Stops following the kernel and the other windows; saves and imports already queued still run. */
  dispose(): void {
    this.unfollow?.();
    this.unfollow = undefined;
    this.unfollowStore?.();
    this.unfollowStore = undefined;
  }

  private async runQueued(): Promise<void> {
    const request = this.queued!;
    this.queued = null;
    try {
      await this.saver.saveKernel(this.kernel, {
        ...this.options.save,
        affectedNodeIds: [...request.affectedNodeIds],
        enqueueForSync: request.enqueueForSync,
        onHistoryRollover: this.options.onHistoryRollover,
      });
      this.localWriteFailed = false;
      this.options.onLocalWriteSucceeded?.();
    } catch (error) {
      this.localWriteFailed = true;
      this.options.onLocalWriteFailed?.(error);
    } finally {
      this.pendingCount -= 1;
      this.notify();
    }
  }

  /** Writes the full checkpoint owed for what was saved. A failure counts as a failed save. */
  private async writeCheckpoint(): Promise<void> {
    try {
      await this.saver.saveKernel(this.kernel, { ...this.options.save, checkpointOnly: true });
    } catch (error) {
      this.localWriteFailed = true;
      this.options.onLocalWriteFailed?.(error);
      this.notify();
    }
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
