// Relation routing over finished topic boxes, and relation label frames.

export { anchorPoint, sideOfPoint } from './anchors';
export { SIDE_ORDER, oppositeSide, sideNormal } from './sides';
export type { AttachSide, Vector } from './sides';
export { cubicLength, cubicPoint, cutsTopic } from './cubic';
export { BOX_TREE_THRESHOLD, OBSTACLE_MARGIN, TopicBoxes } from './topicBoxes';
export { routeRelation } from './routeRelation';
export type { OccupiedSides, RelationBoxes, RouteRelationOptions, RoutedCurve } from './routeRelation';
export { routeRelations } from './routeRelations';
export type { RelationRouteInput, RouteRelationsOptions, RoutedRelation } from './routeRelations';
export { isCompleteCurve, readStoredCurve, relationCurveOf } from './storedCurve';
export { RELATION_LABEL_HEIGHT, RELATION_LABEL_MAX_WIDTH, relationLabelSize } from './labelSize';
export { placeRelationLabel } from './placeLabel';
export type { PlaceRelationLabelOptions } from './placeLabel';
