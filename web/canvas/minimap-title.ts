// The minimap's header: which part of the map the viewport centre is over.

import type { Rect } from '../layout/index';
import type { BranchRegion } from './canvas-model';

/** Minimap title when the whole map is in view. */
export const FULL_VIEW_TITLE = '全局总览';
/** Minimap title when there is no root or branch to name. */
export const NAVIGATION_TITLE = '导航地图';
const UNTITLED = '无标题';

function distanceToRect(x: number, y: number, r: Rect): number {
  const dx = Math.max(r.x - x, 0, x - (r.x + r.width));
  const dy = Math.max(r.y - y, 0, y - (r.y + r.height));
  return Math.hypot(dx, dy);
}

function centreDistance(x: number, y: number, r: Rect): number {
  return Math.hypot(r.x + r.width / 2 - x, r.y + r.height / 2 - y);
}

const titleOf = (text: string) => (text.trim() === '' ? UNTITLED : text);

/**
 * The region under the point (x, y): the root when within 8 of its box; else the smallest branch
 * region containing the point; else the nearest region, unless the root is nearer.
 */
export function minimapTitle(
  x: number,
  y: number,
  fullView: boolean,
  root: { rect: Rect; title: string } | undefined,
  regions: readonly BranchRegion[],
): string {
  if (fullView) return FULL_VIEW_TITLE;
  if (root && distanceToRect(x, y, root.rect) <= 8) return titleOf(root.title);
  let best: BranchRegion | undefined;
  for (const r of regions) {
    if (distanceToRect(x, y, r.bounds) > 0) continue;
    if (!best) {
      best = r;
      continue;
    }
    const area = r.bounds.width * r.bounds.height;
    const bestArea = best.bounds.width * best.bounds.height;
    if (area < bestArea - 1 || (Math.abs(area - bestArea) <= 1 && centreDistance(x, y, r.head) < centreDistance(x, y, best.head))) best = r;
  }
  if (best) return titleOf(best.title);
  let nearest: BranchRegion | undefined;
  let nearestDistance = Infinity;
  for (const r of regions) {
    const d = distanceToRect(x, y, r.bounds);
    if (
      d < nearestDistance - 1 ||
      (nearest && Math.abs(d - nearestDistance) <= 1 && centreDistance(x, y, r.head) < centreDistance(x, y, nearest.head))
    ) {
      nearest = r;
      nearestDistance = Math.min(d, nearestDistance);
    }
  }
  if (root && (!nearest || distanceToRect(x, y, root.rect) < nearestDistance)) return titleOf(root.title);
  if (nearest) return titleOf(nearest.title);
  return NAVIGATION_TITLE;
}
