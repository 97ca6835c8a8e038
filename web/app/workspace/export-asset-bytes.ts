// The bytes of a document's attachments for a package export: the built-in samples' pictures from
// their data addresses, everything else from this device's attachment store. An attachment whose
// bytes are not here is left out, and the package writer reports it.

import type { Asset } from '../../model/index';
import type { AttachmentStore } from '../../persistence/index';
import { samplePictureUrl } from '../../samples/index';

function dataUrlBytes(url: string): Uint8Array {
  const binary = atob(url.slice(url.indexOf(',') + 1));
  return Uint8Array.from(binary, (char) => char.charCodeAt(0));
}

/** The stored bytes of the assets, keyed by asset path as the package writer takes them. */
export async function exportAssetBytes(store: Pick<AttachmentStore, 'read'>, assets: readonly Asset[]): Promise<Map<string, Uint8Array>> {
  const bytes = new Map<string, Uint8Array>();
  for (const asset of assets) {
    const sample = samplePictureUrl(asset.id);
    const data = sample !== undefined ? dataUrlBytes(sample) : (await store.read(asset.id))?.bytes;
    if (data !== undefined) bytes.set(asset.path, data);
  }
  return bytes;
}
