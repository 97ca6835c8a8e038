// What the persist queue of an open document tells its workspace: the kind of the last failed
// save (cleared by the next successful one) for the storage line, a failed import of another
// window's writes as the workspace notice, and the roll-overs of local history, after which the
// editor has no undo steps left to offer and the user is told so. Saves wait for the frame that shows their change, so
// that saving never delays what the user sees.

import { signal } from '@preact/signals';
import { classifyWriteFailure, type OpenDocumentOptions, type WriteFailureKind } from '../../persistence/index';
import { afterNextFrame } from './after-next-frame';

/** The notice of another window's writes that could not be taken in, followed by the reason. */
export const IMPORT_FAILED = '未能载入其他窗口保存的改动';

function reasonOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The reports of one open document's persist queue. */
export class SaveReports {
  /** The notice to show, or null while taking in other windows' writes works. */
  readonly problem = signal<string | null>(null);
  /** The kind of the last failed save, or null while saving works. */
  readonly writeFailure = signal<WriteFailureKind | null>(null);
  /** Set once a save rolled the local history over (its undo and redo steps are gone) until the user dismisses it. */
  readonly historyReset = signal(false);
  private readonly rollovers = new Set<() => void>();

  /** The persist queue's callbacks, to open the document with; saves wait for the frame that shows their change. */
  readonly persistOptions: NonNullable<OpenDocumentOptions['persist']> = {
    pace: afterNextFrame,
    onLocalWriteFailed: (error) => (this.writeFailure.value = classifyWriteFailure(error)),
    onLocalWriteSucceeded: () => {
      this.writeFailure.value = null;
      this.problem.value = null;
    },
    onStoredImportFailed: (error) => (this.problem.value = `${IMPORT_FAILED}：${reasonOf(error)}`),
    onHistoryRollover: () => {
      this.historyReset.value = true;
      for (const listener of [...this.rollovers]) listener();
    },
  };

  /** Calls `listener` whenever local history rolled over; the answer stops it. */
  onHistoryRollover(listener: () => void): () => void {
    this.rollovers.add(listener);
    return () => this.rollovers.delete(listener);
  }
}
