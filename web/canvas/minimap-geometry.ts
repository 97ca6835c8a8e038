// The overview minimap: its size, the lens over it, and when it shows by itself.

import type { Rect } from '../layout/index';

/** The minimap's size and the scale and offset that map the content into it. */
export interface MinimapGeometry {
  width: number;
  height: number;
  pad: number;
  contentWidth: number;
  contentHeight: number;
  scale: number;
  offsetX: number;
  offsetY: number;
}

const LIMITS = {
  normal: { minW: 148, minH: 112, maxW: 224, maxH: 176, pad: 8 },
  compact: { minW: 116, minH: 88, maxW: 156, maxH: 120, pad: 6 },
};

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** The minimap's size and content mapping for content of the given size. */
export function minimapGeometry(contentWidth: number, contentHeight: number, compact = false): MinimapGeometry {
  const l = compact ? LIMITS.compact : LIMITS.normal;
  const cw = contentWidth > 0 ? contentWidth : 320;
  const ch = contentHeight > 0 ? contentHeight : 200;
  const a = cw / ch;
  const innerW = l.maxW - 2 * l.pad;
  const innerH = l.maxH - 2 * l.pad;
  let width: number;
  let height: number;
  if (a >= innerW / innerH) {
    width = l.maxW;
    height = clamp(Math.round(innerW / a + 2 * l.pad), l.minH, l.maxH);
  } else {
    height = l.maxH;
    width = clamp(Math.round(innerH * a + 2 * l.pad), l.minW, l.maxW);
  }
  const scale = Math.min((width - 2 * l.pad) / cw, (height - 2 * l.pad) / ch);
  return {
    width,
    height,
    pad: l.pad,
    contentWidth: cw,
    contentHeight: ch,
    scale,
    offsetX: (width - cw * scale) / 2,
    offsetY: (height - ch * scale) / 2,
  };
}

/** The viewport's frame on the minimap, and how it is shown. */
export interface MinimapLens {
  rect: Rect;
  micro: boolean;
  fullView: boolean;
  offScreen: boolean;
}

/** The viewport (in content units) drawn over the minimap, at least 20 × 16 and kept inside. */
export function minimapLens(g: MinimapGeometry, viewport: Rect): MinimapLens {
  const raw: Rect = {
    x: g.offsetX + viewport.x * g.scale,
    y: g.offsetY + viewport.y * g.scale,
    width: viewport.width * g.scale,
    height: viewport.height * g.scale,
  };
  const micro = raw.width < 20 || raw.height < 16;
  const tolerance = Math.max(4, 0.005 * Math.min(g.contentWidth, g.contentHeight));
  const fullView =
    viewport.x <= tolerance &&
    viewport.y <= tolerance &&
    viewport.x + viewport.width >= g.contentWidth - tolerance &&
    viewport.y + viewport.height >= g.contentHeight - tolerance;
  const offScreen =
    raw.x < -0.5 || raw.y < -0.5 || raw.x + raw.width > g.width + 0.5 || raw.y + raw.height > g.height + 0.5;
  const w = Math.min(g.width, Math.max(20, raw.width));
  const h = Math.min(g.height, Math.max(16, raw.height));
  const cx = raw.x + raw.width / 2;
  const cy = raw.y + raw.height / 2;
  const x = clamp(cx - w / 2, 0, g.width - w);
  const y = clamp(cy - h / 2, 0, g.height - h);
  return { rect: { x, y, width: w, height: h }, micro, fullView, offScreen };
}

/** Content coordinates of a point on the minimap. */
export function minimapToContent(g: MinimapGeometry, x: number, y: number): { x: number; y: number } {
  return { x: (x - g.offsetX) / g.scale, y: (y - g.offsetY) / g.scale };
}

/**
 * Whether the minimap shows by itself when the user has not chosen: on layouts wider than 599
 * pixels, with at least 40 topics, or at least 18 on a stage at least 2200 wide or 1600 high.
 */
export function minimapAutoVisible(layoutWidth: number, topicCount: number, stageWidth: number, stageHeight: number): boolean {
  if (layoutWidth <= 599) return false;
  if (topicCount >= 40) return true;
  return topicCount >= 18 && (stageWidth >= 2200 || stageHeight >= 1600);
}
