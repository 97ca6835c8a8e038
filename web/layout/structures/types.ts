// Geometry and records of the layout engine. Canvas units are CSS pixels at zoom 1,
// x to the right, y downwards.

import type { BasicDirection, LayoutDirection, LayoutSpec, LayoutStructure, SheetGroups } from '../../model/index';

export type { BasicDirection, LayoutDirection, LayoutSpec, LayoutStructure };

/** How connectors are drawn: curved, straight or with right angles. */
export type LineShape = 'curve' | 'straight' | 'orthogonal';

/** Where a connector leaves its parent; `facing` picks the side from the two box centres. */
export type ConnectorFlow = 'right' | 'left' | 'down' | 'up' | 'both' | 'facing';

/** The side of a topic its collapse button sits on. */
export type CollapseFlow = 'left' | 'right' | 'down' | 'up';

/** An axis-aligned box in canvas units. */
export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** One cubic Bezier piece; a straight piece has its control points at its ends. */
export interface CubicSegment {
  x1: number;
  y1: number;
  c1x: number;
  c1y: number;
  c2x: number;
  c2y: number;
  x2: number;
  y2: number;
}

/** One measured, visible topic. The list order is the sibling order. */
export interface LayoutNode {
  id: string;
  parentId: string | null;
  width: number;
  height: number;
}

/** Gaps between levels (x) and between siblings (y). */
export interface LayoutGap {
  x: number;
  y: number;
}

/** The document, visible-set and measurement versions a layout was computed for. */
export interface LayoutVersions {
  documentVersion: number;
  visibleSetVersion: number;
  measurementVersion: number;
}

/** One sheet to lay out: measured visible topics, structure, groups and gaps. */
export interface LayoutInput extends LayoutVersions {
  sheetId: string;
  direction: BasicDirection;
  spec?: LayoutSpec;
  nodeLayouts?: ReadonlyMap<string, LayoutSpec> | Readonly<Record<string, LayoutSpec>>;
  lineShape?: LineShape;
  /** The sheet's boundaries and summaries; frames reserve room between the siblings they enclose. */
  groups?: SheetGroups;
  nodes: readonly LayoutNode[];
  gap?: LayoutGap;
}

/** How a topic was placed: its structure, direction, collapse button and table role. */
export interface NodeLayoutMeta {
  structure: LayoutStructure;
  direction: LayoutDirection;
  collapseFlow: CollapseFlow;
  collapseInside: boolean;
  tableCell: boolean;
  tableHeader: boolean;
  tableDepth: number;
}

/** A connector from parent to child, or a piece of a timeline spine. */
export type LayoutEdgeKind = 'branch' | 'spine';

/** One connector of a structured layout. */
export interface LayoutEdge {
  id: string;
  parentId: string;
  childId: string;
  level: number;
  branchRootId: string;
  kind: LayoutEdgeKind;
  segments: CubicSegment[];
}

/** The kinds of ornament a structure draws. */
export type LayoutDecorationKind = 'timeline-axis' | 'fishbone-spine' | 'fishbone-tail' | 'table-frame';

/** One ornament of a structure: a timeline axis, a fishbone spine or tail, a table frame. */
export interface LayoutDecoration {
  kind: LayoutDecorationKind;
  branchRootId?: string;
  segments: CubicSegment[];
  rect?: Rect;
}

/** A laid-out sheet: topic boxes and bounds, and for structured layouts meta, connectors and ornaments. */
export interface LayoutResult extends LayoutVersions {
  sheetId: string;
  /**
   * Read-only views backed by the run's id index (not `Map` instances): a consumer that moves
   * boxes, or sends the result to another thread, copies them first (`new Map(result.rects)`).
   */
  rects: ReadonlyMap<string, Rect>;
  bounds: Rect;
  nodeMeta?: ReadonlyMap<string, NodeLayoutMeta>;
  edges?: LayoutEdge[];
  decorations?: LayoutDecoration[];
}

/**
 * One structure's placed box. Topic rects live in the run's placement arrays; the box lists
 * the topics it owns so that it can be moved as a whole.
 */
export interface SubLayout {
  root: number;
  rootId: string;
  width: number;
  height: number;
  nodes: number[];
  edges: LayoutEdge[];
  decorations: LayoutDecoration[];
  /** True when this box is a per-topic override nested inside another structure. */
  hasOverrideBoundary: boolean;
}
