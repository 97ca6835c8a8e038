// The kinds of payload a stored update or checkpoint carries, and how to tell the legacy JSON form
// from the CRDT form.

/** The payload encodings written to the store. */
export const ENCODINGS = {
  /** UTF-8 JSON of the portable document: replaces the state; refused once the CRDT form exists. */
  portableJson: 'portable-json-v1',
  /** A full Loro snapshot: starts the state, or is imported like an update. */
  snapshot: 'loro-snapshot-v1',
  /** A Loro update (delta). */
  update: 'loro-update-v1',
  /** A full Loro snapshot that always replaces the state (a new causal base). */
  reset: 'loro-reset-v1',
  /** A full Loro snapshot made from a legacy JSON document; marks the document migration-unbound. */
  migrated: 'loro-migrated-v1',
} as const;

/** Whether the encoding names a CRDT payload. */
export function isNativeEncoding(encoding: string | undefined): boolean {
  return encoding !== undefined && encoding.startsWith('loro-');
}

const OPEN_BRACE = 0x7b;

/** Whether the bytes begin, after blanks (tab, line feed, carriage return, space), with a JSON object. */
function looksLikeJson(bytes: Uint8Array): boolean {
  for (const byte of bytes) {
    if (byte === 9 || byte === 10 || byte === 13 || byte === 32) continue;
    return byte === OPEN_BRACE;
  }
  return false;
}

/** Whether a payload is the legacy JSON document rather than a CRDT payload. */
export function isLegacyPayload(encoding: string | undefined, bytes: Uint8Array): boolean {
  return !isNativeEncoding(encoding) || looksLikeJson(bytes);
}
