// The key-value storage of the web view (shared by its windows) as the repository uses it, and a
// map-backed stand-in where the page's storage is missing.

/** The part of the page's key-value storage the persistence layer reads and writes. */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** Storage kept in a map of this process. */
export function createMemoryKeyValueStorage(): KeyValueStorage {
  const values = new Map<string, string>();
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, String(value)),
    removeItem: (key) => void values.delete(key),
  };
}

/** The page's `localStorage` when it exists and can be reached, else storage in memory. */
export function defaultKeyValueStorage(): KeyValueStorage {
  try {
    const storage = (globalThis as { localStorage?: Storage }).localStorage;
    if (storage) return storage;
  } catch {
    // Reading `localStorage` throws where the page may not use storage.
  }
  return createMemoryKeyValueStorage();
}
