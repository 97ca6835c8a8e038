// The repository and attachment store of this window: over the browser database when there is one
// (memory otherwise, for documents), the page's key-value storage and the web view's lock manager.
// Made on first use.

import { DocumentRepository } from './document-repository';
import { createAttachmentStore, createDocumentStore, type AttachmentStore } from './store/index';

let repository: DocumentRepository | undefined;
let attachments: AttachmentStore | undefined;

/** This window's document repository. */
export function defaultRepository(): DocumentRepository {
  repository ??= new DocumentRepository({ store: createDocumentStore({ backend: 'auto' }) });
  return repository;
}

/** This window's store of attachment bytes, shared by every document it opens. */
export function defaultAttachmentStore(): AttachmentStore {
  attachments ??= createAttachmentStore();
  return attachments;
}
