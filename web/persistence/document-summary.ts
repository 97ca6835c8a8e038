// What the library lists of a stored document (its title and time), read without building a
// kernel and its projection, which costs as much as the document is large. When the stored state
// is a CRDT start (the checkpoint, or the first record without one) followed by plain deltas, the
// Loro document is assembled from those blobs alone and its document fields read directly; every
// other state (legacy JSON, a new causal base, blobs that do not read as expected) is loaded in
// full, so that such documents are listed or skipped exactly as a load decides.

import type { Document } from '../model/index';
import { ROOT } from './container-names';
import { checkBlob, checkCombined } from './limits';
import { newLoroDoc } from './loro-runtime';
import { readLineage } from './projection';
import type { CheckpointRecord, DocumentStore, UpdateRecord } from './store/index';
import { ENCODINGS, isLegacyPayload, isNativeEncoding, loadStoredDocument } from './store/index';

/** What the library lists of a document. */
export type DocumentSummary = Pick<Document, 'documentId' | 'title' | 'updatedAt'>;

function blobsOf(record: UpdateRecord): Uint8Array[] {
  return [record.bytes, ...(record.pendingUpdates ?? [])];
}

/** The blobs of the stored state when it is a CRDT start followed by deltas only; undefined otherwise. */
function plainBlobs(checkpoint: CheckpointRecord | null, updates: readonly UpdateRecord[]): Uint8Array[] | undefined {
  const start = checkpoint ? undefined : updates[0];
  if (checkpoint ? isLegacyPayload(checkpoint.encoding, checkpoint.snapshot) : !start || isLegacyPayload(start.encoding, start.bytes)) return undefined;
  const blobs = checkpoint ? [checkpoint.snapshot, ...checkpoint.pendingUpdates] : blobsOf(start!);
  for (const record of checkpoint ? updates : updates.slice(1)) {
    const delta = isNativeEncoding(record.encoding) && record.encoding !== ENCODINGS.reset && !isLegacyPayload(record.encoding, record.bytes);
    if (!delta) return undefined;
    blobs.push(...blobsOf(record));
  }
  return blobs;
}

/** The summary read from the blobs' Loro document, or undefined when it does not read as a stored document of `documentId` would. */
function readSummary(documentId: string, blobs: readonly Uint8Array[]): DocumentSummary | undefined {
  if (!blobs.every((blob) => checkBlob(blob).ok)) return undefined;
  const doc = newLoroDoc();
  try {
    for (const blob of blobs) doc.import(blob);
    if (!checkCombined(doc, undefined).ok || readLineage(doc)?.documentId !== documentId) return undefined;
    const fields = doc.getMap(ROOT.document).toJSON() as Record<string, unknown>;
    const { title, updatedAt } = fields;
    if (fields.documentId !== documentId || typeof title !== 'string' || typeof updatedAt !== 'string') return undefined;
    return { documentId, title, updatedAt };
  } catch {
    return undefined;
  } finally {
    doc.free();
  }
}

/** The library's summary of the stored document, or null when nothing is stored; throws when it cannot be loaded. */
export async function loadDocumentSummary(store: DocumentStore, documentId: string): Promise<DocumentSummary | null> {
  const checkpoint = await store.loadLatestCheckpoint(documentId);
  const updates = await store.listUpdatesAfter(documentId, checkpoint?.upToSequence ?? 0);
  const blobs = plainBlobs(checkpoint, updates);
  const summary = blobs && readSummary(documentId, blobs);
  if (summary) return summary;
  const loaded = await loadStoredDocument(store, documentId);
  if (!loaded) return null;
  const { title, updatedAt } = loaded.kernel.toPortableReadonly();
  loaded.kernel.dispose();
  return { documentId, title, updatedAt };
}
