/**
 * A read-only map from topic id to a value, backed by the run's id index and a dense value
 * array indexed like the input list. Results of large layouts are read far more often than they are iterated, and this
 * spares building a second hash table per result. Entries with an undefined value are absent.
 */
export class IndexedMap<V> implements ReadonlyMap<string, V> {
  readonly size: number;

  constructor(
    private readonly indexById: ReadonlyMap<string, number>,
    private readonly ids: readonly string[],
    private readonly dense: ReadonlyArray<V | undefined>,
  ) {
    let size = 0;
    for (const value of dense) if (value !== undefined) size++;
    this.size = size;
  }

  get(key: string): V | undefined {
    const i = this.indexById.get(key);
    return i === undefined ? undefined : this.dense[i];
  }

  has(key: string): boolean {
    return this.get(key) !== undefined;
  }

  /** Entries in the order of the input list. */
  *entries(): MapIterator<[string, V]> {
    const { ids, dense } = this;
    for (let i = 0; i < dense.length; i++) {
      const value = dense[i];
      if (value !== undefined) yield [ids[i]!, value];
    }
  }

  *keys(): MapIterator<string> {
    for (const [key] of this.entries()) yield key;
  }

  *values(): MapIterator<V> {
    for (const [, value] of this.entries()) yield value;
  }

  forEach(callback: (value: V, key: string, map: ReadonlyMap<string, V>) => void, thisArg?: unknown): void {
    for (const [key, value] of this.entries()) callback.call(thisArg, value, key, this);
  }

  [Symbol.iterator](): MapIterator<[string, V]> {
    return this.entries();
  }
}
