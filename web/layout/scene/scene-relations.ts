// Relations over finished topic boxes: routed together, each label placed clear of the topics,
// of frames placed before it and of any other occupied frames.

import type { BasicDirection, Relation } from '../../model/index';
import { placeRelationLabel, relationCurveOf, routeRelations, TopicBoxes } from '../relations/index';
import type { CubicSegment, Rect } from '../structures/index';

/** A relation with its routed curve and its label frame, ready to draw. */
export interface PlacedRelation {
  id: string;
  from: string;
  to: string;
  cubic: CubicSegment;
  /** The slots of its two ends on their sides (0: the middle of the edge). */
  fromSlot: number;
  toSlot: number;
  /** The collapsed, trimmed label; absent when blank. */
  label?: string;
  labelFrame?: Rect;
}

/** Whitespace runs collapsed to one space, trimmed. */
export function relationLabelText(label: string | undefined): string {
  return (label ?? '').replace(/\s+/g, ' ').trim();
}

/** Routes the relations between visible topics and places their labels clear of the topics. */
export function placeRelations(
  relations: readonly Relation[],
  rects: ReadonlyMap<string, Rect>,
  parents: ReadonlyMap<string, string | null>,
  direction: BasicDirection,
  occupied: readonly Rect[] = [],
): PlacedRelation[] {
  const kept = relations.filter((r) => r.from !== r.to && rects.has(r.from) && rects.has(r.to));
  if (kept.length === 0) return [];
  const boxes = new TopicBoxes(rects.values());
  const routed = routeRelations(
    kept.map((r) => {
      const curve = relationCurveOf(r.extensions);
      return curve ? { id: r.id, from: r.from, to: r.to, curve } : { id: r.id, from: r.from, to: r.to };
    }),
    rects,
    parents,
    direction,
    { boxes },
  );
  const taken: Rect[] = [...occupied];
  const out: PlacedRelation[] = [];
  for (const r of kept) {
    const route = routed.get(r.id);
    if (!route) continue;
    const placed: PlacedRelation = { id: r.id, from: r.from, to: r.to, cubic: route.cubic, fromSlot: route.fromSlot, toSlot: route.toSlot };
    const text = relationLabelText(r.label);
    if (text !== '') {
      placed.label = text;
      const frame = placeRelationLabel(rects.get(r.from)!, rects.get(r.to)!, text, { cubic: route.cubic, nodes: boxes, occupied: taken });
      if (frame) {
        placed.labelFrame = frame;
        taken.push(frame);
      }
    }
    out.push(placed);
  }
  return out;
}
