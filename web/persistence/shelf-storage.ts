// Where the library keeps its own data in key-value storage: the shelf, the view mode and (read
// only) this device's opening times. Every window rewrites the shelf key, so a write never starts
// from this window's copy alone: under the lock "nodera.catalog." + key it re-reads the stored
// shelf, merges it with this window's copy, applies the change and writes the result. A storage
// event from another window is merged in the same way. Reads that fail give the empty shelf and
// the list view; writes that fail are dropped (the next change writes again).

import type { KeyValueStorage } from './key-value-storage';
import { readJson } from './library-catalog';
import type { Shelf } from './library-shelf';
import { emptyShelf, mergeShelves, normaliseShelf, shelfJson } from './library-shelf';
import type { NamedLocks } from './named-locks';
import { readOpeningTimes } from './opening-times';
import type { ShelfRefusal } from './shelf-operations';

/** The key of the shelf of a device without a signed-in account. */
export const SHELF_KEY = 'nodera.library-shelf.v1';
/** The key of the library's view mode. */
export const VIEW_MODE_KEY = 'nodera.library.viewMode';

/** How the library lays its rows out. */
export type LibraryViewMode = 'list' | 'grid';

/** A change of the shelf: the next shelf, or a refusal that leaves it as it was. */
export type ShelfChange<T extends object> = ({ ok: true; shelf: Shelf } & T) | ShelfRefusal;

/** The library's data in key-value storage, shared with the other windows; see the file comment. */
export class ShelfStorage {
  private copy: Shelf;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly storage: KeyValueStorage,
    private readonly locks: NamedLocks,
    private readonly key: string = SHELF_KEY,
  ) {
    this.copy = this.readStored();
  }

  /** This window's shelf. */
  get shelf(): Shelf {
    return this.copy;
  }

  private readStored(): Shelf {
    try {
      return normaliseShelf(readJson(this.storage, this.key));
    } catch {
      return emptyShelf();
    }
  }

  /**
   * Applies `change` to the stored shelf merged with this window's copy, under the shelf lock, and
   * writes the result; a refusal writes nothing. Answers the change's outcome.
   */
  apply<T extends object>(change: (shelf: Shelf) => ShelfChange<T>): Promise<ShelfChange<T>> {
    return this.locks.request(`nodera.catalog.${this.key}`, async () => {
      const base = mergeShelves(this.copy, this.readStored());
      const outcome = change(base);
      this.copy = outcome.ok ? outcome.shelf : base;
      if (outcome.ok) {
        try {
          this.storage.setItem(this.key, shelfJson(outcome.shelf));
        } catch {
          // Full or unavailable storage: this window keeps the change and the next write retries it.
        }
      }
      this.notify();
      return outcome;
    });
  }

  /** Takes in what another window stored (called on its storage event). */
  takeStored(): void {
    this.copy = mergeShelves(this.copy, this.readStored());
    this.notify();
  }

  /** Whether a storage event of `key` concerns the shelf (null: the storage was cleared). */
  concerns(key: string | null): boolean {
    return key === null || key === this.key;
  }

  /** The view mode; anything but "grid" reads as the list. */
  viewMode(): LibraryViewMode {
    try {
      return this.storage.getItem(VIEW_MODE_KEY) === 'grid' ? 'grid' : 'list';
    } catch {
      return 'list';
    }
  }

  /** Remembers the view mode; a failed write is dropped. */
  setViewMode(mode: LibraryViewMode): void {
    try {
      this.storage.setItem(VIEW_MODE_KEY, mode);
    } catch {
      // The mode lasts for this page only.
    }
  }

  /** This device's opening times by document id, in milliseconds. */
  openingTimes(): Map<string, number> {
    return readOpeningTimes(this.storage);
  }

  /** Calls `listener` after every change of the shelf; the answer stops it. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
