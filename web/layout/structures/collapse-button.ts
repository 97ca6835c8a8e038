// Where a topic's collapse button sits: on the side its children leave it, 8 beyond the box.

import type { CollapseFlow, Rect } from './types';

export const COLLAPSE_BUTTON_SIZE = 24;

export function collapseButtonBox(box: Rect, flow: CollapseFlow | undefined, inside: boolean): Rect {
  const s = COLLAPSE_BUTTON_SIZE;
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  if (inside) return { x: Math.max(box.x + 4, box.x + box.width - 30), y: cy - s / 2, width: s, height: s };
  switch (flow) {
    case 'down':
      return { x: cx - s / 2, y: box.y + box.height + 8, width: s, height: s };
    case 'up':
      return { x: cx - s / 2, y: box.y - 32, width: s, height: s };
    case 'left':
      return { x: box.x - 32, y: cy - s / 2, width: s, height: s };
    default:
      return { x: box.x + box.width + 8, y: cy - s / 2, width: s, height: s };
  }
}
