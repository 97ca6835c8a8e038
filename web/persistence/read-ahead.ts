// Reading a few stored documents ahead of the one being handled: their store reads overlap instead
// of each waiting for the one before, while each document is still handled, and released, in turn.

/**
 * Answers, for the items 0 … `length` − 1 taken in increasing order, the read of the item asked
 * for, having started `read` for it and for the next `depth` − 1 items. `read` may answer
 * undefined for an item that needs no read. A read started ahead and never asked for fails quietly.
 */
export function readAhead<T>(length: number, depth: number, read: (index: number) => Promise<T> | undefined): (index: number) => Promise<T> | undefined {
  const started = new Map<number, Promise<T> | undefined>();
  let reached = 0;
  return (index) => {
    for (let next = Math.max(index, reached); next < Math.min(length, index + depth); next += 1) {
      const reading = read(next);
      reading?.catch(() => undefined);
      started.set(next, reading);
      reached = next + 1;
    }
    const reading = started.get(index);
    started.delete(index);
    return reading;
  };
}
