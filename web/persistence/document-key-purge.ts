// Forgetting a deleted document everywhere the front end keeps facts about it in key-value
// storage: its library record and status, its search facts, its sync base, its view state, and
// its key in the per-document maps of accounts, creators, capture access, migration reports and
// opening times. A map that is no longer valid JSON is removed whole; other failures are ignored,
// since the document itself is already gone.

import type { KeyValueStorage } from './key-value-storage';
import { isJsonObject } from './library-catalog';
import { OPENING_TIMES_KEY } from './opening-times';

const FACTS_INDEX = 'nodera.library-facts-index.v2';
/** The search facts of every document, keyed by document id. */
export const LIBRARY_FACTS = 'nodera.library-facts.v1';
const MAPS_BY_DOCUMENT = [LIBRARY_FACTS, 'nodera.cloud-document-accounts.v1', 'nodera.local-document-creators.v1', 'nodera.migration-reports.v1', OPENING_TIMES_KEY];
/** Keyed by the JSON text of an array whose third element is the document id. */
const CAPTURE_ACCESS = 'nodera.capture-access.v1';

function ignoringFailure(step: () => void): void {
  try {
    step();
  } catch {
    // Leftover facts of a deleted document are harmless; the deletion itself stands.
  }
}

/** Drops the keys that `matches` from the JSON object under `key`; an unreadable object goes whole. */
function dropKeys(storage: KeyValueStorage, key: string, matches: (name: string) => boolean): void {
  const text = storage.getItem(key);
  if (text === null) return;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    storage.removeItem(key);
    return;
  }
  if (!isJsonObject(value)) return;
  const kept = Object.entries(value).filter(([name]) => !matches(name));
  if (kept.length === Object.keys(value).length) return;
  storage.setItem(key, JSON.stringify(Object.fromEntries(kept)));
}

function captureAccessDocument(name: string): unknown {
  try {
    const parts: unknown = JSON.parse(name);
    return Array.isArray(parts) ? parts[2] : undefined;
  } catch {
    return undefined;
  }
}

/** Removes what key-value storage holds about the document. */
export function purgeDocumentKeys(storage: KeyValueStorage, documentId: string): void {
  const encoded = encodeURIComponent(documentId);
  for (const key of [`nodera.library-document.v2.${encoded}`, `nodera.library-status.v3.${encoded}`, `nodera.sync-base.v1.${documentId}`, `nodera.view.v1.${documentId}`]) {
    ignoringFailure(() => storage.removeItem(key));
  }
  ignoringFailure(() => {
    const text = storage.getItem(FACTS_INDEX);
    const ids: unknown = text === null ? undefined : JSON.parse(text);
    if (Array.isArray(ids) && ids.includes(documentId)) storage.setItem(FACTS_INDEX, JSON.stringify(ids.filter((id) => id !== documentId)));
  });
  for (const key of MAPS_BY_DOCUMENT) ignoringFailure(() => dropKeys(storage, key, (name) => name === documentId));
  ignoringFailure(() => dropKeys(storage, CAPTURE_ACCESS, (name) => captureAccessDocument(name) === documentId));
}
