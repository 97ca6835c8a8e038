// Finding the topics of one document whose title contains a search text: a plain substring test
// after lower-casing both, which finds a Chinese word in the middle of a title as surely as a
// Latin one (tokenising indexes do not). Each hit carries the path to it: the sheet's title, "…"
// when the walk up stopped early, then the ancestors' titles from the root down.

import { cutText } from './cut-text';
import type { SearchableDocument } from './title-cache';

/** One topic whose title matched. */
export interface SearchHit {
  sheetId: string;
  nodeId: string;
  /** The topic's title, cut to 240 characters. */
  title: string;
  /** The sheet's title, possibly "…", then the ancestors' titles from the root to the parent. */
  path: string[];
}

/** The hits in one document and whether the limit cut them. */
export interface DocumentSearchResult {
  hits: SearchHit[];
  truncated: boolean;
}

/** Hits kept per document by default. */
export const HITS_PER_DOCUMENT = 50;
/** Ancestors walked per hit. */
export const MAX_ANCESTORS = 30;
/** Longest hit title. */
export const HIT_TITLE_LENGTH = 240;
/** Longest sheet or ancestor title in a path. */
export const PATH_TITLE_LENGTH = 160;

/** The search text as matched: trimmed and lower-cased. */
export function normaliseSearchQuery(query: string): string {
  return query.trim().toLocaleLowerCase();
}

/** The topics of `document` whose titles contain `query`, at most `limit` of them; see the file comment. */
export function searchDocument(document: SearchableDocument, query: string, limit = HITS_PER_DOCUMENT): DocumentSearchResult {
  const needle = normaliseSearchQuery(query);
  const hits: SearchHit[] = [];
  if (needle === '' || limit <= 0) return { hits, truncated: false };
  for (const sheet of document.sheets) {
    const byId = new Map(sheet.nodes.map((node) => [node.id, node]));
    const parentOf = new Map<string, string>();
    for (const node of sheet.nodes) for (const child of node.children) parentOf.set(child, node.id);
    const sheetTitle = cutText(sheet.title.trim(), PATH_TITLE_LENGTH) || '未命名图页';
    for (const node of sheet.nodes) {
      if (!node.title.toLocaleLowerCase().includes(needle)) continue;
      if (hits.length >= limit) return { hits, truncated: true };
      const ancestors: string[] = [];
      const visited = new Set<string>();
      let current = parentOf.get(node.id);
      while (current !== undefined && !visited.has(current) && ancestors.length < MAX_ANCESTORS) {
        visited.add(current);
        const ancestor = byId.get(current);
        if (!ancestor) break;
        ancestors.push(cutText(ancestor.title.trim(), PATH_TITLE_LENGTH) || '无标题');
        current = parentOf.get(current);
      }
      ancestors.reverse();
      const path = current === undefined ? [sheetTitle, ...ancestors] : [sheetTitle, '…', ...ancestors];
      hits.push({ sheetId: sheet.id, nodeId: node.id, title: cutText(node.title, HIT_TITLE_LENGTH), path });
    }
  }
  return { hits, truncated: false };
}
