// The search worker's derived cache of topic titles, in a browser database of its own, per document
// and stored version (the document's last committed sequence): the topic titles joined by line
// breaks, small enough to be read whole when a search starts, and the outline (sheets, topics,
// titles, children) that hits and their paths are built from, read only for a document whose text
// may hold the query. A search thus reads no stored document whose version still matches.
// Anything stale, malformed or unreadable is ignored and rebuilt. It is never written into the
// document store and the worker consults it only after the store says the document is not deleted.

/** What a search needs of a document: its sheets' topic titles and tree. */
export interface SearchableDocument {
  sheets: ReadonlyArray<{ id: string; title: string; nodes: ReadonlyArray<{ id: string; title: string; children: readonly string[] }> }>;
}

/** A cache of searchable documents by id and stored version. */
export interface TitleCache {
  /** The document's topic titles joined by line breaks at `version`, or undefined when not cached. */
  text(documentId: string, version: number): string | undefined;
  /** The document's outline at `version`, or undefined when not cached. */
  outline(documentId: string, version: number): Promise<SearchableDocument | undefined>;
  /** Remembers the document at `version`; written by the next `flush`. */
  put(documentId: string, version: number, document: SearchableDocument): void;
  /** Forgets the document; written by the next `flush`. */
  forget(documentId: string): void;
  /** Writes what was put or forgotten since the last flush, in one transaction. */
  flush(): Promise<void>;
  close(): void;
}

/** The cache's database. */
export const TITLE_CACHE_DATABASE = 'nodera-search-titles';
const VERSION = 2;
const TEXTS = 'texts';
const OUTLINES = 'outlines';

interface CachedText {
  documentId: string;
  version: number;
  text: string;
}

interface CachedOutline {
  documentId: string;
  version: number;
  sheets: SearchableDocument['sheets'];
}

function isText(value: unknown): value is string {
  return typeof value === 'string';
}

function isVersioned(value: unknown): value is { documentId: string; version: number } & Record<string, unknown> {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as { documentId?: unknown; version?: unknown };
  return isText(record.documentId) && typeof record.version === 'number';
}

/** Whether a stored value has the shape of a cached outline (anything else is ignored). */
export function isCachedOutline(value: unknown): value is CachedOutline {
  if (!isVersioned(value) || !Array.isArray(value.sheets)) return false;
  const isNode = (node: unknown) => {
    const n = node as { id?: unknown; title?: unknown; children?: unknown } | null;
    return isText(n?.id) && isText(n.title) && Array.isArray(n.children) && n.children.every(isText);
  };
  return (value.sheets as unknown[]).every((sheet) => {
    const s = sheet as { id?: unknown; title?: unknown; nodes?: unknown } | null;
    return isText(s?.id) && isText(s.title) && Array.isArray(s.nodes) && s.nodes.every(isNode);
  });
}

/** The document's topic titles joined by line breaks: a text holds the query only if some title may. */
export function titlesText(document: SearchableDocument): string {
  const titles: string[] = [];
  for (const sheet of document.sheets) for (const node of sheet.nodes) titles.push(node.title);
  return titles.join('\n');
}

function searchablePart(document: SearchableDocument): SearchableDocument['sheets'] {
  return document.sheets.map((sheet) => ({ id: sheet.id, title: sheet.title, nodes: sheet.nodes.map((node) => ({ id: node.id, title: node.title, children: [...node.children] })) }));
}

function request<T>(made: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    made.onsuccess = () => resolve(made.result);
    made.onerror = () => reject(made.error ?? new Error('title cache request failed'));
  });
}

function committed(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = transaction.onerror = () => reject(transaction.error ?? new Error('title cache write failed'));
  });
}

async function openDatabase(name: string): Promise<IDBDatabase | undefined> {
  try {
    const opening = indexedDB.open(name, VERSION);
    opening.onupgradeneeded = () => {
      const db = opening.result;
      // Older layouts are derived data: dropped and rebuilt.
      for (const store of [...db.objectStoreNames]) db.deleteObjectStore(store);
      db.createObjectStore(TEXTS, { keyPath: 'documentId' });
      db.createObjectStore(OUTLINES, { keyPath: 'documentId' });
    };
    return await request(opening);
  } catch {
    return undefined;
  }
}

/** Opens the title cache; a database that cannot be opened gives a cache that holds nothing. */
export async function openTitleCache(name = TITLE_CACHE_DATABASE): Promise<TitleCache> {
  const db = await openDatabase(name);
  // The texts are read whole in one transaction: a search asks for every document once, in turn.
  const texts = new Map<string, CachedText>();
  try {
    const values: unknown[] = db ? await request(db.transaction(TEXTS, 'readonly').objectStore(TEXTS).getAll()) : [];
    for (const value of values) if (isVersioned(value) && isText(value.text)) texts.set(value.documentId, value as unknown as CachedText);
  } catch {
    texts.clear();
  }
  // Outlines wait here only until the next flush, so that a search holds few of them at a time.
  const writes = new Map<string, { outline: CachedOutline; text: CachedText } | null>();
  return {
    text(documentId, version) {
      const cached = texts.get(documentId);
      return cached?.version === version ? cached.text : undefined;
    },
    async outline(documentId, version) {
      let cached: CachedOutline | undefined;
      if (db) {
        try {
          const value: unknown = await request(db.transaction(OUTLINES, 'readonly').objectStore(OUTLINES).get(documentId));
          if (isCachedOutline(value)) cached = value;
        } catch {
          cached = undefined;
        }
      }
      return cached?.version === version ? { sheets: cached.sheets } : undefined;
    },
    put(documentId, version, document) {
      const outline: CachedOutline = { documentId, version, sheets: searchablePart(document) };
      const text: CachedText = { documentId, version, text: titlesText(outline) };
      texts.set(documentId, text);
      writes.set(documentId, { outline, text });
    },
    forget(documentId) {
      texts.delete(documentId);
      writes.set(documentId, null);
    },
    async flush() {
      if (!db || writes.size === 0) return;
      const pending = [...writes];
      writes.clear();
      try {
        const transaction = db.transaction([TEXTS, OUTLINES], 'readwrite');
        const done = committed(transaction);
        for (const [documentId, write] of pending) {
          if (write) {
            transaction.objectStore(OUTLINES).put(write.outline);
            transaction.objectStore(TEXTS).put(write.text);
          } else {
            transaction.objectStore(OUTLINES).delete(documentId);
            transaction.objectStore(TEXTS).delete(documentId);
          }
        }
        await done;
      } catch {
        // A cache that cannot be written only makes the next search load the documents again.
      }
    },
    close: () => db?.close(),
  };
}
