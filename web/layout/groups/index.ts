// Boundaries, summaries and manual offsets laid over a structure layout.

export { buttonPlacement, footprint } from './footprint';
export type { ButtonPlacement } from './footprint';
export { applyManualOffsets, applyManualOffsetsToLayout, offsetDisplacements, unionOfRects } from './applyManualOffsets';
export type { LayoutOffsetOptions, ManualOffsetOptions, OffsetRects, Parents } from './applyManualOffsets';
export { resolveOffsetOverlaps } from './resolveOffsetOverlaps';
export type { OffsetOverlapInput, OffsetOverlapResult } from './overlapModel';
export { dropOffset, subtreeIds } from './dropOffset';
export { boundsWithGroups, layoutGroups } from './layoutGroups';
export { coveredTopics, groupContentBox } from './coveredTopics';
export { braceSegments } from './summaries';
export { SUMMARY_PLACEHOLDER, boundaryTitleSize, summaryTitleSize } from './groupTitleSize';
export type {
  BoundaryGeometry,
  GroupTitleMeasure,
  GroupsGeometry,
  LayoutGroupsInput,
  SummaryGeometry,
  SummarySide,
} from './groupTypes';
