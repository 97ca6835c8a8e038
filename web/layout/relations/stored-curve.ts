// Reading a relation's hand-shaped curve from stored data, field by field.

import { CURVE_EXTENSION, checkRelationCurve, isPlainObject } from '../../model/index';
import type { Extensions, RelationCurve } from '../../model/index';

const FIELDS = ['c1', 'c2', 'fromSide', 'toSide'] as const;

/**
 * The valid part of a stored curve: each field is checked on its own and dropped when invalid,
 * so one bad control point does not throw away a side the user pinned. Undefined when no valid
 * field is left (the relation is then routed automatically).
 */
export function readStoredCurve(value: unknown): RelationCurve | undefined {
  if (!isPlainObject(value)) return undefined;
  const curve: RelationCurve = {};
  let any = false;
  for (const field of FIELDS) {
    if (!Object.prototype.hasOwnProperty.call(value, field)) continue;
    const checked = checkRelationCurve({ [field]: value[field] });
    if (!checked.ok) continue;
    Object.assign(curve, checked.curve);
    any = true;
  }
  return any ? curve : undefined;
}

/** The stored curve in a relation's extensions, read as above. */
export function relationCurveOf(extensions: Extensions | undefined): RelationCurve | undefined {
  if (!extensions || !Object.prototype.hasOwnProperty.call(extensions, CURVE_EXTENSION)) return undefined;
  return readStoredCurve(extensions[CURVE_EXTENSION]);
}

/** True when the curve pins both sides and both control points, so nothing is routed. */
export function isCompleteCurve(curve: RelationCurve | undefined): curve is Required<RelationCurve> {
  return curve !== undefined && curve.c1 !== undefined && curve.c2 !== undefined && curve.fromSide !== undefined && curve.toSide !== undefined;
}
