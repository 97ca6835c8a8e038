// The two ends of the selected boundary or summary: handles at its first and last covered
// sibling that, dragged along the siblings, change which run of siblings the group spans. A frame
// round the whole map (no parent) has no ends to drag.

import type { Point } from '../model/index';
import type { Rect } from '../layout/index';
import type { CanvasModel, CanvasTopic } from './canvas-model';
import type { CanvasItem } from './canvas-view';

/** What the end handles need of the canvas view. */
export interface GroupEndsHost {
  readonly doc: Document;
  toStage(clientX: number, clientY: number): Point;
  setRange(item: CanvasItem, startNodeId: string, endNodeId: string): void;
}

interface Span {
  item: CanvasItem;
  siblings: CanvasTopic[];
  first: number;
  last: number;
  sideBySide: boolean;
}

/** The drawn children of the group's parent and the covered run among them. */
function spanOf(model: CanvasModel, item: CanvasItem): Span | null {
  const group = item.kind === 'boundary' ? model.boundaries.find((b) => b.id === item.id) : item.kind === 'summary' ? model.summaries.find((g) => g.id === item.id) : undefined;
  if (!group || group.parentId === null) return null;
  const parent = model.byId.get(group.parentId);
  if (!parent) return null;
  const siblings = parent.node.children.map((id) => model.byId.get(id)).filter((t): t is CanvasTopic => t !== undefined);
  const covered = new Set(group.nodeIds);
  const first = siblings.findIndex((t) => covered.has(t.id));
  let last = -1;
  siblings.forEach((t, k) => covered.has(t.id) && (last = k));
  if (first < 0) return null;
  const flow = parent.meta?.collapseFlow;
  return { item, siblings, first, last, sideBySide: flow === 'down' || flow === 'up' };
}

/** The sibling whose centre lies nearest the point along the way siblings are stacked. */
export function nearestSibling(siblings: readonly { rect: Rect }[], p: Point, sideBySide: boolean): number {
  let best = 0;
  let bestDistance = Infinity;
  siblings.forEach((t, k) => {
    const d = sideBySide ? Math.abs(t.rect.x + t.rect.width / 2 - p.x) : Math.abs(t.rect.y + t.rect.height / 2 - p.y);
    if (d < bestDistance) [best, bestDistance] = [k, d];
  });
  return best;
}

/** The end handles of one canvas view; see the file comment. */
export class GroupEnds {
  private readonly handles: Record<'start' | 'end', HTMLDivElement>;
  private span: Span | null = null;
  private dragging: { end: 'start' | 'end'; pointerId: number; at: Point } | null = null;

  constructor(
    private readonly host: GroupEndsHost,
    layer: HTMLElement,
  ) {
    const make = (end: 'start' | 'end'): HTMLDivElement => {
      const el = host.doc.createElement('div');
      el.className = `map-handle map-group-end map-group-end--${end}`;
      el.setAttribute('aria-label', end === 'start' ? '范围起点' : '范围终点');
      el.hidden = true;
      el.addEventListener('pointerdown', (event) => {
        if (event.button !== 0 || !this.span) return;
        event.preventDefault();
        event.stopPropagation();
        el.setPointerCapture?.(event.pointerId);
        this.dragging = { end, pointerId: event.pointerId, at: host.toStage(event.clientX, event.clientY) };
      });
      el.addEventListener('pointermove', (event) => {
        const d = this.dragging;
        if (!d || d.pointerId !== event.pointerId) return;
        d.at = host.toStage(event.clientX, event.clientY);
        el.style.left = `${d.at.x}px`;
        el.style.top = `${d.at.y}px`;
      });
      el.addEventListener('pointerup', (event) => {
        const d = this.dragging;
        if (!d || d.pointerId !== event.pointerId) return;
        this.dragging = null;
        const s = this.span;
        if (!s) return;
        const k = nearestSibling(s.siblings, d.at, s.sideBySide);
        const [a, b] = d.end === 'start' ? [k, s.last] : [s.first, k];
        if (a === s.first && b === s.last) this.place();
        else host.setRange(s.item, s.siblings[a]!.id, s.siblings[b]!.id);
      });
      el.addEventListener('lostpointercapture', () => {
        if (!this.dragging) return;
        this.dragging = null;
        this.place();
      });
      layer.appendChild(el);
      return el;
    };
    this.handles = { start: make('start'), end: make('end') };
  }

  /** Shows the end handles of a selected boundary or summary of the model (null: none). */
  show(model: CanvasModel | null, item: CanvasItem | null): void {
    this.span = model && item && item.kind !== 'relation' ? spanOf(model, item) : null;
    this.place();
  }

  private place(): void {
    const s = this.span;
    this.handles.start.hidden = !s;
    this.handles.end.hidden = !s;
    if (!s) return;
    const a = s.siblings[s.first]!.rect;
    const b = s.siblings[s.last]!.rect;
    const [start, end] = s.sideBySide
      ? [{ x: a.x - 10, y: a.y + a.height / 2 }, { x: b.x + b.width + 10, y: b.y + b.height / 2 }]
      : [{ x: a.x + a.width / 2, y: a.y - 10 }, { x: b.x + b.width / 2, y: b.y + b.height + 10 }];
    for (const [el, p] of [[this.handles.start, start], [this.handles.end, end]] as const) {
      el.style.left = `${p.x}px`;
      el.style.top = `${p.y}px`;
    }
  }
}
