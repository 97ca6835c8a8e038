// Layout: everything about where a map's parts go, computed without a screen. It owns rich-text
// parsing, topic measurement (the canvas estimate and the export font's metrics), the map
// structures, relation routing, boundaries, summaries and manual offsets, and the styled scene
// the exporters and the canvas draw. It is pure: it imports only the model (and generated data),
// and never the DOM, the canvas, the app, editing, persistence or the host, so it runs the same in
// a page, a worker and Node. Font bytes are handed to it; it never fetches.
//
// This file is the folder's whole public surface: every name is listed because another folder uses it.

export type { BlockNode, InlineNode, ListBlock } from './richtext/index';
export {
  hasMarkup,
  inlinePlainText,
  noteSummary,
  parseInlineText,
  parseMarkdown,
  sanitizeUrl,
  toggleTaskAt,
  typesetMath,
} from './richtext/index';

export type { AssetLookup, LoadedExportFont, OutlineCommand, TopicMeasurement } from './measure/index';
export {
  canRasterText,
  estimateTopicSize,
  fallbackTextRaster,
  fallbackTextWidth,
  isPictureAsset,
  loadedExportFont,
  measureLabel,
  measureTopic,
  parseExportFont,
  pictureOffset,
  pictureOverhang,
  preloadExportFont,
  resetExportFont,
  textWidth,
  unsupportedGlyph,
} from './measure/index';
// What the vector exporters need to write text: glyph outlines, the system fonts and fitted labels.
export type { ExportFont, ShapedGlyph } from './measure/index';
export { RELATION_LABEL_FONT_SIZE, SYSTEM_FONT_STACK, collapseText, outlineToSvgPath, paintRelationLabel } from './measure/index';

export type {
  CollapseFlow,
  CubicSegment,
  LayoutDecorationKind,
  LayoutInput,
  LayoutNode,
  LayoutSpec,
  LineShape,
  NodeLayoutMeta,
  Rect,
} from './structures/index';
export {
  STRUCTURE_CATALOGUE,
  collapseButtonBox,
  collectNodeLayouts,
  computeLayout,
  IncrementalLayout,
  connectorSegments,
  layoutSheet,
  layoutSpecLabel,
  shiftRect,
  shiftSegment,
  straightSegment,
  topicsById,
  visibleLayoutNodes,
  listedVisibleNodes,
  walkedVisibleNodes,
} from './structures/index';

export type { RelationRouteInput } from './relations/index';
export { TopicBoxes, anchorPoint, placeRelationLabel, relationCurveOf, routeRelations, sideOfPoint } from './relations/index';

export { applyManualOffsets, dropOffset, layoutGroups } from './groups/index';
// The two steps of manual offsets, public so that the offsets benchmark can time them apart.
export { offsetDisplacements, resolveOffsetOverlaps } from './groups/index';
// The overlap model and its records are public only for the plain reference resolution in
// web/test-fixtures/offset-overlaps-reference.ts, which the tests check the indexed one against.
export type { OffsetOverlapInput, OffsetOverlapResult, Push } from './groups/index';
export { OverlapModel } from './groups/index';

export type { ExportScene, PlacedRelation, SceneColours, SceneMeasure, SceneScope } from './scene/index';
export {
  BranchResolver,
  arrangeSheet,
  branchSlot,
  branchSlotColour,
  buildSheetScene,
  layoutParents,
  sceneTooLargeMessage,
  placeRelations,
  resolveSceneColours,
} from './scene/index';
