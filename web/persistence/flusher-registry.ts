// The flushers of this window: parts of the workspace that hold input not yet in the document (a
// title still being typed, a picture still being stored) register one, so that a close or a move
// to the background can push that input into the document before the saves are flushed.

/** Input held outside the document: whether it is unsafe to leave now, and how to push it in. */
export interface Flusher {
  /** True while the held input cannot be pushed in yet (a picture still being stored). */
  unsafe(): boolean;
  /** Pushes the held input into the document; false (or a failure) when it could not. */
  flush(): Promise<boolean>;
}

const flushers = new Set<Flusher>();

/** Registers a flusher; the answer removes it. */
export function registerFlusher(flusher: Flusher): () => void {
  flushers.add(flusher);
  return () => {
    flushers.delete(flusher);
  };
}

/** Whether any registered flusher holds input that cannot be pushed in yet. */
export function anyFlusherUnsafe(): boolean {
  for (const flusher of flushers) if (flusher.unsafe()) return true;
  return false;
}

/** Runs every flusher; true only when every one pushed its input in. */
export async function runFlushers(): Promise<boolean> {
  let flushed = true;
  for (const flusher of [...flushers]) {
    try {
      if (!(await flusher.flush())) flushed = false;
    } catch {
      flushed = false;
    }
  }
  return flushed;
}
