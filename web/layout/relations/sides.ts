// The four sides a relation can leave or enter a topic box by.

import type { AttachSide } from '../../model/index';

export type { AttachSide };

/** The order in which sides are tried wherever several are possible. */
export const SIDE_ORDER: readonly AttachSide[] = ['top', 'right', 'bottom', 'left'];

/** A point or direction in canvas units. */
export interface Vector {
  x: number;
  y: number;
}

const NORMALS: Readonly<Record<AttachSide, Vector>> = {
  top: { x: 0, y: -1 },
  right: { x: 1, y: 0 },
  bottom: { x: 0, y: 1 },
  left: { x: -1, y: 0 },
};

const OPPOSITE: Readonly<Record<AttachSide, AttachSide>> = { top: 'bottom', right: 'left', bottom: 'top', left: 'right' };

/** Outward unit normal of a side. */
export function sideNormal(side: AttachSide): Vector {
  return NORMALS[side];
}

/** The side facing the given one. */
export function oppositeSide(side: AttachSide): AttachSide {
  return OPPOSITE[side];
}

/** True for `left` and `right`, whose normals are horizontal. */
export function isHorizontalSide(side: AttachSide): boolean {
  return side === 'left' || side === 'right';
}

/** Bit of a side in an occupied-sides mask. */
export function sideBit(side: AttachSide): number {
  return side === 'top' ? 1 : side === 'right' ? 2 : side === 'bottom' ? 4 : 8;
}

/** A set of sides as a bit mask. */
export function sidesMask(sides: readonly AttachSide[] | undefined): number {
  let mask = 0;
  if (sides) for (const s of sides) mask |= sideBit(s);
  return mask;
}
