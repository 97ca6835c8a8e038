// Boundaries, summaries and manual offsets laid over a structure layout.

export { buttonPlacement, footprint } from './footprint';
export type { ButtonPlacement } from './footprint';
export { applyManualOffsets, applyManualOffsetsToLayout, offsetDisplacements, unionOfRects } from './apply-manual-offsets';
export type { LayoutOffsetOptions, ManualOffsetOptions, OffsetRects, Parents } from './apply-manual-offsets';
export { resolveOffsetOverlaps } from './resolve-offset-overlaps';
export { OverlapModel } from './overlap-model';
export type { OffsetOverlapInput, OffsetOverlapResult, Push } from './overlap-model';
export { dropOffset, subtreeIds } from './drop-offset';
export { boundsWithGroups, layoutGroups } from './layout-groups';
export { coveredTopics, groupContentBox } from './covered-topics';
export { braceSegments } from './summaries';
export { SUMMARY_PLACEHOLDER, boundaryTitleSize, summaryTitleSize } from './group-title-size';
export type {
  BoundaryGeometry,
  GroupTitleMeasure,
  GroupsGeometry,
  LayoutGroupsInput,
  SummaryGeometry,
  SummarySide,
} from './group-types';
