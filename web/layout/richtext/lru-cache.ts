// A least-recently-used cache bounded by entry count and, optionally, by a total weight.

/** How many entries, and how much total weight, a cache keeps. */
export interface LruLimits<V> {
  maxEntries: number;
  /** Total weight the entries may add up to; a single entry heavier than this is not kept. */
  maxWeight?: number;
  weigh?: (value: V) => number;
}

/** A least-recently-used cache bounded by entry count and optionally by total weight. */
export class LruCache<K, V> {
  private readonly entries = new Map<K, { value: V; weight: number }>();
  private totalWeight = 0;
  private readonly limits: LruLimits<V>;

  constructor(limits: LruLimits<V>) {
    this.limits = limits;
  }

  get size(): number {
    return this.entries.size;
  }

  get weight(): number {
    return this.totalWeight;
  }

  has(key: K): boolean {
    return this.entries.has(key);
  }

  /** The cached value, marked as most recently used; undefined when absent. */
  get(key: K): V | undefined {
    const entry = this.entries.get(key);
    if (entry === undefined) return undefined;
    this.entries.delete(key);
    this.entries.set(key, entry);
    return entry.value;
  }

  set(key: K, value: V): void {
    const weight = this.limits.weigh ? this.limits.weigh(value) : 0;
    this.delete(key);
    const maxWeight = this.limits.maxWeight ?? Number.POSITIVE_INFINITY;
    if (weight > maxWeight || this.limits.maxEntries <= 0) return;
    this.entries.set(key, { value, weight });
    this.totalWeight += weight;
    while (this.entries.size > this.limits.maxEntries || this.totalWeight > maxWeight) {
      const oldest = this.entries.keys().next();
      if (oldest.done) break;
      this.delete(oldest.value);
    }
  }

  delete(key: K): void {
    const entry = this.entries.get(key);
    if (entry === undefined) return;
    this.entries.delete(key);
    this.totalWeight -= entry.weight;
  }

  clear(): void {
    this.entries.clear();
    this.totalWeight = 0;
  }
}
