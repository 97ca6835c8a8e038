// The rows the library shows: built from the repository's entries and the built-in samples, sorted
// by the chosen order, filtered by the search text and the group filter, pinned rows first, cut
// to 8 on the recent tab. Pure, so that it is tested as a table and measured on 5,000 rows.

import { UNTITLED_DOCUMENT } from '../../model/index';
import { compareStamps, passesGroupFilter, pinnedFirst, type GroupFilter, type LibraryEntry, type Shelf } from '../../persistence/index';

/** The tabs of the library on this machine. */
export type LibraryTab = 'recent' | 'mine';
/** The sort orders of the library. */
export type LibrarySort = 'updated' | 'opened' | 'title';

/** One row of the library. */
export interface LibraryRow {
  id: string;
  title: string;
  updatedAt: string;
  /** A built-in example (stored or not). */
  isBuiltinExample: boolean;
  /** Stored on this machine (a sample not yet edited is not). */
  isLocal: boolean;
}

/** What the rows are chosen and ordered by. */
export interface RowQuery {
  tab: LibraryTab;
  sort: LibrarySort;
  groupFilter: GroupFilter;
  /** The search text as typed. */
  search: string;
  /** The language titles are collated in. */
  language: string;
  /** Documents whose topics matched the content search; shown as matches too. */
  contentMatches?: ReadonlySet<string>;
  /** While the content search runs every row is shown. */
  contentSearchRunning?: boolean;
}

/** At most this many rows on the recent tab. */
export const RECENT_LIMIT = 8;
/** Rows are shown this many at a time. */
export const PAGE_SIZE = 100;

/** The title a row shows. */
export function shownTitle(title: string): string {
  return title.trim() === '' ? UNTITLED_DOCUMENT : title;
}

/** The library's rows: the stored entries, then the samples that are not stored. */
export function buildRows(entries: readonly LibraryEntry[], samples: ReadonlyArray<{ id: string; title: string; updatedAt: string }>): LibraryRow[] {
  const rows: LibraryRow[] = entries.map((entry) => ({ id: entry.documentId, title: entry.title, updatedAt: entry.updatedAt, isBuiltinExample: entry.isBuiltinExample, isLocal: true }));
  const stored = new Set(rows.map((row) => row.id));
  for (const sample of samples) {
    if (!stored.has(sample.id)) rows.push({ id: sample.id, title: sample.title, updatedAt: sample.updatedAt, isBuiltinExample: true, isLocal: false });
  }
  return rows;
}

/** When a row was last opened: the later of this device's time and the shelf's stamp; -Infinity when never. */
export function openedTime(shelf: Shelf, deviceTimes: ReadonlyMap<string, number>, id: string): number {
  const device = deviceTimes.get(id) ?? Number.NEGATIVE_INFINITY;
  const stamp = shelf.documents.get(id)?.lastOpenedAt;
  const shelfTime = stamp === undefined ? Number.NaN : Date.parse(stamp);
  return Number.isNaN(shelfTime) ? device : Math.max(device, shelfTime);
}

function byId(a: LibraryRow, b: LibraryRow): number {
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

/** The rows in the chosen order; ties by update time, then by id. */
export function sortRows(rows: readonly LibraryRow[], sort: LibrarySort, shelf: Shelf, deviceTimes: ReadonlyMap<string, number>, language: string): LibraryRow[] {
  const byUpdated = (a: LibraryRow, b: LibraryRow) => compareStamps(b.updatedAt, a.updatedAt);
  if (sort === 'title') {
    const collator = new Intl.Collator(language.startsWith('en') ? 'en' : 'zh-CN');
    const keyed = rows.map((row) => ({ row, title: shownTitle(row.title) }));
    keyed.sort((a, b) => collator.compare(a.title, b.title) || byUpdated(a.row, b.row) || byId(a.row, b.row));
    return keyed.map((entry) => entry.row);
  }
  if (sort === 'opened') {
    const times = new Map(rows.map((row) => [row.id, openedTime(shelf, deviceTimes, row.id)]));
    return [...rows].sort((a, b) => {
      const ta = times.get(a.id)!;
      const tb = times.get(b.id)!;
      if (ta !== tb) return tb > ta ? 1 : -1;
      return byUpdated(a, b) || byId(a, b);
    });
  }
  return [...rows].sort((a, b) => byUpdated(a, b) || byId(a, b));
}

/** Whether the row's title contains the trimmed, lower-cased query. */
export function titleMatches(row: LibraryRow, query: string): boolean {
  return shownTitle(row.title).toLocaleLowerCase().includes(query);
}

/** The normalised search query: trimmed and lower-cased. */
export function normaliseQuery(search: string): string {
  return search.trim().toLocaleLowerCase();
}

/** The rows a tab shows, in order: see the file comment. */
export function visibleRows(rows: readonly LibraryRow[], query: RowQuery, shelf: Shelf, deviceTimes: ReadonlyMap<string, number>): LibraryRow[] {
  const onTab = query.tab === 'recent' ? rows.filter((row) => row.isLocal || deviceTimes.has(row.id) || shelf.documents.get(row.id)?.lastOpenedAt !== undefined) : rows;
  const sorted = sortRows(onTab, query.sort, shelf, deviceTimes, query.language);
  const text = normaliseQuery(query.search);
  const filtered = sorted.filter(
    (row) =>
      passesGroupFilter(shelf, row.id, query.groupFilter) &&
      (text === '' || query.contentSearchRunning === true || titleMatches(row, text) || query.contentMatches?.has(row.id) === true),
  );
  const ordered = text === '' ? pinnedFirst(shelf, filtered, (row) => row.id) : filtered;
  return query.tab === 'recent' ? ordered.slice(0, RECENT_LIMIT) : ordered;
}
