// Telling the host which documents were opened most recently. The host keeps the list for the
// desktop shell; the page sends it only when it changed, and again after a call that failed.
import { hostAvailable, invoke } from './bridge';

/** One recent document: its id in the local library and its title. */
export interface RecentDocumentEntry {
  id: string;
  title: string;
}

/** At most this many recent documents are sent. */
export const RECENT_DOCUMENTS_LIMIT = 6;
const UNTITLED = '未命名文档';

/** Sends entries to the host; rejects when the host refused them. */
export type RecentDocumentsSender = (entries: RecentDocumentEntry[]) => Promise<unknown>;

/**
 * A reporter of recent documents over `send`: at most six entries, titles trimmed and "未命名文档"
 * when empty; a list equal to the last one sent is skipped, and a failed call forgets the last list
 * so that the next report sends again.
 */
export function createRecentDocumentsReporter(send: RecentDocumentsSender): (entries: readonly RecentDocumentEntry[]) => Promise<void> {
  let lastSent: string | null = null;
  return async (entries) => {
    const list = entries.slice(0, RECENT_DOCUMENTS_LIMIT).map(({ id, title }) => ({ id, title: title.trim() || UNTITLED }));
    const text = JSON.stringify(list);
    if (text === lastSent) return;
    lastSent = text;
    try {
      await send(list);
    } catch (error) {
      if (lastSent === text) lastSent = null;
      throw error;
    }
  };
}

const reportToHost = createRecentDocumentsReporter((entries) => invoke<null>('sync_recent_documents', { entries }));

/** Reports this page's recent documents to the host (`sync_recent_documents`); nothing without a host. */
export function syncRecentDocuments(entries: readonly RecentDocumentEntry[]): Promise<void> {
  return hostAvailable() ? reportToHost(entries) : Promise.resolve();
}
