// The repository of this window: over the browser database when there is one (memory otherwise),
// the page's key-value storage and the web view's lock manager. Made on first use.

import { DocumentRepository } from './document-repository';
import { createDocumentStore } from './store/index';

let repository: DocumentRepository | undefined;

/** This window's document repository. */
export function defaultRepository(): DocumentRepository {
  repository ??= new DocumentRepository({ store: createDocumentStore({ backend: 'auto' }) });
  return repository;
}
