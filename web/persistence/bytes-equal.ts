// Byte-for-byte comparison of binary blobs (snapshots, deltas, encoded version vectors).

/** Whether two blobs hold the same bytes. */
export function bytesEqual(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

/** Whether two lists of blobs hold the same blobs in the same order. */
export function blobListsEqual(a: readonly Uint8Array[], b: readonly Uint8Array[]): boolean {
  return a.length === b.length && a.every((blob, i) => bytesEqual(blob, b[i]!));
}
