import type { LayoutSpec, LegacyDirection } from './types';

/** The structure a sheet without a stored structure is drawn with, from its basic direction. */
export function legacyDirectionToSpec(direction: LegacyDirection): LayoutSpec {
  switch (direction) {
    case 'both':
      return { structure: 'mindmap', direction: 'both' };
    case 'down':
      return { structure: 'orgchart', direction: 'down' };
    case 'left':
      return { structure: 'logic', direction: 'left' };
    default:
      return { structure: 'logic', direction: 'right' };
  }
}

/** The nearest basic direction of a spec, by its direction alone. */
export function specToLegacyDirection(spec: { direction: string }): LegacyDirection {
  switch (spec.direction) {
    case 'up':
    case 'down':
      return 'down';
    case 'left':
      return 'left';
    case 'both':
      return 'both';
    default:
      return 'right';
  }
}
