// Stage size, fitting and centring: where the map sits in the scrolling frame.

import type { Rect } from '../layout/index';
import { MAX_ZOOM, MIN_ZOOM } from './zoom';

/** The content's top-left sits this far into the stage. */
export const STAGE_MARGIN = 48;

/** Size of the scrollable stage. */
export interface StageSize {
  width: number;
  height: number;
}

/** The drawn stage: the content plus 48 on each side, at least 320 × 200. */
export function stageSize(content: Rect): StageSize {
  return {
    width: Math.max(content.width + 2 * STAGE_MARGIN, 320),
    height: Math.max(content.height + 2 * STAGE_MARGIN, 200),
  };
}

/** Space the floating panels take at each edge of the view. */
export interface FrameInsets {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

/** No panel covers the view. */
export const NO_INSETS: FrameInsets = { top: 0, right: 0, bottom: 0, left: 0 };

/** Insets that keep the map clear of the floating toolbar (wide layouts) and the property panel. */
export function frameInsets(frameWidth: number, propertyPanelOpen: boolean): FrameInsets {
  return { top: frameWidth > 599 ? 52 : 0, right: propertyPanelOpen ? 332 : 0, bottom: 0, left: 0 };
}

/** The zoom that shows the whole stage in the frame, never above 100%. */
export function fitZoom(frameWidth: number, frameHeight: number, stage: StageSize): number {
  const ratio = Math.min(Math.max(120, frameWidth) / stage.width, Math.max(120, frameHeight) / stage.height);
  return Math.min(1, Math.max(MIN_ZOOM, Math.min(MAX_ZOOM, Math.round(100 * ratio) / 100)));
}

/**
 * The scroll position that puts the stage point (x, y) at the centre of the frame's free area;
 * the browser clamps it to the scroll range.
 */
export function scrollToCentre(x: number, y: number, zoom: number, frame: StageSize, insets: FrameInsets): { left: number; top: number } {
  const visibleW = frame.width - insets.left - insets.right;
  const visibleH = frame.height - insets.top - insets.bottom;
  return {
    left: x * zoom - insets.left - visibleW / 2,
    top: y * zoom - insets.top - visibleH / 2,
  };
}
