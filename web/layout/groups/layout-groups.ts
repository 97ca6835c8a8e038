// Boundaries and summaries laid out over the final topic boxes.

import type { CubicSegment, Rect } from '../structures/index';
import { layoutBoundaries } from './boundaries';
import { GroupTree } from './covered-topics';
import type { GroupsGeometry, LayoutGroupsInput } from './group-types';
import { layoutSummaries } from './summaries';

/** Places a sheet's boundaries and summaries over its final topic boxes. */
export function layoutGroups(input: LayoutGroupsInput): GroupsGeometry {
  const tree = new GroupTree(input);
  const boundaries = layoutBoundaries(input, tree);
  return { boundaries, summaries: layoutSummaries(input, tree, boundaries) };
}

/** The layout bounds widened to every boundary frame, summary box and brace. */
export function boundsWithGroups(bounds: Rect, groups: GroupsGeometry): Rect {
  let x0 = bounds.x, y0 = bounds.y, x1 = bounds.x + bounds.width, y1 = bounds.y + bounds.height;
  const add = (x: number, y: number): void => {
    x0 = Math.min(x0, x);
    y0 = Math.min(y0, y);
    x1 = Math.max(x1, x);
    y1 = Math.max(y1, y);
  };
  const addRect = (r: Rect): void => {
    add(r.x, r.y);
    add(r.x + r.width, r.y + r.height);
  };
  const addSegments = (segments: readonly CubicSegment[]): void => {
    for (const s of segments) {
      add(s.x1, s.y1);
      add(s.c1x, s.c1y);
      add(s.c2x, s.c2y);
      add(s.x2, s.y2);
    }
  };
  for (const b of groups.boundaries) addRect(b.rect);
  for (const s of groups.summaries) {
    addRect(s.boxRect);
    addSegments(s.braceSegments);
  }
  return { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
}
