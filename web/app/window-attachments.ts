// This window's attachment store, opened on first use and shared by the workspace (pictures on the
// canvas, export) and the import (storing a package's assets).

import { createAttachmentStore, type AttachmentStore } from '../persistence/index';

let store: AttachmentStore | undefined;

/** The attachment store of this window. */
export function windowAttachments(): AttachmentStore {
  store ??= createAttachmentStore();
  return store;
}
