// A topic drag on the map: the dragged boxes follow the pointer (raised above the rest), ghost
// connectors run from where they would hang to where they are, and the place of the drop (before
// or after a sibling, or inside a topic) is marked before the button is let go. Painting happens
// once per animation frame, whatever the rate of pointer events. The drag only reports what the
// drop asks for; it never changes the document itself, and a cancelled drag leaves no trace.

import type { Point } from '../model/index';
import type { Rect } from '../layout/index';
import type { CanvasIntent } from './canvas-view';
import type { CanvasModel } from './canvas-model';
import { canvasDropOffset, draggedSubtrees, dropTargetAt, type DropTarget } from './drop-target';
import type { TopicElements } from './topic-element';

const SVG_NS = 'http://www.w3.org/2000/svg';

/** What a drag needs of the canvas view. */
export interface DragHost {
  readonly doc: Document;
  readonly model: CanvasModel;
  /** The drawn elements of a topic, if it is drawn. */
  elementsOf(id: string): TopicElements | undefined;
  /** The SVG group the ghost connectors and the drop mark are drawn into. */
  readonly preview: SVGGElement;
}

/** A curve from the edge of `from` facing `to` to the edge of `to` facing back, as SVG path text. */
export function ghostPath(from: Rect, to: Rect): string {
  const fx = from.x + from.width / 2;
  const fy = from.y + from.height / 2;
  const tx = to.x + to.width / 2;
  const ty = to.y + to.height / 2;
  if (Math.abs(tx - fx) >= Math.abs(ty - fy)) {
    const right = tx >= fx;
    const x0 = right ? from.x + from.width : from.x;
    const x1 = right ? to.x : to.x + to.width;
    const mx = (x0 + x1) / 2;
    return `M${x0} ${fy}C${mx} ${fy} ${mx} ${ty} ${x1} ${ty}`;
  }
  const down = ty >= fy;
  const y0 = down ? from.y + from.height : from.y;
  const y1 = down ? to.y : to.y + to.height;
  const my = (y0 + y1) / 2;
  return `M${fx} ${y0}C${fx} ${my} ${tx} ${my} ${tx} ${y1}`;
}

/** One drag of one or more topics; see the file comment. */
export class TopicDrag {
  /** The drawn topics inside the dragged branches: never drop targets. */
  readonly excluded: Set<string>;
  private pointer: Point;
  private target: DropTarget = { kind: 'none' };
  private frame = 0;
  private markedId: string | null = null;

  constructor(
    private readonly host: DragHost,
    /** The dragged topics, each the top of its branch. */
    readonly ids: readonly string[],
    private readonly origin: Point,
  ) {
    this.pointer = origin;
    this.excluded = draggedSubtrees(host.model, ids);
    for (const id of ids) {
      const el = host.elementsOf(id);
      el?.box.classList.add('map-topic--dragging');
      el?.button?.classList.add('map-collapse--dragging');
    }
  }

  /** The pointer moved to `p` (stage coordinates); the preview follows in the next frame. */
  move(p: Point): void {
    this.pointer = p;
    const win = this.host.doc.defaultView;
    if (!this.frame && win) this.frame = win.requestAnimationFrame(() => this.paint());
  }

  /** Where the drop would land now. */
  get dropTarget(): DropTarget {
    return this.target;
  }

  /** Draws the preview for the pointer as it is now. */
  paint(): void {
    if (this.frame) this.host.doc.defaultView?.cancelAnimationFrame(this.frame);
    this.frame = 0;
    const { model, preview, doc } = this.host;
    const dx = this.pointer.x - this.origin.x;
    const dy = this.pointer.y - this.origin.y;
    const shift = `translate(${dx}px, ${dy}px)`;
    for (const id of this.ids) {
      const el = this.host.elementsOf(id);
      if (el) el.box.style.transform = shift;
      if (el?.button) el.button.style.transform = shift;
    }
    this.target = dropTargetAt(model, this.pointer, this.excluded);
    const overId = this.target.kind === 'child' && this.target.place === 'inside' ? this.target.overId : null;
    if (overId !== this.markedId) {
      if (this.markedId) this.host.elementsOf(this.markedId)?.box.classList.remove('map-topic--drop-target');
      if (overId) this.host.elementsOf(overId)?.box.classList.add('map-topic--drop-target');
      this.markedId = overId;
    }
    const paths: SVGElement[] = [];
    for (const id of this.ids) {
      const topic = model.byId.get(id);
      if (!topic) continue;
      const parentId = this.target.kind === 'child' ? this.target.parentId : this.target.kind === 'offset' ? topic.parentId : null;
      const parent = parentId !== null ? model.byId.get(parentId) : undefined;
      if (!parent) continue;
      const moved = { x: topic.rect.x + dx, y: topic.rect.y + dy, width: topic.rect.width, height: topic.rect.height };
      const path = doc.createElementNS(SVG_NS, 'path');
      path.setAttribute('d', ghostPath(parent.rect, moved));
      path.setAttribute('class', 'map-drag-ghost');
      paths.push(path);
    }
    if (this.target.kind === 'child' && this.target.place !== 'inside') {
      const over = model.byId.get(this.target.overId);
      const parent = model.byId.get(this.target.parentId);
      if (over && parent) paths.push(this.placeMark(over.rect, this.target.place, parent.meta?.collapseFlow === 'down' || parent.meta?.collapseFlow === 'up'));
    }
    preview.replaceChildren(...paths);
  }

  /** The bar beside a sibling that shows a drop before or after it. */
  private placeMark(r: Rect, place: 'before' | 'after', sideBySide: boolean): SVGElement {
    const path = this.host.doc.createElementNS(SVG_NS, 'path');
    const d = sideBySide
      ? `M${place === 'before' ? r.x - 6 : r.x + r.width + 6} ${r.y}V${r.y + r.height}`
      : `M${r.x} ${place === 'before' ? r.y - 6 : r.y + r.height + 6}H${r.x + r.width}`;
    path.setAttribute('d', d);
    path.setAttribute('class', 'map-drop-mark');
    return path;
  }

  /** Ends the drag at the pointer: the preview goes, and the answer is what the drop asks for (null: nothing). */
  finish(): CanvasIntent | null {
    this.paint();
    const target = this.target;
    const delta = { x: this.pointer.x - this.origin.x, y: this.pointer.y - this.origin.y };
    this.cancel();
    if (target.kind === 'child') return { kind: 'moveTopics', ids: [...this.ids], parentId: target.parentId, index: target.index };
    if (target.kind === 'offset') {
      const offsets = this.ids.map((id) => ({ id, offset: canvasDropOffset(this.host.model, id, delta) }));
      return { kind: 'setOffsets', offsets };
    }
    return null;
  }

  /** Takes the preview away; the map shows the topics where they were. */
  cancel(): void {
    const win = this.host.doc.defaultView;
    if (this.frame) win?.cancelAnimationFrame(this.frame);
    this.frame = 0;
    for (const id of this.ids) {
      const el = this.host.elementsOf(id);
      if (el) {
        el.box.style.transform = '';
        el.box.classList.remove('map-topic--dragging');
      }
      if (el?.button) {
        el.button.style.transform = '';
        el.button.classList.remove('map-collapse--dragging');
      }
    }
    if (this.markedId) this.host.elementsOf(this.markedId)?.box.classList.remove('map-topic--drop-target');
    this.markedId = null;
    this.host.preview.replaceChildren();
  }
}
