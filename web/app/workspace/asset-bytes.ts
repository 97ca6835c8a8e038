// The bytes of a document's attachments as this window has them: the built-in sample pictures from
// their data addresses, everything else from the attachment store. Used to draw pictures on the
// canvas and to export a package with its assets.

import type { Asset } from '../../model/index';
import { samplePictureUrl } from '../../samples/index';
import { windowAttachments } from '../window-attachments';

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
    const stored = await windowAttachments()
      .read(asset.id)
      .catch(() => undefined);
    if (stored) bytes.set(asset.path, stored.bytes);
  }
  return bytes;
}

/** Addresses of a document's pictures for the canvas: sample pictures as they are, stored ones as object URLs. */
export class AssetUrls {
  private readonly urls = new Map<string, string>();

  /** Loads the stored pictures among the assets; a picture that cannot be read is drawn as its name. */
  async load(assets: readonly Asset[]): Promise<void> {
    for (const asset of assets) {
      if (this.urls.has(asset.id) || samplePictureUrl(asset.id) || !asset.mimeType.startsWith('image/')) continue;
      const stored = await windowAttachments()
        .read(asset.id)
        .catch(() => undefined);
      if (stored) this.urls.set(asset.id, URL.createObjectURL(new Blob([stored.bytes as Uint8Array<ArrayBuffer>], { type: stored.mimeType })));
    }
  }

  /** The address of a picture, or undefined when this window does not have it. */
  readonly url = (assetId: string): string | undefined => samplePictureUrl(assetId) ?? this.urls.get(assetId);

  /** Releases the object URLs. */
  dispose(): void {
    for (const url of this.urls.values()) URL.revokeObjectURL(url);
    this.urls.clear();
  }
}
