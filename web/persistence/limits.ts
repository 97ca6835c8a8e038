// Size limits on every blob the kernel takes in and on the state it holds, so that a hostile or
// runaway history cannot exhaust the editor's memory.

import type { LoroDoc } from 'loro-crdt';
import { loro } from './loro-runtime';

/** The most the kernel holds: snapshot bytes, operations, changes and peers. */
export const LIMITS = {
  bytes: 33_554_432,
  operations: 4_000_000,
  changes: 100_000,
  peers: 10_000,
} as const;

/** Above this estimated size the full snapshot is measured instead of trusting the estimate. */
export const SIZE_CHECK_THRESHOLD = LIMITS.bytes - 2 * 1024 * 1024;

const BLOB_MESSAGES = {
  bytes: 'Loro 更新超过二进制大小上限',
  operations: 'Loro 更新超过原生操作数上限',
  changes: 'Loro 更新超过变更数上限',
  peers: 'Loro 更新超过参与者上限',
} as const;

const COMBINED_MESSAGES = {
  bytes: 'Loro 联合状态超过二进制大小上限',
  operations: 'Loro 联合状态超过原生操作数上限',
  changes: 'Loro 联合状态超过变更数上限',
  peers: 'Loro 联合状态超过参与者上限',
} as const;

/** The refusal of a shallow snapshot. */
export const SHALLOW_MESSAGE = '当前文档协议不接受截断共同历史的 shallow snapshot';
const INVALID_RANGE_MESSAGE = 'Loro 更新包含无效操作范围';

/** A blob's check: its mode, start and end versions and peers, or why it is refused. */
export type LimitCheck =
  | { ok: true; mode: string; startVersion: Map<string, number>; endVersion: Map<string, number>; peerIds: string[] }
  | { ok: false; message: string };

/** Checks one blob before it is imported anywhere. */
export function checkBlob(blob: Uint8Array): LimitCheck {
  if (blob.length > LIMITS.bytes) return { ok: false, message: BLOB_MESSAGES.bytes };
  let meta;
  try {
    meta = loro().decodeImportBlobMeta(blob, true);
  } catch (error) {
    return { ok: false, message: `无效 Loro 更新：${error instanceof Error ? error.message : String(error)}` };
  }
  if (meta.mode === 'shallow-snapshot') return { ok: false, message: SHALLOW_MESSAGE };
  const start = meta.partialStartVersionVector.toJSON();
  const end = meta.partialEndVersionVector.toJSON();
  let operations = 0;
  for (const [peer, to] of end) {
    const from = start.get(peer) ?? 0;
    if (!Number.isSafeInteger(from) || !Number.isSafeInteger(to) || from < 0 || to < from) {
      return { ok: false, message: INVALID_RANGE_MESSAGE };
    }
    operations += to - from;
  }
  if (operations > LIMITS.operations) return { ok: false, message: BLOB_MESSAGES.operations };
  if (meta.changeNum > LIMITS.changes) return { ok: false, message: BLOB_MESSAGES.changes };
  if (end.size > LIMITS.peers) return { ok: false, message: BLOB_MESSAGES.peers };
  return { ok: true, mode: meta.mode, startVersion: start, endVersion: end, peerIds: [...end.keys()] };
}

/** Peers that wrote into the document. */
function peerCount(doc: LoroDoc): number {
  return doc.oplogVersion().length();
}

/**
 * Checks the combined state. `bytes` is the size of the full snapshot plus pending updates when
 * the caller measured it, or undefined to skip the byte check (the running estimate is below the
 * threshold).
 */
export function checkCombined(doc: LoroDoc, bytes: number | undefined): { ok: true } | { ok: false; message: string } {
  if (bytes !== undefined && bytes > LIMITS.bytes) return { ok: false, message: COMBINED_MESSAGES.bytes };
  if (doc.opCount() > LIMITS.operations) return { ok: false, message: COMBINED_MESSAGES.operations };
  if (doc.changeCount() > LIMITS.changes) return { ok: false, message: COMBINED_MESSAGES.changes };
  if (peerCount(doc) > LIMITS.peers) return { ok: false, message: COMBINED_MESSAGES.peers };
  return { ok: true };
}

/** Before a local write: the counts must be below their limits and this peer must fit. */
export function checkBeforeLocalWrite(doc: LoroDoc): { ok: true } | { ok: false; message: string } {
  if (doc.opCount() >= LIMITS.operations) return { ok: false, message: COMBINED_MESSAGES.operations };
  if (doc.changeCount() >= LIMITS.changes) return { ok: false, message: COMBINED_MESSAGES.changes };
  const version = doc.oplogVersion();
  const peers = version.length();
  const known = version.get(doc.peerId) !== undefined;
  if (peers + (known ? 0 : 1) > LIMITS.peers) return { ok: false, message: COMBINED_MESSAGES.peers };
  return { ok: true };
}
