// The save status of an open document as its workspace shows it: derived again whenever a save is
// queued, ends or fails, through the repository so that cloud facts count once cloud sync exists.
// Derivations run concurrently; one that ends after a newer one was shown is dropped. Saving now
// flushes and makes the status flash until 1.5 s after the flush ended.

import { batch, signal } from '@preact/signals';
import { localSaveDetail, type DocumentRepository, type SaveStatus } from '../../persistence/index';

/** How long the status flashes after a save-now flush ended. */
export const SAVE_NOW_FLASH_MS = 1500;

/** What the status reads from the open document's persist queue. */
export interface StatusSource {
  isLocalWritePending(): boolean;
  hasLocalWriteFailed(): boolean;
  subscribe(listener: () => void): () => void;
}

/** The save status of one open document; see the file comment. */
export class SaveStatusModel {
  readonly status = signal<SaveStatus>({ kind: 'savedLocal' });
  /** The popover's line about local saving. */
  readonly detail = signal(localSaveDetail(false, false));
  readonly flashing = signal(false);
  private requested = 0;
  private shown = 0;
  private flashTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly documentId: string,
    private readonly source: StatusSource,
    private readonly repository: Pick<DocumentRepository, 'deriveLabelFacts'>,
  ) {}

  /** Follows the persist queue until the answer is called. */
  follow(): () => void {
    this.derive();
    const stop = this.source.subscribe(this.derive);
    return () => {
      stop();
      clearTimeout(this.flashTimer);
    };
  }

  /** Derives the status from the queue as it stands now. */
  readonly derive = (): void => {
    const ticket = ++this.requested;
    const writing = this.source.isLocalWritePending();
    const failed = this.source.hasLocalWriteFailed();
    this.repository.deriveLabelFacts(this.documentId, writing, failed).then(
      (status) => {
        if (ticket < this.shown) return;
        this.shown = ticket;
        batch(() => {
          this.status.value = status;
          this.detail.value = localSaveDetail(failed, writing);
        });
      },
      () => undefined,
    );
  };

  /** Saves now through `flush` (its failure ignored), flashing the status meanwhile and for a moment after. */
  saveNow(flush: () => Promise<unknown>): Promise<void> {
    clearTimeout(this.flashTimer);
    this.flashing.value = true;
    return flush()
      .catch(() => undefined)
      .then(() => {
        clearTimeout(this.flashTimer);
        this.flashTimer = setTimeout(() => (this.flashing.value = false), SAVE_NOW_FLASH_MS);
      });
  }
}
