// The hand-shaped curve of a relation (the `org.nodera.curve` payload).

import { CURVE_EXTENSION } from './extension-keys';
import { isPlainObject, ownValue } from './json-data';
import type { AttachSide, Extensions, Point, RelationCurve } from './types';

/** The sides a relation may attach to. */
export const ATTACH_SIDES: readonly AttachSide[] = ['top', 'right', 'bottom', 'left'];
/** The largest control point coordinate on either axis, in canvas units. */
export const CURVE_COORDINATE_LIMIT = 10000;

/** A checked relation curve, or why it was refused. */
export type RelationCurveCheck = { ok: true; curve: RelationCurve } | { ok: false; message: string };

function roundCoordinate(value: number): number {
  const rounded = Math.round(value);
  return rounded === 0 ? 0 : rounded; // no negative zero in stored data
}

function checkPoint(value: unknown, subject: string): { ok: true; point: Point } | { ok: false; message: string } {
  if (!isPlainObject(value)) return { ok: false, message: `${subject}必须是包含 x 和 y 坐标的对象` };
  const x = ownValue(value, 'x');
  const y = ownValue(value, 'y');
  if (typeof x !== 'number' || typeof y !== 'number' || !Number.isFinite(x) || !Number.isFinite(y)) {
    return { ok: false, message: `${subject}坐标必须是有限数字` };
  }
  if (Math.abs(x) > CURVE_COORDINATE_LIMIT || Math.abs(y) > CURVE_COORDINATE_LIMIT) {
    return { ok: false, message: `${subject}坐标超出画布允许范围` };
  }
  return { ok: true, point: { x: roundCoordinate(x), y: roundCoordinate(y) } };
}

/** Checks a curve and returns the stored form: known fields only, control points rounded. */
export function checkRelationCurve(value: unknown): RelationCurveCheck {
  if (!isPlainObject(value)) return { ok: false, message: '关系曲线数据无效' };
  const curve: RelationCurve = {};
  const c1 = ownValue(value, 'c1');
  const c2 = ownValue(value, 'c2');
  const fromSide = ownValue(value, 'fromSide');
  const toSide = ownValue(value, 'toSide');
  if (c1 !== undefined) {
    const point = checkPoint(c1, '起点控制点');
    if (!point.ok) return point;
    curve.c1 = point.point;
  }
  if (c2 !== undefined) {
    const point = checkPoint(c2, '终点控制点');
    if (!point.ok) return point;
    curve.c2 = point.point;
  }
  if (fromSide !== undefined) {
    if (!ATTACH_SIDES.includes(fromSide as AttachSide)) return { ok: false, message: '起点附着边无效' };
    curve.fromSide = fromSide as AttachSide;
  }
  if (toSide !== undefined) {
    if (!ATTACH_SIDES.includes(toSide as AttachSide)) return { ok: false, message: '终点附着边无效' };
    curve.toSide = toSide as AttachSide;
  }
  if (c1 === undefined && c2 === undefined && fromSide === undefined && toSide === undefined) {
    return { ok: false, message: '关系曲线至少需要包含一个控制点或附着边' };
  }
  return { ok: true, curve };
}

/** The curve of a relation, or undefined when absent, malformed or empty. */
export function readRelationCurve(extensions: Extensions | undefined): RelationCurve | undefined {
  if (!extensions) return undefined;
  const checked = checkRelationCurve(ownValue(extensions, CURVE_EXTENSION));
  return checked.ok ? checked.curve : undefined;
}

/** The same curve for the relation drawn the other way round. */
export function reverseRelationCurve(curve: RelationCurve): RelationCurve {
  const out: RelationCurve = {};
  if (curve.c2) out.c1 = { ...curve.c2 };
  if (curve.c1) out.c2 = { ...curve.c1 };
  if (curve.toSide) out.fromSide = curve.toSide;
  if (curve.fromSide) out.toSide = curve.fromSide;
  return out;
}
