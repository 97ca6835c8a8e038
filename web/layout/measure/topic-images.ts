// The pictures of a topic and how they are placed.

import { IMAGE_LAYOUT_EXTENSION, checkImageLayout, type Asset, type Extensions, type ImageLayout } from '../../model/index';

const IMAGE_TYPES = new Set(['image/png', 'image/jpeg', 'image/gif', 'image/webp']);

/** Where and how large pictures show when the topic does not say. */
export const DEFAULT_IMAGE_LAYOUT: Readonly<ImageLayout> = Object.freeze({ position: 'bottom', size: 80 });

/** Whether an attachment is drawn as a picture. */
export function isPictureAsset(asset: Pick<Asset, 'mimeType'>): boolean {
  return IMAGE_TYPES.has(asset.mimeType.toLowerCase());
}

/**
 * The picture layout of a topic. Invalid insets alone are dropped; anything else invalid gives
 * the default (below the title, 80), so bad data never stops a topic from being measured.
 */
export function topicImageLayout(extensions: Extensions | undefined): ImageLayout {
  const payload = extensions === undefined || !Object.hasOwn(extensions, IMAGE_LAYOUT_EXTENSION) ? undefined : extensions[IMAGE_LAYOUT_EXTENSION];
  if (payload === undefined) return { ...DEFAULT_IMAGE_LAYOUT };
  const checked = checkImageLayout(payload);
  if (checked.ok) return checked.layout;
  if (typeof payload === 'object' && payload !== null && !Array.isArray(payload) && Object.hasOwn(payload, 'insets')) {
    const withoutInsets: Record<string, unknown> = { ...payload };
    delete withoutInsets.insets;
    const retried = checkImageLayout(withoutInsets);
    if (retried.ok) return retried.layout;
  }
  return { ...DEFAULT_IMAGE_LAYOUT };
}
