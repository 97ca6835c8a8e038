// The Loro document a kernel starts on: bootstrapped from a portable document (the same document
// always yields the same initial history, so that copies made apart can merge), loaded from a
// stored snapshot with its pending updates, or forked from another kernel's document.

import type { LoroDoc } from 'loro-crdt';
import { DocumentKernel, NoderaError, UNPAIRED_SURROGATE_MESSAGE, isWellFormedText } from '../model/index';
import { canonicalHash } from './canonical-hash';
import { LINEAGE_SCHEMA, ORIGIN, ROOT } from './container-names';
import { writeDocument } from './document-writer';
import type { Lineage } from './kernel-types';
import { checkBlob, checkCombined } from './limits';
import { newLoroDoc, pendingUpdatesOf } from './loro-runtime';
import type { Projection } from './projection';
import { readLineage, readProjection } from './projection';
import type { StoredProjection } from './stored-projection';
import { readStoredProjection } from './stored-projection';

/** A document ready for a kernel, with what the kernel needs to know about it. */
export interface StartingDocument {
  doc: LoroDoc;
  lineage: Lineage;
  projection: Projection;
  /** Bytes the state took when it was read or written. */
  size: number;
  /** The blobs it was loaded from, which then serve as the replay base. */
  opened?: Uint8Array[];
}

function peerOf(hex: string): bigint {
  return BigInt(`0x${hex.slice(0, 16)}`);
}

/** Converts a portable document; the bootstrap runs as a peer derived from its content. */
export function bootstrapPortable(document: unknown, peerId: bigint | number | string | undefined): StartingDocument {
  if (!isWellFormedText(document)) throw new NoderaError('FORMAT_INVALID', UNPAIRED_SURROGATE_MESSAGE);
  const normalised = DocumentKernel.fromPortable(document).toPortable();
  const bootstrapId = canonicalHash({ schema: LINEAGE_SCHEMA, portable: normalised });
  const doc = newLoroDoc();
  try {
    const randomPeer = doc.peerIdStr;
    doc.setPeerId(peerOf(bootstrapId));
    const lineageMap = doc.getMap(ROOT.lineage);
    lineageMap.set('schema', LINEAGE_SCHEMA);
    lineageMap.set('documentId', normalised.documentId);
    lineageMap.set('bootstrapId', bootstrapId);
    writeDocument(doc, undefined, normalised);
    doc.commit({ origin: ORIGIN.bootstrap, timestamp: 0 });
    const snapshot = doc.export({ mode: 'snapshot' });
    const combined = checkCombined(doc, snapshot.length);
    if (!combined.ok) throw new NoderaError('QUOTA_EXCEEDED', combined.message);
    doc.setPeerId((peerId ?? randomPeer) as bigint);
    const projection = readProjection(doc);
    return { doc, lineage: { documentId: normalised.documentId, bootstrapId }, projection, size: snapshot.length };
  } catch (error) {
    doc.free();
    throw error;
  }
}

/**
 * Loads a stored snapshot and the updates that were still waiting for their dependencies. The
 * projection stored beside the snapshot, when given and of exactly the loaded version, spares
 * reading the CRDT back (Loro then decodes its state only when it is first used).
 */
export function loadSnapshot(blobs: Uint8Array[], peerId: bigint | number | string | undefined, stored?: StoredProjection): StartingDocument {
  for (const blob of blobs) {
    const check = checkBlob(blob);
    if (!check.ok) throw new NoderaError('UPDATE_INVALID', check.message);
  }
  const doc = newLoroDoc(peerId);
  try {
    for (const blob of blobs) {
      try {
        doc.import(blob);
      } catch (error) {
        throw new NoderaError('UPDATE_INVALID', `无效 Loro 更新：${error instanceof Error ? error.message : String(error)}`);
      }
    }
    const size = blobs.reduce((sum, blob) => sum + blob.length, 0);
    const combined = checkCombined(doc, size);
    if (!combined.ok) throw new NoderaError('UPDATE_INVALID', combined.message);
    const lineage = readLineage(doc);
    if (!lineage) throw new NoderaError('FORMAT_INVALID', 'Loro 文档缺少有效共同历史标识');
    const cached = stored && pendingUpdatesOf(doc).length === 0 ? readStoredProjection(stored, doc.oplogVersion().encode(), lineage) : undefined;
    const projection = cached ?? readProjection(doc);
    return { doc, lineage, projection, size, opened: blobs };
  } catch (error) {
    doc.free();
    throw error;
  }
}

/** A copy of `doc` with the same history and pending updates, editing as another peer. */
export function forkDocument(doc: LoroDoc, projection: Projection, lineage: Lineage, size: number, peerId: bigint | number | string | undefined): StartingDocument {
  const copy = doc.fork();
  copy.setRecordTimestamp(false);
  if (peerId !== undefined) copy.setPeerId(peerId as bigint);
  for (const pending of pendingUpdatesOf(doc)) copy.import(pending);
  const sheets: Projection['sheets'] = new Map();
  for (const [sheetId, index] of projection.sheets) {
    sheets.set(sheetId, { byBusiness: new Map(index.byBusiness), byTree: new Map(index.byTree) });
  }
  return { doc: copy, lineage, projection: { document: projection.document, sheets }, size };
}
