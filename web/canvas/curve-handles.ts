// The two control handles of the selected relation: dragged by the pointer or nudged with the
// arrow keys (12 at a time, 4 with Shift). Each move pins that end of the curve: the side of its
// topic the handle faces, and the handle's offset from that side's anchor. The handles report the
// new curve; the map is redrawn from the document like after any edit.

import { anchorPoint, sideOfPoint, type Rect } from '../layout/index';
import type { Point, RelationCurve } from '../model/index';
import type { CanvasModel, CanvasRelation } from './canvas-model';

const SVG_NS = 'http://www.w3.org/2000/svg';
/** How far an arrow key moves a handle, and with Shift. */
export const HANDLE_STEP = 12;
export const HANDLE_FINE_STEP = 4;

/** The relation's stored curve once the control handle of one end stands at `handle`. */
export function curveWithHandle(relation: Pick<CanvasRelation, 'fromSlot' | 'toSlot' | 'curve'>, end: 'from' | 'to', handle: Point, endRect: Rect): RelationCurve {
  const side = sideOfPoint(endRect, handle);
  const anchor = anchorPoint(endRect, side, end === 'from' ? relation.fromSlot : relation.toSlot);
  // `+ 0` turns a rounded −0 into 0.
  const offset = { x: Math.round(handle.x - anchor.x) + 0, y: Math.round(handle.y - anchor.y) + 0 };
  return end === 'from' ? { ...relation.curve, c1: offset, fromSide: side } : { ...relation.curve, c2: offset, toSide: side };
}

const ARROWS: Readonly<Record<string, Point>> = { ArrowUp: { x: 0, y: -1 }, ArrowDown: { x: 0, y: 1 }, ArrowLeft: { x: -1, y: 0 }, ArrowRight: { x: 1, y: 0 } };

/** What the handles need of the canvas view. */
export interface HandleHost {
  readonly doc: Document;
  toStage(clientX: number, clientY: number): Point;
  setCurve(relationId: string, curve: RelationCurve): void;
}

/** The handles of one canvas view; see the file comment. */
export class CurveHandles {
  private readonly handles: Record<'from' | 'to', HTMLDivElement>;
  private readonly guides: SVGPathElement;
  private relation: CanvasRelation | null = null;
  private model: CanvasModel | null = null;
  private dragging: { end: 'from' | 'to'; pointerId: number; at: Point } | null = null;

  constructor(
    private readonly host: HandleHost,
    layer: HTMLElement,
    guideGroup: SVGGElement,
  ) {
    const make = (end: 'from' | 'to'): HTMLDivElement => {
      const el = host.doc.createElement('div');
      el.className = `map-handle map-handle--${end}`;
      el.tabIndex = 0;
      el.setAttribute('role', 'slider');
      el.setAttribute('aria-label', end === 'from' ? '起点控制点' : '终点控制点');
      el.hidden = true;
      el.addEventListener('pointerdown', (event) => this.onDown(event, end));
      el.addEventListener('pointermove', this.onMove);
      el.addEventListener('pointerup', this.onUp);
      el.addEventListener('lostpointercapture', () => this.endDrag(false));
      el.addEventListener('keydown', (event) => this.onKey(event, end));
      layer.appendChild(el);
      return el;
    };
    this.handles = { from: make('from'), to: make('to') };
    this.guides = host.doc.createElementNS(SVG_NS, 'path');
    this.guides.setAttribute('class', 'map-handle-guides');
    guideGroup.appendChild(this.guides);
  }

  /** Shows the handles of a relation of the model (null: none). */
  show(model: CanvasModel | null, relationId: string | null): void {
    this.model = model;
    this.relation = (relationId !== null && model?.relations.find((r) => r.id === relationId)) || null;
    const r = this.relation;
    if (!r) {
      this.handles.from.hidden = true;
      this.handles.to.hidden = true;
      this.guides.setAttribute('d', '');
      return;
    }
    this.place('from', { x: r.cubic.c1x, y: r.cubic.c1y });
    this.place('to', { x: r.cubic.c2x, y: r.cubic.c2y });
  }

  private place(end: 'from' | 'to', p: Point): void {
    const el = this.handles[end];
    el.hidden = false;
    el.style.left = `${p.x}px`;
    el.style.top = `${p.y}px`;
    const r = this.relation!;
    const other = end === 'from' ? { x: parseFloat(this.handles.to.style.left), y: parseFloat(this.handles.to.style.top) } : { x: parseFloat(this.handles.from.style.left), y: parseFloat(this.handles.from.style.top) };
    const [c1, c2] = end === 'from' ? [p, other] : [other, p];
    if (Number.isFinite(c1.x) && Number.isFinite(c2.x)) this.guides.setAttribute('d', `M${r.cubic.x1} ${r.cubic.y1}L${c1.x} ${c1.y}M${r.cubic.x2} ${r.cubic.y2}L${c2.x} ${c2.y}`);
  }

  private commit(end: 'from' | 'to', p: Point): void {
    const r = this.relation;
    const rect = r ? this.model?.byId.get(end === 'from' ? r.from : r.to)?.rect : undefined;
    if (r && rect) this.host.setCurve(r.id, curveWithHandle(r, end, p, rect));
  }

  private onDown(event: PointerEvent, end: 'from' | 'to'): void {
    if (event.button !== 0 || !this.relation) return;
    event.preventDefault();
    event.stopPropagation();
    this.handles[end].focus({ preventScroll: true });
    this.handles[end].setPointerCapture?.(event.pointerId);
    this.dragging = { end, pointerId: event.pointerId, at: this.host.toStage(event.clientX, event.clientY) };
  }

  private readonly onMove = (event: PointerEvent): void => {
    const d = this.dragging;
    if (!d || d.pointerId !== event.pointerId) return;
    d.at = this.host.toStage(event.clientX, event.clientY);
    this.place(d.end, d.at);
  };

  private readonly onUp = (event: PointerEvent): void => {
    const d = this.dragging;
    if (!d || d.pointerId !== event.pointerId) return;
    this.endDrag(true);
  };

  /** Ends a handle drag; with `commit`, the curve is pinned where the handle was let go. */
  private endDrag(commit: boolean): void {
    const d = this.dragging;
    if (!d) return;
    this.dragging = null;
    if (commit) this.commit(d.end, d.at);
    else this.show(this.model, this.relation?.id ?? null);
  }

  private onKey(event: KeyboardEvent, end: 'from' | 'to'): void {
    const dir = ARROWS[event.key];
    const r = this.relation;
    if (!dir || !r || event.ctrlKey || event.metaKey || event.altKey) return;
    event.preventDefault();
    event.stopPropagation();
    const step = event.shiftKey ? HANDLE_FINE_STEP : HANDLE_STEP;
    const at = end === 'from' ? { x: r.cubic.c1x, y: r.cubic.c1y } : { x: r.cubic.c2x, y: r.cubic.c2y };
    this.commit(end, { x: at.x + dir.x * step, y: at.y + dir.y * step });
  }
}
