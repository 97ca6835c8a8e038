// Map structures: the layout engine that places a sheet's topics, connectors and ornaments.

export type {
  BasicDirection,
  CollapseFlow,
  ConnectorFlow,
  CubicSegment,
  LayoutDecoration,
  LayoutDecorationKind,
  LayoutDirection,
  LayoutEdge,
  LayoutEdgeKind,
  LayoutGap,
  LayoutInput,
  LayoutNode,
  LayoutResult,
  LayoutSpec,
  LayoutStructure,
  LayoutVersions,
  LineShape,
  NodeLayoutMeta,
  Rect,
} from './types';
export { STRUCTURE_CATALOGUE, layoutSpecLabel, structureEntry } from './catalogue';
export type { StructureCatalogueEntry, StructureDirectionEntry } from './catalogue';
export { DEFAULT_LAYOUT_GAP, computeLayout, isLayoutCurrent, layoutSheet } from './compute-layout';
export { IncrementalLayout } from './incremental-layout';
export { collectNodeLayouts, listedVisibleNodes, topicsById, visibleLayoutNodes, walkedVisibleNodes } from './visible-nodes';
export type { TopicMeasure } from './visible-nodes';
export { connectorPath, connectorSegments, overrideConnector } from './connectors';
export type { OverrideConnectorOptions } from './connectors';
export { cubicSegment, straightSegment, shiftRect, shiftSegment, Extent } from './geometry';
export { NO_ROOT_MESSAGE, severalRootsMessage } from './tree-index';
export { boundaryGap, boundarySpans } from './boundary-spacing';
export type { BoundarySpan, StackSpacing } from './boundary-spacing';
export { MAX_OVERRIDE_NESTING } from './context';
export { COLLAPSE_BUTTON_SIZE, collapseButtonBox } from './collapse-button';
