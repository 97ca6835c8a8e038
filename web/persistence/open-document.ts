// The document repository: every way of opening a document by id ends here and answers a ready
// CRDT kernel. Today it opens new blank documents and the built-in samples; stored documents will
// be answered here too.

import { FIRST_SHEET_TITLE, UNTITLED_DOCUMENT, defaultIdGenerator } from '../model/index';
import { sampleDocument } from '../samples/index';
import { LoroKernel } from './loro-kernel';
import { loadLoro } from './loro-runtime';

/** The id that opens a new blank document. */
export const NEW_DOCUMENT_ID = 'new';

/** A ready kernel for the opened document, or why no document has this id. */
export type OpenOutcome = { ok: true; kernel: LoroKernel } | { ok: false; message: string };

/**
 * Opens the document with this id in the CRDT kernel, loading the engine first. `new` is a blank
 * document with one sheet and an empty root topic in a right-hand mind map; `sample-…` ids are the
 * built-in samples; anything else is refused. The caller owns the kernel and disposes of it.
 */
export async function openDocument(id: string): Promise<OpenOutcome> {
  await loadLoro();
  if (id === NEW_DOCUMENT_ID) {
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
    return { ok: true, kernel };
  }
  const sample = sampleDocument(id);
  if (sample) return { ok: true, kernel: LoroKernel.fromPortable(sample) };
  return { ok: false, message: `找不到文档「${id}」` };
}
