// Reading parts of a stored document (the library's title and time, the search's topic titles)
// without building a kernel and its projection, which costs as much as the document is large. When
// the stored state is a CRDT start (the checkpoint, or the first record without one) followed by
// plain deltas, the Loro document is assembled from those blobs alone and its containers read
// directly; every other state (legacy JSON, a new causal base, blobs that do not read as expected)
// is loaded in full, so that such documents are listed or skipped exactly as a load decides.

import type { LoroDoc } from 'loro-crdt';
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

/**
 * What `read` takes from the blobs' Loro document, or undefined when the blobs do not read as a
 * stored document of `documentId` would or `read` finds nothing usable.
 */
function readBlobs<T>(documentId: string, blobs: readonly Uint8Array[], read: (doc: LoroDoc) => T | undefined): T | undefined {
  if (!blobs.every((blob) => checkBlob(blob).ok)) return undefined;
  const doc = newLoroDoc();
  try {
    for (const blob of blobs) doc.import(blob);
    if (!checkCombined(doc, undefined).ok || readLineage(doc)?.documentId !== documentId) return undefined;
    return read(doc);
  } catch {
    return undefined;
  } finally {
    doc.free();
  }
}

/**
 * What `read` takes straight from the stored Loro state of the document, or `fromDocument` of the
 * fully loaded document when that state is not a CRDT start with deltas or `read` finds nothing
 * usable. Null when nothing is stored; throws when the document cannot be loaded.
 */
export async function readStoredDocument<T>(
  store: DocumentStore,
  documentId: string,
  read: (doc: LoroDoc) => T | undefined,
  fromDocument: (document: Readonly<Document>) => T,
): Promise<T | null> {
  const checkpoint = await store.loadLatestCheckpoint(documentId);
  const updates = await store.listUpdatesAfter(documentId, checkpoint?.upToSequence ?? 0);
  const blobs = plainBlobs(checkpoint, updates);
  const direct = blobs && readBlobs(documentId, blobs, read);
  if (direct !== undefined) return direct;
  const loaded = await loadStoredDocument(store, documentId);
  if (!loaded) return null;
  try {
    return fromDocument(loaded.kernel.toPortableReadonly());
  } finally {
    loaded.kernel.dispose();
  }
}

/** The document map's summary fields, or undefined when they are not those of `documentId`. */
export function readSummaryFields(doc: LoroDoc, documentId: string): DocumentSummary | undefined {
  const fields = doc.getMap(ROOT.document).toJSON() as Record<string, unknown>;
  const { title, updatedAt } = fields;
  if (fields.documentId !== documentId || typeof title !== 'string' || typeof updatedAt !== 'string') return undefined;
  return { documentId, title, updatedAt };
}

/** The library's summary of the stored document, or null when nothing is stored; throws when it cannot be loaded. */
export function loadDocumentSummary(store: DocumentStore, documentId: string): Promise<DocumentSummary | null> {
  return readStoredDocument(
    store,
    documentId,
    (doc) => readSummaryFields(doc, documentId),
    ({ title, updatedAt }) => ({ documentId, title, updatedAt }),
  );
}
