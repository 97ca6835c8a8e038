// The documents opened most recently on this device, kept current in the host: sent when the page
// starts, when another document opens or its title arrives, and when the library or the opening
// times change (also in other windows). Changes are gathered for a moment so that a burst of saves
// costs one look at the library, and the library is never loaded for this alone.

import { useEffect } from 'preact/hooks';
import { RECENT_DOCUMENTS_LIMIT, syncRecentDocuments, type RecentDocumentEntry } from '../host/index';
import { OPENING_TIMES_KEY, defaultKeyValueStorage, defaultRepository, readOpeningTimes, type LibraryEntry } from '../persistence/index';

const GATHER_MS = 300;

/** The library's documents opened most recently, newest first, at most six; documents no longer stored are left out. */
export function recentDocumentsOf(entries: readonly LibraryEntry[], openingTimes: ReadonlyMap<string, number>): RecentDocumentEntry[] {
  const titles = new Map(entries.map((entry) => [entry.documentId, entry.title]));
  const recent: RecentDocumentEntry[] = [];
  const newestFirst = [...openingTimes].sort(([a, at], [b, bt]) => bt - at || (a < b ? -1 : a > b ? 1 : 0));
  for (const [id] of newestFirst) {
    const title = titles.get(id);
    if (title === undefined) continue;
    recent.push({ id, title });
    if (recent.length === RECENT_DOCUMENTS_LIMIT) break;
  }
  return recent;
}

function report(): void {
  const entries = recentDocumentsOf(defaultRepository().list(), readOpeningTimes(defaultKeyValueStorage()));
  // A refused list is sent again with the next change.
  void syncRecentDocuments(entries).catch(() => undefined);
}

/** Keeps the host's recent documents current while the page shows `documentId` titled `title`. */
export function useRecentDocumentsReport(documentId: string | null, title: string | null): void {
  useEffect(() => {
    const repository = defaultRepository();
    let timer: ReturnType<typeof setTimeout> | undefined;
    const later = () => {
      clearTimeout(timer);
      timer = setTimeout(report, GATHER_MS);
    };
    const onStorage = (event: StorageEvent) => {
      if (event.key === OPENING_TIMES_KEY || event.key === null) later();
    };
    const stop = repository.subscribe(later);
    window.addEventListener('storage', onStorage);
    return () => {
      clearTimeout(timer);
      stop();
      window.removeEventListener('storage', onStorage);
    };
  }, []);
  useEffect(() => {
    const timer = setTimeout(report, GATHER_MS);
    return () => clearTimeout(timer);
  }, [documentId, title]);
}
