// The page's side of the host's close handshake. When the host announces a close, the page stops
// taking input, saves what it holds and tells the host whether everything is saved; the host then
// closes the window or asks the user. Announcements are handled one after another; one that is not
// newer than every epoch seen is ignored, and one that a newer announcement overtook is not
// answered any more.

import { newerCloseEpoch } from './close-epoch';

/** What the close flush needs from the host: the three handshake commands. */
export interface CloseHost {
  beginCloseFlush(epoch: string): Promise<boolean>;
  confirmClose(epoch: string): Promise<unknown>;
  closeFlushFailed(epoch: string): Promise<unknown>;
}

/** What the close flush needs from the page. */
export interface ClosePage {
  /** Makes the page inert while a close is under way. */
  block(): void;
  /** Gives the page back as it was before `block`. */
  unblock(): void;
  /** Whether an input-method composition is running. */
  composing(): boolean;
  /** Input events seen so far (swallowed ones included). */
  inputCount(): number;
  /** Saves everything the page holds; true when all of it is saved. `withFlushers` false leaves held input alone. */
  flush(withFlushers: boolean): Promise<boolean>;
}

/** The close flush of one page; see the file comment. */
export class CloseFlush {
  private lastEpoch = 0n;
  private current: string | null = null;
  private queue: Promise<void> = Promise.resolve();

  constructor(
    private readonly host: CloseHost,
    private readonly page: ClosePage,
  ) {}

  /** Whether a close is under way: input is swallowed meanwhile. */
  get closing(): boolean {
    return this.current !== null;
  }

  /** A "before-close" announcement; the answer settles once it has been handled (or ignored). */
  beforeClose(epochText: unknown): Promise<void> {
    const epoch = newerCloseEpoch(epochText, this.lastEpoch);
    if (epoch === null) return this.queue;
    this.lastEpoch = epoch;
    const text = String(epoch);
    this.queue = this.queue.then(() => this.handle(text));
    return this.queue;
  }

  /** "close-cancelled" or "close-hidden": the page is given back when it names the current epoch. */
  cancelled(epochText: unknown): void {
    if (this.current === null || epochText !== this.current) return;
    this.release();
  }

  private async handle(epoch: string): Promise<void> {
    // A newer announcement arrived while this one waited its turn: that one is answered instead.
    if (String(this.lastEpoch) !== epoch) return;
    if (this.current === null) this.page.block();
    this.current = epoch;
    const composing = this.page.composing();
    const inputs = this.page.inputCount();
    const acknowledged = await this.host.beginCloseFlush(epoch).catch(() => false);
    if (this.current !== epoch) return;
    if (acknowledged !== true) {
      this.release();
      return;
    }
    // During a composition the held text is left alone, but queued saves are still awaited so that
    // "quit anyway" loses as little as possible; the answer is a failure all the same.
    const flushed = await this.page.flush(!composing);
    if (this.current !== epoch) return;
    const saved = flushed && !composing && !this.page.composing() && this.page.inputCount() === inputs;
    if (saved) {
      const confirmed = await this.host.confirmClose(epoch).then(
        () => true,
        () => false,
      );
      if (confirmed) return;
    }
    await this.host.closeFlushFailed(epoch).catch(() => undefined);
  }

  private release(): void {
    this.current = null;
    this.page.unblock();
  }
}
