// Opening a document by id: every way of opening one ends here and answers a ready CRDT kernel
// with the persist queue that saves its changes. Stored documents open through the repository; a
// new document is stored at once, so that it has an address; a built-in sample opens as built
// until it is edited, and its stored copy from then on.

import { FIRST_SHEET_TITLE, UNTITLED_DOCUMENT, defaultIdGenerator } from '../model/index';
import { sampleDocument } from '../samples/index';
import { defaultRepository } from './default-repository';
import type { DocumentRepository } from './document-repository';
import { LoroKernel } from './loro-kernel';
import { loadLoro } from './loro-runtime';
import type { PersistQueueOptions } from './persist-queue';
import { PersistQueue } from './persist-queue';

/** The id that opens a new blank document. */
export const NEW_DOCUMENT_ID = 'new';

const OPEN_FAILED = '无法打开本机文档，请重试。';

/** Where documents are opened from (this window's repository by default) and who hears about their saves. */
export interface OpenDocumentOptions {
  repository?: DocumentRepository;
  /** The persist queue's callbacks: failed and successful saves, history roll-overs. */
  persist?: Omit<PersistQueueOptions, 'save'>;
}

/**
 * A ready kernel for the opened document, its id (a new one for `new`) and the persist queue that
 * already saves every change of the kernel and takes in what other windows commit; or why it could
 * not be opened, and whether that is because no such document exists.
 */
export type OpenOutcome = { ok: true; kernel: LoroKernel; documentId: string; persist: PersistQueue } | { ok: false; message: string; missing: boolean };

async function openFrom(repository: DocumentRepository, id: string, persistOptions: PersistQueueOptions, engine: Promise<unknown>): Promise<OpenOutcome> {
  const opened = (kernel: LoroKernel, save: PersistQueueOptions['save'] = {}): OpenOutcome => {
    const persist = new PersistQueue(kernel, repository, { ...persistOptions, save }).followKernel().followStore(repository);
    repository.noteOpened(kernel.documentId);
    return { ok: true, kernel, documentId: kernel.documentId, persist };
  };
  if (id === NEW_DOCUMENT_ID) {
    await engine;
    const ids = defaultIdGenerator;
    const kernel = LoroKernel.createEmpty({
      documentId: ids.next('doc'),
      title: UNTITLED_DOCUMENT,
      sheetId: ids.next('sheet'),
      sheetTitle: FIRST_SHEET_TITLE,
      rootNodeId: ids.next('node'),
      rootTitle: '',
      layout: { type: 'mindmap', direction: 'right' },
    });
    try {
      await repository.saveKernel(kernel);
    } catch (error) {
      kernel.dispose();
      throw error;
    }
    return opened(kernel);
  }
  const stored = await repository.openLoro(id);
  if (stored) return opened(stored);
  const sample = sampleDocument(id);
  if (sample) {
    await engine;
    // A deleted edited copy gives way to the built-in sample, whose edits are stored anew.
    await repository.forgetDeletion(id);
    return opened(LoroKernel.fromPortable(sample), { isBuiltinExample: true });
  }
  return { ok: false, message: `找不到文档「${id}」`, missing: true };
}

/**
 * Opens the document with this id, reading the store while the engine loads. `new` makes a blank
 * document with one sheet and an empty root topic in a right-hand mind map and stores it; a stored
 * document opens as stored; `sample-…` ids are the built-in samples (or their edited copies);
 * anything else is refused. Every document opened is stamped with its opening time. The caller
 * owns the kernel: it flushes the persist queue, disposes of it, then of the kernel.
 */
export async function openDocument(id: string, options: OpenDocumentOptions = {}): Promise<OpenOutcome> {
  const engine = loadLoro();
  try {
    return await openFrom(options.repository ?? defaultRepository(), id, options.persist ?? {}, engine);
  } catch (error) {
    return { ok: false, message: `${OPEN_FAILED}${error instanceof Error ? error.message : String(error)}`, missing: false };
  }
}
