// A file or image from the page (a paste, a drop, a file input) as the attachment flow reads it.

import type { PickedFile } from '../../editing/index';

/** The blob as a picked file: a file keeps its name, a pasted image is named after its type. */
export function pickedFile(blob: Blob, type: string = blob.type): PickedFile {
  const name = blob instanceof File && blob.name !== '' ? blob.name : `image.${type.slice('image/'.length)}`;
  return { name, type, size: blob.size, bytes: async () => new Uint8Array(await blob.arrayBuffer()) };
}
