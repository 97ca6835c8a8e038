// Names of the CRDT's root containers. Per-entity containers carry the entity id with every
// character outside the unreserved URI set percent-encoded, so that any business id makes a valid,
// unambiguous container name.

/** The lineage map's schema: documents of another schema do not share history with these. */
export const LINEAGE_SCHEMA = 'nodera-loro-v1';

/** Names of the root containers. */
export const ROOT = {
  lineage: 'nodera:lineage',
  document: 'nodera:document',
  sheets: 'nodera:sheets',
  sheetOrder: 'nodera:sheet-order',
  assets: 'nodera:assets',
  assetOrder: 'nodera:asset-order',
  visibility: 'nodera:undo-visibility:v1',
} as const;

/** The kinds of per-entity containers. */
export type EntityKind = 'sheet' | 'tree' | 'relations' | 'relation-order' | 'relation' | 'asset';

const encoder = new TextEncoder();

function isUnreserved(byte: number): boolean {
  return (
    (byte >= 0x30 && byte <= 0x39) ||
    (byte >= 0x41 && byte <= 0x5a) ||
    (byte >= 0x61 && byte <= 0x7a) ||
    byte === 0x2d ||
    byte === 0x2e ||
    byte === 0x5f ||
    byte === 0x7e
  );
}

/** Percent-encodes every UTF-8 byte outside A–Z, a–z, 0–9, "-", ".", "_" and "~". */
function encodeEntityId(id: string): string {
  let out = '';
  for (const byte of encoder.encode(id)) {
    out += isUnreserved(byte) ? String.fromCharCode(byte) : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return out;
}

/** The name of the `kind` container of the entity `id`. */
export function entityContainer(kind: EntityKind, id: string): string {
  return `nodera:${kind}:${encodeEntityId(id)}`;
}

/** Origins of the kernel's commits. */
export const ORIGIN = {
  bootstrap: 'nodera:bootstrap',
  command: 'nodera:command',
  initialContent: 'nodera:initial-content',
  untracked: 'nodera:projection:untracked',
  visibility: 'nodera:visibility',
} as const;

/** Map keys whose string values are text containers, so that concurrent edits merge by character. */
export const TEXT_KEYS: ReadonlySet<string> = new Set(['title', 'text', 'label']);
