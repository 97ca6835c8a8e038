// Geometry of boundaries and summaries, and what laying them out takes.

import type { BoundaryShape, SheetGroups } from '../../model/index';
import type { CubicSegment, LayoutNode, NodeLayoutMeta, Rect } from '../structures/index';

/** A placed boundary: the topics it covers, its frame and its title plate. */
export interface BoundaryGeometry {
  id: string;
  parentId: string | null;
  /** The covered topics. */
  nodeIds: string[];
  rect: Rect;
  shape: BoundaryShape;
  title?: string;
  titleRect?: Rect;
  color?: string;
}

/** The side of its topics a summary stands on. */
export type SummarySide = 'right' | 'left' | 'down' | 'up';

/** A placed summary: the topics it spans, its brace and its title box. */
export interface SummaryGeometry {
  id: string;
  parentId: string;
  nodeIds: string[];
  side: SummarySide;
  /** The curly brace in six pieces. */
  braceSegments: CubicSegment[];
  boxRect: Rect;
  title: string;
  color?: string;
}

/** Every placed boundary and summary of a sheet. */
export interface GroupsGeometry {
  boundaries: BoundaryGeometry[];
  summaries: SummaryGeometry[];
}

/** Size of a group title, as the caller measures it (exports measure with the export font). */
export type GroupTitleMeasure = (title: string) => { width: number; height: number };

/** What boundary and summary placement works from: topics, boxes, meta and the groups. */
export interface LayoutGroupsInput {
  /** The laid-out topics in sibling order. */
  nodes: readonly Pick<LayoutNode, 'id' | 'parentId'>[];
  rects: ReadonlyMap<string, Rect>;
  nodeMeta?: ReadonlyMap<string, NodeLayoutMeta>;
  groups: SheetGroups;
  collapsedIds?: ReadonlySet<string>;
  /** Topics that show a collapse button; without it, the topics with children. */
  buttonNodeIds?: ReadonlySet<string>;
  measureTitle?: GroupTitleMeasure;
}
