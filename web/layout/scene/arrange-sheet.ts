// What is laid over a structure layout before drawing: the user's manual offsets, then boundaries
// and summaries over the final boxes. Shared by the export scene and the canvas.

import { basicDirectionOf, readCanvasOffset, type LayoutSpec, type Node, type Point, type Sheet, type SheetGroups } from '../../model/index';
import {
  applyManualOffsets,
  applyManualOffsetsToLayout,
  boundsWithGroups,
  layoutGroups,
  type GroupTitleMeasure,
  type GroupsGeometry,
} from '../groups/index';
import type { LayoutNode, LayoutResult, LineShape, Rect } from '../structures/index';

/** How a laid-out sheet is finished: its structure, line shape, groups and title measure. */
export interface ArrangeOptions {
  /** The structured spec, or undefined for the basic layout. */
  spec: LayoutSpec | undefined;
  lineShape: LineShape;
  groups: SheetGroups;
  /** Topics showing a collapse button (none for exports). */
  buttonNodeIds?: ReadonlySet<string>;
  collapsedIds?: ReadonlySet<string>;
  measureTitle?: GroupTitleMeasure;
}

/** A sheet's layout with manual offsets applied and its boundaries and summaries placed. */
export interface ArrangedSheet {
  layout: LayoutResult;
  groups?: GroupsGeometry;
  /** Layout bounds with every group shape. */
  bounds: Rect;
}

/** Each laid-out topic's parent by id. */
export function layoutParents(nodes: readonly LayoutNode[]): Map<string, string | null> {
  const parents = new Map<string, string | null>();
  for (const n of nodes) parents.set(n.id, n.parentId);
  return parents;
}

/** The manual offsets of the laid-out topics, by id. */
export function manualOffsetsOf(nodes: readonly LayoutNode[], byId: ReadonlyMap<string, Node>): Map<string, Point> {
  const offsets = new Map<string, Point>();
  for (const n of nodes) {
    const offset = readCanvasOffset(byId.get(n.id)?.extensions);
    if (offset) offsets.set(n.id, offset);
  }
  return offsets;
}

/** Applies a sheet's manual offsets to its layout and places its boundaries and summaries. */
export function arrangeSheet(
  sheet: Pick<Sheet, 'layout'>,
  laidOut: LayoutResult,
  nodes: readonly LayoutNode[],
  offsets: ReadonlyMap<string, Point>,
  options: ArrangeOptions,
): ArrangedSheet {
  let layout = laidOut;
  if (offsets.size > 0) {
    // Only moved topics need the parent map: a large map without offsets is spared building it.
    const parents = layoutParents(nodes);
    if (options.spec) {
      layout = applyManualOffsetsToLayout(laidOut, parents, offsets, {
        direction: basicDirectionOf(options.spec.direction),
        lineShape: options.lineShape,
        ...(options.buttonNodeIds ? { buttonNodeIds: options.buttonNodeIds } : {}),
      });
    } else {
      const moved = applyManualOffsets(laidOut.rects, parents, offsets, {
        direction: sheet.layout.direction,
        ...(options.buttonNodeIds ? { buttonNodeIds: options.buttonNodeIds } : {}),
      });
      layout = { ...laidOut, rects: moved.rects, bounds: moved.bounds };
    }
  }
  if (options.groups.boundaries.length === 0 && options.groups.summaries.length === 0) {
    return { layout, bounds: layout.bounds };
  }
  const groups = layoutGroups({
    nodes,
    rects: layout.rects,
    ...(layout.nodeMeta ? { nodeMeta: layout.nodeMeta } : {}),
    groups: options.groups,
    collapsedIds: options.collapsedIds ?? new Set(),
    ...(options.buttonNodeIds ? { buttonNodeIds: options.buttonNodeIds } : {}),
    ...(options.measureTitle ? { measureTitle: options.measureTitle } : {}),
  });
  return { layout, groups, bounds: boundsWithGroups(layout.bounds, groups) };
}
