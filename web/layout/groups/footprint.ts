// Collapse buttons beside topic boxes, and the footprint a topic takes on the canvas.

import type { BasicDirection } from '../../model/index';
import { collapseButtonBox } from '../structures/collapse-button';
import type { CollapseFlow, NodeLayoutMeta, Rect } from '../structures/index';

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
  return [box, collapseButtonBox(box, placement.flow, false)];
}
