// Waiting for the editor's own save of a change: the persist queue saves every change as it comes,
// and a benchmark that flushed instead would also make each flush's checkpoint part of every save.
import type { PersistQueue } from '../web/persistence';

/** Resolves when the persist queue has no save queued or running any more; call it before the change. */
export function saved(persist: PersistQueue): Promise<void> {
  return new Promise((resolve) => {
    const stop = persist.subscribe(() => {
      if (persist.isLocalWritePending()) return;
      stop();
      resolve();
    });
  });
}
