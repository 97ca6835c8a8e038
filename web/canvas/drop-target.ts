// Where dragged topics would land for a pointer on the stage: before or after the topic under it
// (by the third of the box it is in, along the way its siblings are stacked), as its last child
// (the middle of the box, and anywhere on the root), as a manual offset on empty canvas where the
// structure allows it, or nowhere. Topics inside the dragged branches are never targets, so that a
// branch is never offered to its own descendants.

import type { Point } from '../model/index';
import { dropOffset, type NodeLayoutMeta, type Rect } from '../layout/index';
import type { CanvasModel, CanvasTopic } from './canvas-model';

/** A drop under a topic at a child position, with what the preview shows of it. */
export interface ChildDrop {
  kind: 'child';
  parentId: string;
  index: number;
  /** The topic the pointer is over. */
  overId: string;
  /** `before` or `after` `overId` among its siblings, or `inside` as its last child. */
  place: 'before' | 'after' | 'inside';
}

/** Where a drop would land. */
export type DropTarget = ChildDrop | { kind: 'offset' } | { kind: 'none' };

/** A pointer this close to a box (in stage units) still counts as over it. */
const SLACK = 4;

function contains(r: Rect, p: Point, slack: number): boolean {
  return p.x >= r.x - slack && p.x <= r.x + r.width + slack && p.y >= r.y - slack && p.y <= r.y + r.height + slack;
}

/** The drawn topics in the dragged branches (the dragged ones and everything under them). */
export function draggedSubtrees(model: CanvasModel, ids: readonly string[]): Set<string> {
  const children = new Map<string, string[]>();
  for (const t of model.topics) {
    if (t.parentId === null) continue;
    const list = children.get(t.parentId);
    if (list) list.push(t.id);
    else children.set(t.parentId, [t.id]);
  }
  const out = new Set<string>();
  const stack = [...ids];
  while (stack.length > 0) {
    const id = stack.pop()!;
    if (out.has(id)) continue;
    out.add(id);
    for (const c of children.get(id) ?? []) stack.push(c);
  }
  return out;
}

/** Whether a parent's children stand side by side (org charts, downward trees) rather than one above another. */
function childrenSideBySide(parent: CanvasTopic): boolean {
  const flow = parent.meta?.collapseFlow;
  return flow === 'down' || flow === 'up';
}

/** The topic under the point, outside the excluded ones; the smallest box wins where boxes overlap. */
export function topicAt(model: CanvasModel, p: Point, excluded: ReadonlySet<string>): CanvasTopic | null {
  let best: CanvasTopic | null = null;
  for (const t of model.topics) {
    if (excluded.has(t.id) || !contains(t.rect, p, SLACK)) continue;
    if (!best || t.rect.width * t.rect.height < best.rect.width * best.rect.height) best = t;
  }
  return best;
}

/** Where dragged topics would land for the pointer at `p` (stage coordinates). */
export function dropTargetAt(model: CanvasModel, p: Point, excluded: ReadonlySet<string>): DropTarget {
  const over = topicAt(model, p, excluded);
  if (!over) return model.freePlacement ? { kind: 'offset' } : { kind: 'none' };
  const inside: ChildDrop = { kind: 'child', parentId: over.id, index: over.node.children.length, overId: over.id, place: 'inside' };
  const parent = over.parentId !== null ? model.byId.get(over.parentId) : undefined;
  if (!parent) return inside;
  const r = over.rect;
  const f = childrenSideBySide(parent) ? (p.x - r.x) / r.width : (p.y - r.y) / r.height;
  if (f >= 0.25 && f <= 0.75) return inside;
  const at = parent.node.children.indexOf(over.id);
  if (at < 0) return inside;
  return f < 0.25
    ? { kind: 'child', parentId: parent.id, index: at, overId: over.id, place: 'before' }
    : { kind: 'child', parentId: parent.id, index: at + 1, overId: over.id, place: 'after' };
}

/**
 * The manual offset to store for a topic dragged by `delta` and dropped on empty canvas: its
 * branch pushed clear of the rest of the map, relative to its parent's displacement; null when it
 * lands on its layout place.
 */
export function canvasDropOffset(model: CanvasModel, id: string, delta: Point): Point | null {
  const parents = new Map<string, string | null>();
  const nodeMeta = new Map<string, NodeLayoutMeta>();
  const buttonNodeIds = new Set<string>();
  for (const t of model.topics) {
    parents.set(t.id, t.parentId);
    if (t.meta) nodeMeta.set(t.id, t.meta);
    if (t.button) buttonNodeIds.add(t.id);
  }
  const { base, current, direction } = model.offsetLayout;
  return dropOffset(base, current, parents, id, delta, { direction, buttonNodeIds, ...(nodeMeta.size > 0 ? { nodeMeta } : {}) });
}
