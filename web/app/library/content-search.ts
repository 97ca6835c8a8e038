// The library's content search as the home screen runs it: 150 ms after the query stops changing
// a background worker searches every stored document; a newer query aborts the older search. A
// query over 256 characters is refused before any worker starts, and a failed search leaves the
// title matches with a line saying so.

import { useEffect, useState } from 'preact/hooks';
import { DOCUMENT_DATABASE } from '../../persistence/index';
import { MAX_QUERY_LENGTH, SearchFailure, searchLibraryText, type SearchHit } from '../../search/index';

/** How long the query must stay unchanged before the content search starts. */
export const CONTENT_SEARCH_DELAY_MS = 150;
/** Shown when the content search did not finish. */
export const CONTENT_SEARCH_FALLBACK = '正文搜索未完成，暂列文档标题';
/** Shown for a query over 256 characters. */
export const QUERY_TOO_LONG = '搜索词最多 256 个字符，尚未执行正文查询';

/** Where the content search stands. */
export interface ContentSearchState {
  running: boolean;
  progress: { completed: number; total: number } | null;
  /** Document id → its hits, once a search finished. */
  matches: ReadonlyMap<string, SearchHit[]> | null;
  /** A refusal or failure line, with the reason when there is one. */
  notice: string | null;
}

const IDLE: ContentSearchState = { running: false, progress: null, matches: null, notice: null };

/** Runs the content search for `query` over `documentIds`; see the file comment. */
export function useContentSearch(query: string, documentIds: readonly string[]): ContentSearchState {
  const [state, setState] = useState<ContentSearchState>(IDLE);
  const idsKey = documentIds.join('\n');
  useEffect(() => {
    if (query.trim() === '') {
      setState(IDLE);
      return;
    }
    if (query.length > MAX_QUERY_LENGTH) {
      setState({ ...IDLE, notice: QUERY_TOO_LONG });
      return;
    }
    setState(IDLE);
    const abort = new AbortController();
    const timer = setTimeout(() => {
      setState({ ...IDLE, running: true });
      searchLibraryText(DOCUMENT_DATABASE, query, documentIds, abort.signal, (completed, total) => {
        if (!abort.signal.aborted) setState((now) => ({ ...now, progress: { completed, total } }));
      }).then(
        (result) => {
          if (!abort.signal.aborted) setState({ running: false, progress: { completed: result.completed, total: result.total }, matches: result.matches, notice: null });
        },
        (error: unknown) => {
          if (abort.signal.aborted || (error instanceof SearchFailure && error.aborted)) return;
          const reason = error instanceof Error ? error.message : '';
          setState({ ...IDLE, notice: reason ? `${CONTENT_SEARCH_FALLBACK}：${reason}` : CONTENT_SEARCH_FALLBACK });
        },
      );
    }, CONTENT_SEARCH_DELAY_MS);
    return () => {
      clearTimeout(timer);
      abort.abort();
    };
  }, [query, idsKey]);
  return state;
}
