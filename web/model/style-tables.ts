// What the enumerated style values mean when drawn: dash patterns, topic frames, label shapes.

import type { LineStyle, NodeBorderStyle, RelationLabelStyle } from './style-keys';

/** Dash then gap, in canvas units; empty for a solid line. */
export const DASH_PATTERNS: Readonly<Record<LineStyle, readonly number[]>> = {
  solid: [],
  dashed: [8, 6],
  dotted: [1, 5],
};

/** How a topic frame style is drawn. */
export interface NodeBorderLook {
  dash: readonly number[];
  double: boolean;
  /** False for "none": no frame is drawn. */
  drawn: boolean;
}

/** How each topic frame style is drawn. */
export const NODE_BORDER_STYLES: Readonly<Record<NodeBorderStyle, NodeBorderLook>> = {
  solid: { dash: [], double: false, drawn: true },
  dashed: { dash: [6, 4], double: false, drawn: true },
  double: { dash: [], double: true, drawn: true },
  none: { dash: [], double: false, drawn: false },
};

/** How a relation label style is framed. */
export interface RelationLabelLook {
  /** -1 means fully rounded (drawn with a radius of 999). */
  radius: number;
  stroke: number;
  underline: boolean;
}

/** How each relation label style is framed. */
export const RELATION_LABEL_STYLES: Readonly<Record<RelationLabelStyle, RelationLabelLook>> = {
  pill: { radius: -1, stroke: 1, underline: false },
  plain: { radius: 2, stroke: 0, underline: false },
  tag: { radius: 3, stroke: 1, underline: false },
  underline: { radius: 0, stroke: 0, underline: true },
};

/** The radius that draws a label as a pill. */
export const FULLY_ROUNDED_RADIUS = 999;

/** The corner radius to draw a label with. */
export function labelRadius(style: RelationLabelStyle): number {
  const radius = RELATION_LABEL_STYLES[style].radius;
  return radius < 0 ? FULLY_ROUNDED_RADIUS : radius;
}
