// The open document of this page as a close or a background flush sees it: the flushers push held
// input into the document, then the document's persist queue saves everything queued.

import { anyFlusherUnsafe, runFlushers } from '../persistence/index';

/** What a flush asks of the open document's saves (its persist queue). */
export interface FlushSession {
  flushPersist(): Promise<void>;
  hasLocalWriteFailed(): boolean;
  isLocalWritePending(): boolean;
}

let open: FlushSession | null = null;

/** Makes `session` the page's open document; the answer lets it go again. */
export function attachFlushSession(session: FlushSession): () => void {
  open = session;
  return () => {
    if (open === session) open = null;
  };
}

/** Whether leaving the page now could lose input: held input not yet safe, a save pending or failed. */
export function unsavedWorkAtRisk(): boolean {
  return anyFlusherUnsafe() || (open !== null && (open.hasLocalWriteFailed() || open.isLocalWritePending()));
}

/**
 * Pushes held input into the document (unless `withFlushers` is false, as during an input-method
 * composition) and waits for every save. True only when the same document is still open, no held
 * input is unsafe, no save is pending and the last one did not fail.
 */
export async function flushOpenDocument(withFlushers = true): Promise<boolean> {
  const session = open;
  const flushed = withFlushers ? await runFlushers() : true;
  if (session) await session.flushPersist().catch(() => undefined);
  if (open !== session || anyFlusherUnsafe()) return false;
  return flushed && (session === null || (!session.hasLocalWriteFailed() && !session.isLocalWritePending()));
}
