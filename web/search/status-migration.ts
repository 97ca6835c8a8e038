// Converting the older status records of some documents in the search worker and storing the
// result: an old record that changed meanwhile (another window) stops the conversion with every
// original kept; existing current fields win over converted ones; the page yields after every 32
// records written and announces the change once at the end.

import type { KeyValueStorage } from '../persistence/index';
import { LIBRARY_DOCUMENT_PREFIX, LIBRARY_FACTS_KEY, announceStatusChange, readLibraryStatus, writeLibraryStatus } from './library-status';
import { exchangeWithWorker, type SearchWorker } from './worker-exchange';

/** Records written before the page yields to the event loop. */
export const WRITES_PER_YIELD = 32;
const CHANGED_MEANWHILE = '旧索引在迁移期间变化，已保留原件；请关闭其他窗口后重试';
const WRITE_FAILED = '历史状态写入未完成，旧元数据仍保留；未修改正文';

function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** Converts and stores the older status records of `documentIds`; see the file comment. */
export async function migrateLibraryStatuses(
  storage: KeyValueStorage,
  documentIds: readonly string[],
  signal?: AbortSignal,
  keepFilter: (documentId: string) => boolean = () => true,
  start?: () => SearchWorker,
): Promise<void> {
  const records = new Map<string, string>();
  const collect = (key: string) => {
    const text = storage.getItem(key);
    if (text !== null) records.set(key, text);
  };
  collect(LIBRARY_FACTS_KEY);
  for (const id of documentIds) collect(LIBRARY_DOCUMENT_PREFIX + encodeURIComponent(id));
  if (records.size === 0) return;
  const answer = await exchangeWithWorker({ kind: 'status', records, documentIds: [...documentIds] }, { signal, start });
  if (answer.kind !== 'status' || signal?.aborted) return;
  for (const [key, text] of answer.result.replacements) {
    if (storage.getItem(key) !== records.get(key)) throw new Error(CHANGED_MEANWHILE);
    storage.setItem(key, text);
  }
  let written = 0;
  for (const [id, converted] of answer.result.statuses) {
    if (signal?.aborted) return;
    if (!keepFilter(id)) continue;
    if (written > 0 && written % WRITES_PER_YIELD === 0) {
      await nextTask();
      if (signal?.aborted || !keepFilter(id)) continue;
    }
    if (!writeLibraryStatus(storage, id, { ...converted, ...readLibraryStatus(storage, id) }, false)) throw new Error(WRITE_FAILED);
    written += 1;
  }
  announceStatusChange();
}
