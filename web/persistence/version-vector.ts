// Version-vector comparison and the update digest shared by the store, the repository and sync.

import type { LoroDoc, VersionVector } from 'loro-crdt';
import { NoderaError } from '../model/index';
import { loro } from './loro-runtime';
import { sha256Hex } from './sha256';

function decode(bytes: Uint8Array): VersionVector | undefined {
  try {
    return loro().VersionVector.decode(bytes);
  } catch {
    return undefined;
  }
}

function entries(vv: VersionVector): Map<string, number> {
  return vv.toJSON();
}

/** Whether two encoded version vectors name the same version; an undecodable one equals nothing. */
export function versionVectorsEqual(a: Uint8Array, b: Uint8Array): boolean {
  const left = decode(a);
  const right = decode(b);
  if (!left || !right) return false;
  try {
    const l = entries(left);
    const r = entries(right);
    for (const [peer, counter] of l) if (counter !== 0 && r.get(peer) !== counter) return false;
    for (const [peer, counter] of r) if (counter !== 0 && l.get(peer) !== counter) return false;
    return true;
  } finally {
    left.free();
    right.free();
  }
}

/** Whether the version `outer` contains every operation of `inner`. */
export function versionVectorIncludes(outer: Uint8Array, inner: Uint8Array): boolean {
  const o = decode(outer);
  const i = decode(inner);
  if (!o || !i) return false;
  try {
    const oe = entries(o);
    for (const [peer, counter] of entries(i)) if ((oe.get(peer) ?? 0) < counter) return false;
    return true;
  } finally {
    o.free();
    i.free();
  }
}

/**
 * A digest of an update's content that does not depend on its binary encoding: the sorted lines
 * "change id|operation JSON" of every change, then the sorted "peer:counter" of the start version.
 * An incremental update can only be read on top of what it builds on: pass that history as `base`
 * (a snapshot or an update that reaches the update's start).
 */
export function updateDigest(update: Uint8Array, base?: Uint8Array): string {
  const { LoroDoc, VersionVector, decodeImportBlobMeta } = loro();
  const meta = decodeImportBlobMeta(update, true);
  const scratch: LoroDoc = new LoroDoc();
  const start = meta.partialStartVersionVector;
  const end = meta.partialEndVersionVector;
  try {
    if (base) scratch.import(base);
    scratch.import(update);
    const missing = scratch.exportPendingUpdates();
    if (missing && missing.length > 0) throw new NoderaError('UPDATE_INVALID', '更新缺少前置依赖，无法计算摘要');
    // Peers the update does not mention count from zero to zero: none of their changes belong.
    const from = new VersionVector(start.toJSON());
    const to = new VersionVector(end.toJSON());
    const json = scratch.exportJsonUpdates(from, to, false);
    from.free();
    to.free();
    const lines: string[] = [];
    for (const change of json.changes) {
      for (const op of change.ops) lines.push(`${change.id}|${JSON.stringify(op)}`);
    }
    lines.sort();
    const starts: string[] = [];
    for (const [peer, counter] of start.toJSON()) starts.push(`${peer}:${counter}`);
    starts.sort();
    return sha256Hex(new TextEncoder().encode([...lines, ...starts].join('\n')));
  } finally {
    scratch.free();
  }
}
