// The document named in the application's address, and moving between the library and documents
// without loading the page again: opening a document pushes `?doc=<id>` as a new history entry, so
// Back returns to the library and a reload reopens the document.

import { useEffect, useState } from 'preact/hooks';
import { routeFromSearch } from './route';

const ADDRESS_CHANGED = 'nodera:address-changed';

/** Where a document opens: optionally with one topic of one sheet selected. */
export interface DocumentTarget {
  documentId: string;
  sheetId?: string;
  nodeId?: string;
}

function documentInAddress(): string | null {
  const route = routeFromSearch(window.location.search);
  return route.kind === 'application' ? route.documentId : null;
}

function push(url: URL): void {
  window.history.pushState(null, '', url);
  window.dispatchEvent(new Event(ADDRESS_CHANGED));
}

/** Opens a document (or `new`) in this window as a new history entry. */
export function goToDocument(target: DocumentTarget): void {
  const url = new URL(window.location.href);
  url.search = '';
  url.searchParams.set('doc', target.documentId);
  if (target.sheetId && target.nodeId) {
    url.searchParams.set('sheet', target.sheetId);
    url.searchParams.set('node', target.nodeId);
  }
  push(url);
}

/** Shows the library in this window as a new history entry. */
export function goHome(): void {
  const url = new URL(window.location.href);
  url.search = '';
  push(url);
}

/** The topic the address asks to select, if any. */
export function selectionInAddress(): { sheetId: string; nodeId: string } | null {
  const query = new URLSearchParams(window.location.search);
  const sheetId = query.get('sheet');
  const nodeId = query.get('node');
  return sheetId && nodeId ? { sheetId, nodeId } : null;
}

/** The document id in the address, following Back, Forward and the moves above. */
export function useAddressDocument(initial: string | null): string | null {
  const [documentId, setDocumentId] = useState(initial);
  useEffect(() => {
    const follow = () => setDocumentId(documentInAddress());
    window.addEventListener('popstate', follow);
    window.addEventListener(ADDRESS_CHANGED, follow);
    return () => {
      window.removeEventListener('popstate', follow);
      window.removeEventListener(ADDRESS_CHANGED, follow);
    };
  }, []);
  return documentId;
}
