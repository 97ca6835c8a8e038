// Keyboard navigation between topics: the nearest topic ahead in a direction.

import type { Rect } from '../layout/index';

/** An arrow-key direction across the canvas. */
export type NavigationDirection = 'right' | 'left' | 'down' | 'up';

/**
 * From the current topic's centre, the topic whose centre lies more than 0.5 ahead with the lowest
 * score (distance ahead + 2 × distance across); ties go to the smaller distance across, then to
 * the earlier topic in the given order.
 */
export function neighbourInDirection(
  rects: Iterable<[string, Rect]>,
  currentId: string,
  current: Rect,
  direction: NavigationDirection,
): string | null {
  const cx = current.x + current.width / 2;
  const cy = current.y + current.height / 2;
  let best: string | null = null;
  let bestScore = Infinity;
  let bestAcross = Infinity;
  for (const [id, r] of rects) {
    if (id === currentId) continue;
    const dx = r.x + r.width / 2 - cx;
    const dy = r.y + r.height / 2 - cy;
    let ahead: number;
    let across: number;
    switch (direction) {
      case 'right':
        ahead = dx;
        across = Math.abs(dy);
        break;
      case 'left':
        ahead = -dx;
        across = Math.abs(dy);
        break;
      case 'down':
        ahead = dy;
        across = Math.abs(dx);
        break;
      case 'up':
        ahead = -dy;
        across = Math.abs(dx);
        break;
    }
    if (ahead <= 0.5) continue;
    const score = ahead + 2 * across;
    if (score < bestScore || (score === bestScore && across < bestAcross)) {
      best = id;
      bestScore = score;
      bestAcross = across;
    }
  }
  return best;
}
