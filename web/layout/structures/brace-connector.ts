import { cubicSegment, straightSegment } from './geometry';
import type { CubicSegment } from './types';

/** The children's boxes a brace spans, as flat arrays (y and height are enough besides the near edge). */
export interface BraceChildren {
  nearEdge: readonly number[];
  centreY: readonly number[];
}

/** True when a parent's children are spread far enough apart to be drawn as one curly brace. */
export function braceApplies(children: BraceChildren): boolean {
  const count = children.centreY.length;
  return count >= 2 && children.centreY[count - 1]! - children.centreY[0]! >= 24;
}

/**
 * The pieces of a curly brace from a parent's outer edge (startX, startY) to each child, `sign`
 * being +1 when the children are to the right and −1 when to the left: the first and last
 * children get the brace's arms, a middle child near the tip one curve from the parent, any
 * other middle child a straight tick off the brace spine.
 */
export function braceSegments(
  startX: number,
  startY: number,
  sign: 1 | -1,
  levelGap: number,
  children: BraceChildren,
): CubicSegment[][] {
  const count = children.centreY.length;
  const firstY = children.centreY[0]!;
  const lastY = children.centreY[count - 1]!;
  const tipY = Math.min(Math.max(startY, firstY + 12), lastY - 12);
  const spineX = startX + sign * Math.round(0.62 * levelGap);
  const armEndX = startX + sign * Math.round(0.82 * levelGap);
  const room = Math.min(tipY - firstY, lastY - tipY);
  const tipRise = Math.min(10, Math.max(3, 0.35 * room));
  const armRadius = Math.min(10, Math.max(2, 0.6 * (room - tipRise)));
  const c1x = startX + 0.3 * levelGap * sign;
  const out: CubicSegment[][] = [];
  for (let i = 0; i < count; i++) {
    const near = children.nearEdge[i]!;
    const centreY = children.centreY[i]!;
    if (i === 0 || i === count - 1) {
      // The first arm runs up from the tip, the last one down.
      const armDirection = i === 0 ? -1 : 1;
      const yEnd = i === 0 ? firstY : lastY;
      const yArm = yEnd - armDirection * armRadius;
      out.push([
        cubicSegment(startX, startY, c1x, startY, spineX, tipY + armDirection * 0.25 * tipRise, spineX, tipY + armDirection * tipRise),
        straightSegment(spineX, tipY + armDirection * tipRise, spineX, yArm),
        cubicSegment(spineX, yArm, spineX, yEnd, spineX + 0.6 * armRadius * sign, yEnd, armEndX, yEnd),
        straightSegment(armEndX, yEnd, near, centreY),
      ]);
    } else if (Math.abs(centreY - tipY) <= tipRise + 2) {
      const mid = (startX + near) / 2;
      out.push([cubicSegment(startX, startY, mid, startY, mid, centreY, near, centreY)]);
    } else {
      out.push([straightSegment(spineX, centreY, near, centreY)]);
    }
  }
  return out;
}
