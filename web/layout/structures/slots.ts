/**
 * An array of `count` empty slots in fast storage. `new Array(count)` switches to slow
 * dictionary storage for large counts (around 100,000 elements), which makes every later
 * access a hash lookup; pushing keeps the elements in a plain backing store.
 */
export function emptySlots<T>(count: number): (T | undefined)[] {
  const out: (T | undefined)[] = [];
  for (let i = 0; i < count; i++) out.push(undefined);
  return out;
}
