// Removing a document from this machine: refuse while the search cache cannot be cleaned safely,
// mark the document deleted first (so that no window writes it meanwhile), then tombstone it in the
// store and forget it everywhere. A failed removal takes the marks back unless the store already
// holds the tombstone.

import { NoderaError } from '../model/index';
import { LIBRARY_FACTS, purgeDocumentKeys } from './document-key-purge';
import { isJsonObject, readJson } from './library-catalog';
import type { RepositoryContext } from './repository-context';
import { withDocumentWrite } from './repository-context';

const FACTS_UNREADABLE = '本机搜索缓存的旧格式无法安全清理，正文尚未删除。请先导出备份；如果反复出现，可清除本应用的站点数据后重试。';

/** Removes the document; false when the library does not list it. */
export async function removeDocument(context: RepositoryContext, documentId: string): Promise<boolean> {
  const { catalog, store, storage } = context;
  if (!catalog.entry(documentId)) return false;
  if (storage.getItem(LIBRARY_FACTS) !== null && !isJsonObject(readJson(storage, LIBRARY_FACTS))) {
    throw new NoderaError('STORAGE_WRITE_FAILED', FACTS_UNREADABLE);
  }
  catalog.markDeleted(documentId, true);
  try {
    await withDocumentWrite(context, documentId, async () => {
      await context.health.track('documents', documentId, () => store.deleteDocument(documentId));
      catalog.forget(documentId);
      context.projections.drop(documentId);
      context.cadence.forget(documentId);
      purgeDocumentKeys(storage, documentId);
      await catalog.persist(documentId);
      catalog.notify();
    });
  } catch (error) {
    const tombstoned = await store.isDocumentDeleted(documentId).catch(() => false);
    if (!tombstoned) {
      catalog.markDeleted(documentId, false);
      await catalog.persist(documentId);
    }
    throw error;
  }
  return true;
}
