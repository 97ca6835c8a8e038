// Where a topic's collapse button sits: on the side its children leave it, 8 beyond the box.

import type { CollapseFlow, Rect } from './types';

/** Side of the square collapse button. */
export const COLLAPSE_BUTTON_SIZE = 24;

/** The collapse button of a topic box; `inside` puts it within the box (table cells). */
export function collapseButtonBox(box: Rect, flow: CollapseFlow | undefined, inside: boolean): Rect {
  const size = COLLAPSE_BUTTON_SIZE;
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  if (inside) return { x: Math.max(box.x + 4, box.x + box.width - 30), y: cy - size / 2, width: size, height: size };
  switch (flow) {
    case 'down':
      return { x: cx - size / 2, y: box.y + box.height + 8, width: size, height: size };
    case 'up':
      return { x: cx - size / 2, y: box.y - 32, width: size, height: size };
    case 'left':
      return { x: box.x - 32, y: cy - size / 2, width: size, height: size };
    default:
      return { x: box.x + box.width + 8, y: cy - size / 2, width: size, height: size };
  }
}
