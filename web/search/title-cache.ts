// The search worker's derived cache of topic titles, in a browser database of its own: per
// document, the sheets' and topics' ids, titles and children as of one stored version (the
// document's last committed sequence). A search reads a document's titles from here when the
// version still matches, which spares loading the document; anything stale, malformed or
// unreadable is ignored and rebuilt. It is never written into the document store and the worker
// consults it only after the store says the document is not deleted.

/** What a search needs of a document: its sheets' topic titles and tree. */
export interface SearchableDocument {
  sheets: ReadonlyArray<{ id: string; title: string; nodes: ReadonlyArray<{ id: string; title: string; children: readonly string[] }> }>;
}

/** A cache of searchable documents by id and stored version. */
export interface TitleCache {
  get(documentId: string, version: number): Promise<SearchableDocument | undefined>;
  put(documentId: string, version: number, document: SearchableDocument): Promise<void>;
  close(): void;
}

/** The cache's database. */
export const TITLE_CACHE_DATABASE = 'nodera-search-titles';
const STORE = 'titles';

interface CachedTitles {
  documentId: string;
  version: number;
  sheets: SearchableDocument['sheets'];
}

function isText(value: unknown): value is string {
  return typeof value === 'string';
}

/** Whether a stored value has the shape of a cached document (anything else is ignored). */
export function isCachedTitles(value: unknown): value is CachedTitles {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Partial<CachedTitles>;
  if (!isText(record.documentId) || typeof record.version !== 'number' || !Array.isArray(record.sheets)) return false;
  const isNode = (node: unknown) => {
    const n = node as { id?: unknown; title?: unknown; children?: unknown } | null;
    return isText(n?.id) && isText(n.title) && Array.isArray(n.children) && n.children.every(isText);
  };
  return (record.sheets as unknown[]).every((sheet) => {
    const s = sheet as { id?: unknown; title?: unknown; nodes?: unknown } | null;
    return isText(s?.id) && isText(s.title) && Array.isArray(s.nodes) && s.nodes.every(isNode);
  });
}

/** The searchable part of a document, copied. */
export function searchablePart(document: SearchableDocument): SearchableDocument['sheets'] {
  return document.sheets.map((sheet) => ({ id: sheet.id, title: sheet.title, nodes: sheet.nodes.map((node) => ({ id: node.id, title: node.title, children: [...node.children] })) }));
}

function request<T>(made: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    made.onsuccess = () => resolve(made.result);
    made.onerror = () => reject(made.error ?? new Error('title cache request failed'));
  });
}

/** Opens the title cache; a database that cannot be opened gives a cache that holds nothing. */
export async function openTitleCache(name = TITLE_CACHE_DATABASE): Promise<TitleCache> {
  let db: IDBDatabase | undefined;
  try {
    const opening = indexedDB.open(name, 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore(STORE, { keyPath: 'documentId' });
    db = await request(opening);
  } catch {
    db = undefined;
  }
  // Read whole in one transaction: a search asks for every document once, one after another.
  const known = new Map<string, CachedTitles>();
  try {
    const values: unknown[] = db ? await request(db.transaction(STORE, 'readonly').objectStore(STORE).getAll()) : [];
    for (const value of values) if (isCachedTitles(value)) known.set(value.documentId, value);
  } catch {
    known.clear();
  }
  return {
    async get(documentId, version) {
      const value = known.get(documentId);
      return value && value.version === version ? { sheets: value.sheets } : undefined;
    },
    async put(documentId, version, document) {
      if (!db) return;
      try {
        const record: CachedTitles = { documentId, version, sheets: searchablePart(document) };
        known.set(documentId, record);
        await request(db.transaction(STORE, 'readwrite').objectStore(STORE).put(record));
      } catch {
        // A cache that cannot be written only makes the next search load the document again.
      }
    },
    close: () => db?.close(),
  };
}
