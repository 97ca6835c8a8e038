// The pictures of a topic and how they are placed.

import { IMAGE_LAYOUT_EXTENSION, checkImageLayout, type Asset, type Extensions, type ImageLayout, type Point } from '../../model/index';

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

/** How far a picture may be dragged past its topic before the canvas content grows to hold it. */
const PICTURE_SLACK = 48;

/** Where one picture is drawn from its place in the strip: the strip's offset plus its own. */
export function pictureOffset(layout: ImageLayout, imageId: string): Point {
  const own = layout.items !== undefined && Object.hasOwn(layout.items, imageId) ? layout.items[imageId] : undefined;
  return { x: (layout.x ?? 0) + (own?.x ?? 0), y: (layout.y ?? 0) + (own?.y ?? 0) };
}

/** How far a topic's moved pictures reach past its box on each side, beyond the slack. */
export interface PictureOverhang {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/**
 * The reach of a topic's pictures outside its box: each offset v counts sign(v) · max(0, |v| − 48)
 * on its axis; null when no picture reaches that far.
 */
export function pictureOverhang(layout: ImageLayout, images: readonly { id: string }[]): PictureOverhang | null {
  if (layout.x === undefined && layout.y === undefined && layout.items === undefined) return null;
  const reach = { left: 0, top: 0, right: 0, bottom: 0 };
  for (const image of images) {
    const { x, y } = pictureOffset(layout, image.id);
    reach.right = Math.max(reach.right, x - PICTURE_SLACK);
    reach.left = Math.max(reach.left, -x - PICTURE_SLACK);
    reach.bottom = Math.max(reach.bottom, y - PICTURE_SLACK);
    reach.top = Math.max(reach.top, -y - PICTURE_SLACK);
  }
  return reach.left + reach.top + reach.right + reach.bottom > 0 ? reach : null;
}
