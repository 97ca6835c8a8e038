// The library catalog of this window: which documents the library lists (kept in the web view's
// key-value storage, shared by all windows), the documents deleted here, and the entries the
// library shows. Catalog rewrites hold a cross-window lock and re-read the stored list first, so
// that two windows never drop each other's items.

import type { Document } from '../model/index';
import type { KeyValueStorage } from './key-value-storage';
import type { NamedLocks } from './named-locks';

const CATALOG_KEY = 'nodera.web.catalog.v1';
const DELETED_KEY = 'nodera.web.deleted-documents.v1';
const HAD_LOCAL_DATA_KEY = 'nodera.web.had-local-data.v1';
const CATALOG_LOCK = `nodera.catalog.${CATALOG_KEY}`;

/** What the catalog stores for one document. */
export interface CatalogItem {
  documentId: string;
  isBuiltinExample: boolean;
  isCloud: boolean;
  /** The cloud flag was guessed (the document was found in the store but not in the catalog). */
  cloudStateInferred?: true;
}

/** What the library lists for one document. */
export interface LibraryEntry {
  documentId: string;
  title: string;
  updatedAt: string;
  isBuiltinExample: boolean;
}

/** The parsed JSON value stored under `key`, or undefined when absent or unreadable. */
export function readJson(storage: KeyValueStorage, key: string): unknown {
  const text = storage.getItem(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** Whether the value is a JSON object (not an array, not null). */
export function isJsonObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function itemOf(value: unknown): CatalogItem | undefined {
  if (!isJsonObject(value) || typeof value.documentId !== 'string') return undefined;
  const item: CatalogItem = { documentId: value.documentId, isBuiltinExample: value.isBuiltinExample === true, isCloud: value.isCloud === true };
  if (value.cloudStateInferred === true) item.cloudStateInferred = true;
  return item;
}

/** The catalog, the deletion marks and the library entries of one repository. */
export class LibraryCatalog {
  private readonly items = new Map<string, CatalogItem>();
  private readonly entries = new Map<string, LibraryEntry>();
  /** Documents removed in this window, for the rest of its life. */
  private readonly removed = new Set<string>();
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly storage: KeyValueStorage,
    private readonly locks: NamedLocks,
  ) {}

  /** The stored catalog items; items without a string id are dropped. */
  storedItems(): CatalogItem[] {
    const stored = readJson(this.storage, CATALOG_KEY);
    if (!Array.isArray(stored)) return [];
    const items: CatalogItem[] = [];
    for (const value of stored) {
      const item = itemOf(value);
      if (item) items.push(item);
    }
    return items;
  }

  /** Whether the document was removed in this window or is marked deleted on this machine. */
  isDeleted(documentId: string): boolean {
    return this.deletedUnder(this.deletionMarks(), documentId);
  }

  /** The stored deletion marks: document id → true. */
  private deletionMarks(): Record<string, unknown> {
    const marks = readJson(this.storage, DELETED_KEY);
    return isJsonObject(marks) ? marks : {};
  }

  /** Whether the document is removed here or carries one of `marks`. */
  private deletedUnder(marks: Record<string, unknown>, documentId: string): boolean {
    return this.removed.has(documentId) || (Object.hasOwn(marks, documentId) && marks[documentId] === true);
  }

  /** Sets or clears both marks: removed in this window and deleted on this machine. */
  markDeleted(documentId: string, deleted: boolean): void {
    if (deleted) this.removed.add(documentId);
    else this.removed.delete(documentId);
    const marks = this.deletionMarks();
    // An own property even for ids such as "__proto__", which must not reach the prototype.
    if (deleted) Object.defineProperty(marks, documentId, { value: true, enumerable: true, writable: true, configurable: true });
    else delete marks[documentId];
    this.storage.setItem(DELETED_KEY, JSON.stringify(marks));
  }

  /** The document's item, from this window, the stored catalog or new; `isBuiltinExample` when given overrides. */
  noteItem(documentId: string, isBuiltinExample?: boolean): CatalogItem {
    let item = this.items.get(documentId) ?? this.storedItems().find((stored) => stored.documentId === documentId);
    item ??= { documentId, isBuiltinExample: false, isCloud: false };
    if (isBuiltinExample !== undefined && item.isBuiltinExample !== isBuiltinExample) item = { ...item, isBuiltinExample };
    this.items.set(documentId, item);
    return item;
  }

  /** Remembers an item read at start-up. */
  keepItem(item: CatalogItem): void {
    this.items.set(item.documentId, item);
  }

  /** Lists the document with its current title and time. */
  setEntry(document: Pick<Document, 'documentId' | 'title' | 'updatedAt'>): void {
    const item = this.noteItem(document.documentId);
    this.entries.set(document.documentId, {
      documentId: document.documentId,
      title: document.title,
      updatedAt: document.updatedAt,
      isBuiltinExample: item.isBuiltinExample,
    });
  }

  /** The document's library entry, deleted or not, or undefined when it has none. */
  entry(documentId: string): LibraryEntry | undefined {
    return this.entries.get(documentId);
  }

  /** Forgets the document's entry and item. */
  forget(documentId: string): void {
    this.entries.delete(documentId);
    this.items.delete(documentId);
  }

  /** The entries not marked deleted, newest first. */
  list(): LibraryEntry[] {
    const marks = this.deletionMarks();
    const listed = [...this.entries.values()].filter((entry) => !this.deletedUnder(marks, entry.documentId));
    return listed.sort((a, b) => {
      if (a.updatedAt !== b.updatedAt) return a.updatedAt < b.updatedAt ? 1 : -1;
      return a.documentId < b.documentId ? -1 : a.documentId > b.documentId ? 1 : 0;
    });
  }

  /**
   * Rewrites the document's item in the stored catalog under the catalog lock: dropped when the
   * document is marked deleted, else as this window knows it. The marker of local data follows.
   */
  persist(documentId: string): Promise<void> {
    return this.locks.request(CATALOG_LOCK, async () => {
      const stored = this.storedItems();
      const at = stored.findIndex((item) => item.documentId === documentId);
      const item = this.items.get(documentId);
      if (this.isDeleted(documentId)) {
        if (at >= 0) stored.splice(at, 1);
      } else if (item) {
        if (at >= 0) stored[at] = item;
        else stored.push(item);
      }
      this.storage.setItem(CATALOG_KEY, JSON.stringify(stored));
      if (stored.length > 0) this.storage.setItem(HAD_LOCAL_DATA_KEY, '1');
      else this.storage.removeItem(HAD_LOCAL_DATA_KEY);
    });
  }

  /** Calls `listener` after every change of the library; the answer stops it. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Tells the listeners that the library changed. */
  notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
