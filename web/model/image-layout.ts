// How the pictures of a node are placed (the `org.nodera.image-layout` payload).

import { IMAGE_LAYOUT_EXTENSION } from './extension-keys';
import { hasOwn, isPlainObject, ownValue, setOwn } from './json-data';
import type { Extensions, ImageInsets, ImageLayout, ImagePosition, Point } from './types';

/** Where pictures may sit relative to the title. */
export const IMAGE_POSITIONS: readonly ImagePosition[] = ['top', 'bottom', 'left', 'right'];
/** The smallest picture size, in canvas units. */
export const IMAGE_SIZE_MIN = 48;
/** The largest picture size, in canvas units. */
export const IMAGE_SIZE_MAX = 200;
/** The largest picture offset or inset on either axis, in canvas units. */
export const IMAGE_OFFSET_LIMIT = 2000;
/** The most pictures with their own offset on one topic. */
export const IMAGE_ITEMS_MAX = 100;
/** The longest key of a picture's own offset. */
export const IMAGE_ITEM_KEY_MAX = 128;

function isIntegerWithin(value: unknown, min: number, max: number): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= min && value <= max;
}

function isOffset(value: unknown): boolean {
  return isIntegerWithin(value, -IMAGE_OFFSET_LIMIT, IMAGE_OFFSET_LIMIT);
}

/** A checked picture layout, or why it was refused. */
export type ImageLayoutCheck = { ok: true; layout: ImageLayout } | { ok: false; message: string };

/** Checks a picture layout and returns a copy holding only the known fields. */
export function checkImageLayout(value: unknown): ImageLayoutCheck {
  const bad = (message: string): ImageLayoutCheck => ({ ok: false, message });
  if (!isPlainObject(value)) return bad('图片位置或大小无效');
  const position = ownValue(value, 'position');
  const size = ownValue(value, 'size');
  const x = ownValue(value, 'x');
  const y = ownValue(value, 'y');
  if (!IMAGE_POSITIONS.includes(position as ImagePosition)) return bad('图片位置或大小无效');
  if (!isIntegerWithin(size, IMAGE_SIZE_MIN, IMAGE_SIZE_MAX)) return bad('图片位置或大小无效');
  if ((x !== undefined && !isOffset(x)) || (y !== undefined && !isOffset(y))) return bad('图片位置或大小无效');
  const layout: ImageLayout = { position: position as ImagePosition, size };
  if (x !== undefined) layout.x = x as number;
  if (y !== undefined) layout.y = y as number;

  const items = ownValue(value, 'items');
  if (items !== undefined) {
    if (!isPlainObject(items)) return bad('图片布局无效');
    const keys = Object.keys(items);
    if (keys.length > IMAGE_ITEMS_MAX) return bad('图片布局无效');
    const copy: Record<string, Point> = {};
    for (const key of keys) {
      const item = items[key];
      if (key.length > IMAGE_ITEM_KEY_MAX || !isPlainObject(item)) return bad('图片位置无效');
      const ix = ownValue(item, 'x');
      const iy = ownValue(item, 'y');
      if (!isOffset(ix) || !isOffset(iy)) return bad('图片位置无效');
      setOwn(copy, key, { x: ix, y: iy });
    }
    layout.items = copy;
  }

  const insets = ownValue(value, 'insets');
  if (insets !== undefined) {
    if (!isPlainObject(insets)) return bad('图片容器范围无效');
    const sides = ['top', 'right', 'bottom', 'left'] as const;
    const copy: Partial<ImageInsets> = {};
    for (const side of sides) {
      const v = ownValue(insets, side);
      if (!hasOwn(insets, side) || !isIntegerWithin(v, 0, IMAGE_OFFSET_LIMIT)) return bad('图片容器范围无效');
      copy[side] = v;
    }
    layout.insets = copy as ImageInsets;
  }
  return { ok: true, layout };
}

/** The picture layout of a node, or undefined when absent or malformed. */
export function readImageLayout(extensions: Extensions | undefined): ImageLayout | undefined {
  if (!extensions) return undefined;
  const checked = checkImageLayout(ownValue(extensions, IMAGE_LAYOUT_EXTENSION));
  return checked.ok ? checked.layout : undefined;
}

/**
 * The layout with one offset set: the whole strip's (imageId null) or one picture's own, whose other
 * axis stays as it was (0 when it had none). The result is checked like any other before it is sent.
 */
export function withImageOffset(layout: ImageLayout, imageId: string | null, axis: 'x' | 'y', value: number): ImageLayout {
  if (imageId === null) return { ...layout, [axis]: value };
  const items: Record<string, Point> = { ...layout.items };
  const own = layout.items !== undefined && hasOwn(layout.items, imageId) ? layout.items[imageId]! : { x: 0, y: 0 };
  setOwn(items, imageId, { ...own, [axis]: value });
  return { ...layout, items };
}

/** The layout with every picture back in its place beside the title: no strip or picture offsets. */
export function withoutImageOffsets(layout: ImageLayout): ImageLayout {
  const { x: _x, y: _y, items: _items, ...placed } = layout;
  return placed;
}
