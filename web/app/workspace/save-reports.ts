// What the persist queue of an open document tells its workspace: a failed save (or a failed
// import of another window's writes) as the workspace notice, cleared by the next successful save,
// and the roll-overs of local history, after which the editor has no undo steps left to offer.

import { signal } from '@preact/signals';
import type { OpenDocumentOptions } from '../../persistence/index';

/** The notice of a failed save, followed by its reason. */
export const SAVE_FAILED = '未能保存到本机';
/** The notice of another window's writes that could not be taken in, followed by the reason. */
export const IMPORT_FAILED = '未能载入其他窗口保存的改动';

function reasonOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The reports of one open document's persist queue. */
export class SaveReports {
  /** The notice to show, or null while saving works. */
  readonly problem = signal<string | null>(null);
  private readonly rollovers = new Set<() => void>();

  /** The persist queue's callbacks, to open the document with. */
  readonly persistOptions: NonNullable<OpenDocumentOptions['persist']> = {
    onLocalWriteFailed: (error) => (this.problem.value = `${SAVE_FAILED}：${reasonOf(error)}`),
    onLocalWriteSucceeded: () => (this.problem.value = null),
    onStoredImportFailed: (error) => (this.problem.value = `${IMPORT_FAILED}：${reasonOf(error)}`),
    onHistoryRollover: () => {
      for (const listener of [...this.rollovers]) listener();
    },
  };

  /** Calls `listener` whenever local history rolled over; the answer stops it. */
  onHistoryRollover(listener: () => void): () => void {
    this.rollovers.add(listener);
    return () => this.rollovers.delete(listener);
  }
}
