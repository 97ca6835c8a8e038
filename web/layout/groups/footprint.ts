// Collapse buttons beside topic boxes, and the footprint a topic takes on the canvas.

import type { BasicDirection } from '../../model/index';
import type { CollapseFlow, NodeLayoutMeta, Rect } from '../structures/index';

export const COLLAPSE_BUTTON_SIZE = 24;

/** The 24 × 24 collapse button of a box for the flow its children leave by, or inside a table cell. */
export function collapseButtonBox(box: Rect, flow: CollapseFlow | undefined, inside = false): Rect {
  const s = COLLAPSE_BUTTON_SIZE;
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  if (inside) return { x: Math.max(box.x + 4, box.x + box.width - 30), y: cy - 12, width: s, height: s };
  switch (flow) {
    case 'down':
      return { x: cx - 12, y: box.y + box.height + 8, width: s, height: s };
    case 'up':
      return { x: cx - 12, y: box.y - 32, width: s, height: s };
    case 'left':
      return { x: box.x - 32, y: cy - 12, width: s, height: s };
    default:
      return { x: box.x + box.width + 8, y: cy - 12, width: s, height: s };
  }
}

/** Where each topic's button sits, from the layout's meta or, without it, the sheet direction. */
export interface ButtonPlacement {
  flow: CollapseFlow;
  inside: boolean;
}

/**
 * The button placement of a topic: its `collapseFlow` when the layout gave meta; otherwise the
 * sheet direction when one-sided or downwards; on a two-sided sheet `left` for topics whose
 * first-level branch lies left of the root, else `right`.
 */
export function buttonPlacement(
  meta: NodeLayoutMeta | undefined,
  hasMeta: boolean,
  direction: BasicDirection | undefined,
  branchX: number | undefined,
  rootX: number | undefined,
): ButtonPlacement {
  if (hasMeta) return { flow: meta?.collapseFlow ?? 'right', inside: meta?.collapseInside === true };
  if (direction === 'left' || direction === 'right' || direction === 'down') return { flow: direction, inside: false };
  return { flow: branchX !== undefined && rootX !== undefined && branchX < rootX ? 'left' : 'right', inside: false };
}

/** A topic's box, then its collapse button box when it shows one outside the box. */
export function footprint(box: Rect, hasButton: boolean, placement: ButtonPlacement): Rect[] {
  if (!hasButton || placement.inside) return [box];
  return [box, collapseButtonBox(box, placement.flow)];
}
