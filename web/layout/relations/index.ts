// Relation routing over finished topic boxes, and relation label frames.

export { anchorPoint, sideOfPoint } from './anchors';
export { SIDE_ORDER, oppositeSide, sideNormal } from './sides';
export type { AttachSide, Vector } from './sides';
export { cubicLength, cubicPoint, cutsTopic } from './cubic';
export { BOX_TREE_THRESHOLD, OBSTACLE_MARGIN, TopicBoxes } from './topic-boxes';
export { routeRelation } from './route-relation';
export type { OccupiedSides, RelationBoxes, RouteRelationOptions, RoutedCurve } from './route-relation';
export { routeRelations } from './route-relations';
export type { RelationRouteInput, RouteRelationsOptions, RoutedRelation } from './route-relations';
export { isCompleteCurve, readStoredCurve, relationCurveOf } from './stored-curve';
export { RELATION_LABEL_HEIGHT, RELATION_LABEL_MAX_WIDTH, relationLabelSize } from './label-size';
export { placeRelationLabel } from './place-label';
export type { PlaceRelationLabelOptions } from './place-label';
