// Where a relation touches a topic box, and which side of a box a point lies on.

import type { Rect } from '../structures/index';
import type { AttachSide, Vector } from './sides';

function clamp(value: number, lo: number, hi: number): number {
  return value < lo ? lo : value > hi ? hi : value;
}

/**
 * The point on a side of a box where a relation attaches. Slot 0 is the middle of the edge;
 * further slots step along the edge, never closer to the corners than the clamp allows, so
 * that relations sharing a side stay apart without leaving it.
 */
export function anchorPoint(rect: Rect, side: AttachSide, slot: number): Vector {
  if (side === 'top' || side === 'bottom') {
    const limit = Math.min(48, 0.34 * rect.width);
    const x = rect.x + rect.width / 2 + clamp(slot * Math.min(18, 0.22 * rect.width), -limit, limit);
    return { x, y: side === 'top' ? rect.y : rect.y + rect.height };
  }
  const limit = Math.min(12, 0.3 * rect.height);
  const y = rect.y + rect.height / 2 + clamp(slot * Math.min(10, 0.24 * rect.height), -limit, limit);
  return { x: side === 'left' ? rect.x : rect.x + rect.width, y };
}

/** The side of a box that faces a point, judged in the box's own proportions. */
export function sideOfPoint(rect: Rect, point: Vector): AttachSide {
  const hw = Math.max(1, rect.width / 2);
  const hh = Math.max(1, rect.height / 2);
  const u = (point.x - (rect.x + rect.width / 2)) / hw;
  const v = (point.y - (rect.y + rect.height / 2)) / hh;
  if (Math.abs(u) >= Math.abs(v)) return u >= 0 ? 'right' : 'left';
  return v >= 0 ? 'bottom' : 'top';
}
