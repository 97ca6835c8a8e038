import { cubicSegment, straightSegment } from './geometry';
import type { CubicSegment } from './types';

/** The children's boxes a brace spans, as flat arrays (y and height are enough besides the near edge). */
export interface BraceChildren {
  nearEdge: readonly number[];
  centreY: readonly number[];
}

/** True when a parent's children are spread far enough apart to be drawn as one curly brace. */
export function braceApplies(children: BraceChildren): boolean {
  const k = children.centreY.length;
  return k >= 2 && children.centreY[k - 1]! - children.centreY[0]! >= 24;
}

/**
 * The pieces of a curly brace from a parent's outer edge (xs, yp) to each child: the first
 * and last children get the brace's arms, a middle child near the tip one curve from the
 * parent, any other middle child a straight tick off the brace spine.
 */
export function braceSegments(
  xs: number,
  yp: number,
  t: 1 | -1,
  levelGap: number,
  children: BraceChildren,
): CubicSegment[][] {
  const k = children.centreY.length;
  const ya = children.centreY[0]!;
  const yb = children.centreY[k - 1]!;
  const yf = Math.min(Math.max(yp, ya + 12), yb - 12);
  const xm = xs + t * Math.round(0.62 * levelGap);
  const xg = xs + t * Math.round(0.82 * levelGap);
  const q = Math.min(yf - ya, yb - yf);
  const v = Math.min(10, Math.max(3, 0.35 * q));
  const b = Math.min(10, Math.max(2, 0.6 * (q - v)));
  const c1x = xs + 0.3 * levelGap * t;
  const out: CubicSegment[][] = [];
  for (let i = 0; i < k; i++) {
    const near = children.nearEdge[i]!;
    const cy = children.centreY[i]!;
    if (i === 0 || i === k - 1) {
      const s = i === 0 ? -1 : 1;
      const yEnd = i === 0 ? ya : yb;
      const yArm = yEnd - s * b;
      out.push([
        cubicSegment(xs, yp, c1x, yp, xm, yf + s * 0.25 * v, xm, yf + s * v),
        straightSegment(xm, yf + s * v, xm, yArm),
        cubicSegment(xm, yArm, xm, yEnd, xm + 0.6 * b * t, yEnd, xg, yEnd),
        straightSegment(xg, yEnd, near, cy),
      ]);
    } else if (Math.abs(cy - yf) <= v + 2) {
      const mid = (xs + near) / 2;
      out.push([cubicSegment(xs, yp, mid, yp, mid, cy, near, cy)]);
    } else {
      out.push([straightSegment(xm, cy, near, cy)]);
    }
  }
  return out;
}
