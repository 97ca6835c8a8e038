// The bytes of a document's attachments as this window has them: the built-in sample pictures from
// their data addresses, everything else from the attachment store. Used to export a package with
// its assets.

import type { Asset } from '../../model/index';
import { samplePictureUrl } from '../../samples/index';
import { defaultAttachmentStore } from '../../persistence/index';

function dataUrlBytes(url: string): Uint8Array {
  const binary = atob(url.slice(url.indexOf(',') + 1));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

/** The bytes of each asset this window has, by asset path; assets it lacks are left out. */
export async function assetBytes(assets: readonly Asset[]): Promise<Map<string, Uint8Array>> {
  const bytes = new Map<string, Uint8Array>();
  for (const asset of assets) {
    const sample = samplePictureUrl(asset.id);
    if (sample) {
      bytes.set(asset.path, dataUrlBytes(sample));
      continue;
    }
    const stored = await defaultAttachmentStore()
      .read(asset.id)
      .catch(() => undefined);
    if (stored) bytes.set(asset.path, stored.bytes);
  }
  return bytes;
}
