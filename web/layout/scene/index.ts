// Scene building: a sheet as flat, fully styled primitives for the exporters and the canvas.

export type {
  ExportScene,
  SceneBoundary,
  SceneBoundaryShape,
  SceneDecoration,
  SceneEdge,
  SceneFailureCode,
  SceneHeading,
  SceneMeasure,
  SceneNode,
  SceneOptions,
  SceneResult,
  SceneScope,
  SceneSummary,
} from './types';
export {
  CANCELLED_MESSAGE,
  DEFAULT_SCENE_MAX_EDGE,
  DEFAULT_SCENE_PADDING,
  NODE_NOT_FOUND_MESSAGE,
  SCENE_EMPTY_MESSAGE,
  buildSheetScene,
  sceneTooLargeMessage,
} from './build-sheet-scene';
export { BranchResolver, branchSlot, branchSlotColour } from './branch-colours';
export { mixColour } from './mix-colour';
export { resolveSceneColours } from './scene-colours';
export type { SceneColours } from './scene-colours';
export { placeRelations, relationLabelText } from './scene-relations';
export type { PlacedRelation } from './scene-relations';
export { arrangeSheet, layoutParents } from './arrange-sheet';
export type { ArrangeOptions, ArrangedSheet } from './arrange-sheet';
