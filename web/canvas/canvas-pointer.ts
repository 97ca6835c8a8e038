// The mouse, pen and touch on the map: clicks select (Ctrl/⌘ toggles, Shift extends), a click on
// empty canvas clears, a press that moves past a small threshold drags the topic under it (or the
// selection it belongs to) or draws a marquee on empty canvas, a right-click or a long press asks
// for the context menu, and double-clicks edit. Everything is reported as intents; the map changes
// only when the editor answers with a new model or selection.

import type { Point } from '../model/index';
import type { CanvasModel } from './canvas-model';
import type { CanvasIntent, CanvasItem } from './canvas-view';
import { Marquee } from './marquee';
import { TopicDrag, type DragHost } from './topic-drag';

/** How far (in screen pixels) a press must move before it drags. */
export const DRAG_THRESHOLD = 4;
/** How long a still touch or pen press lasts before it opens the context menu. */
export const LONG_PRESS_MS = 550;

/** What pointer handling needs of the canvas view. */
export interface PointerHost extends DragHost {
  readonly frame: HTMLElement;
  /** The layer the marquee is drawn in (stage coordinates). */
  readonly overlay: HTMLElement;
  readonly selection: readonly string[];
  /** False until the view has a model to hit-test against. */
  readonly hasModel: boolean;
  toStage(clientX: number, clientY: number): Point;
  emit(intent: CanvasIntent): void;
}

interface Press {
  pointerId: number;
  clientX: number;
  clientY: number;
  stage: Point;
  topicId: string | null;
  /** Ctrl/⌘ or Shift: a marquee adds to the selection. */
  adding: boolean;
  longPress: number;
}

/** The relation, boundary or summary an element belongs to (its hit area, label or title). */
export function itemOf(el: Element | null): CanvasItem | null {
  const found = el?.closest('[data-relation-id], [data-boundary-id], [data-summary-id]');
  if (!found) return null;
  const relation = found.getAttribute('data-relation-id');
  if (relation) return { kind: 'relation', id: relation };
  const boundary = found.getAttribute('data-boundary-id');
  if (boundary) return { kind: 'boundary', id: boundary };
  const summary = found.getAttribute('data-summary-id');
  return summary ? { kind: 'summary', id: summary } : null;
}

const topicOf = (el: Element | null): string | null => el?.closest('[data-node-id]')?.getAttribute('data-node-id') ?? null;

/** Elements of the map that handle their own presses. */
const OWN_PRESS = '.map-collapse, a, input, textarea, button, .map-handle, .map-minimap';

/** Pointer input of one canvas view; see the file comment. */
export class CanvasPointer {
  private press: Press | null = null;
  private drag: TopicDrag | null = null;
  private marquee: Marquee | null = null;
  /** Set after a drag or long press, so that the click the browser sends next is not taken as one. */
  private swallowClick = false;

  constructor(private readonly host: PointerHost) {
    const f = host.frame;
    f.addEventListener('pointerdown', this.onDown);
    f.addEventListener('pointermove', this.onMove);
    f.addEventListener('pointerup', this.onUp);
    f.addEventListener('pointercancel', this.onCancel);
    // A drag whose pointer capture is lost (the pointer left the window, the window lost focus)
    // ends with no change.
    f.addEventListener('lostpointercapture', this.onCancel);
    f.addEventListener('click', this.onClick);
    f.addEventListener('dblclick', this.onDoubleClick);
    f.addEventListener('contextmenu', this.onContextMenu);
  }

  /** Whether a drag or marquee is running. */
  get busy(): boolean {
    return this.drag !== null || this.marquee !== null;
  }

  /** Ends a running drag or marquee with no change; answers whether there was one. */
  cancel(): boolean {
    const had = this.busy;
    this.end();
    return had;
  }

  private end(): void {
    const press = this.press;
    if (press) this.host.doc.defaultView?.clearTimeout(press.longPress);
    this.press = null;
    this.drag?.cancel();
    this.drag = null;
    this.marquee?.cancel();
    this.marquee = null;
    if (press && this.host.frame.hasPointerCapture?.(press.pointerId)) this.host.frame.releasePointerCapture(press.pointerId);
  }

  private readonly onDown = (event: PointerEvent): void => {
    if (event.button !== 0 || this.press || !this.host.hasModel) return;
    const target = event.target as Element | null;
    if (target?.closest(OWN_PRESS)) return;
    const topicId = topicOf(target);
    // Relations and groups are selected by their click; only topics and empty canvas drag.
    if (!topicId && itemOf(target)) return;
    this.host.frame.focus({ preventScroll: true });
    const win = this.host.doc.defaultView;
    const press: Press = {
      pointerId: event.pointerId,
      clientX: event.clientX,
      clientY: event.clientY,
      stage: this.host.toStage(event.clientX, event.clientY),
      topicId,
      adding: event.ctrlKey || event.metaKey || event.shiftKey,
      longPress: 0,
    };
    if (event.pointerType !== 'mouse' && win) {
      press.longPress = win.setTimeout(() => {
        if (this.press !== press || this.busy) return;
        this.end();
        this.swallowClick = true;
        this.host.emit({ kind: 'contextMenu', target: topicId ? { kind: 'topic', id: topicId } : { kind: 'canvas' }, x: press.clientX, y: press.clientY });
      }, LONG_PRESS_MS);
    }
    this.press = press;
  };

  private readonly onMove = (event: PointerEvent): void => {
    const press = this.press;
    if (!press || event.pointerId !== press.pointerId) return;
    const p = this.host.toStage(event.clientX, event.clientY);
    if (this.drag) {
      this.drag.move(p);
      return;
    }
    if (this.marquee) {
      this.marquee.move(p);
      return;
    }
    if (Math.hypot(event.clientX - press.clientX, event.clientY - press.clientY) < DRAG_THRESHOLD) return;
    this.host.doc.defaultView?.clearTimeout(press.longPress);
    const model: CanvasModel = this.host.model;
    if (press.topicId !== null) {
      // The root stays where the layout puts it.
      if (press.topicId === model.rootId) {
        this.press = null;
        return;
      }
      const selection = this.host.selection;
      const ids = selection.includes(press.topicId) ? selection.filter((id) => id !== model.rootId && model.byId.has(id)) : [press.topicId];
      this.drag = new TopicDrag(this.host, topTopics(model, ids), press.stage);
      this.drag.move(p);
    } else {
      this.marquee = new Marquee(this.host.doc, this.host.overlay, press.stage);
      this.marquee.move(p);
    }
    this.host.frame.setPointerCapture?.(press.pointerId);
    event.preventDefault();
  };

  private readonly onUp = (event: PointerEvent): void => {
    const press = this.press;
    if (!press || event.pointerId !== press.pointerId) return;
    this.host.doc.defaultView?.clearTimeout(press.longPress);
    const drag = this.drag;
    const marquee = this.marquee;
    this.drag = null;
    this.marquee = null;
    this.press = null;
    if (this.host.frame.hasPointerCapture?.(press.pointerId)) this.host.frame.releasePointerCapture(press.pointerId);
    if (drag) {
      this.swallowClick = true;
      drag.move(this.host.toStage(event.clientX, event.clientY));
      const intent = drag.finish();
      if (intent) this.host.emit(intent);
    } else if (marquee) {
      this.swallowClick = true;
      const ids = marquee.finish(this.host.model);
      this.host.emit(ids.length > 0 || press.adding ? { kind: 'selectMany', ids, add: press.adding } : { kind: 'clearSelection' });
    }
  };

  private readonly onCancel = (event: PointerEvent): void => {
    if (this.press && event.pointerId === this.press.pointerId) this.end();
  };

  private readonly onClick = (event: MouseEvent): void => {
    if (this.swallowClick) {
      this.swallowClick = false;
      return;
    }
    const target = event.target as Element | null;
    const button = target?.closest('.map-collapse');
    if (button) {
      const id = button.getAttribute('data-collapse-for');
      if (id) this.host.emit({ kind: 'toggleCollapse', id });
      return;
    }
    if (target?.closest(OWN_PRESS)) return;
    const id = topicOf(target);
    // A plain click on a topic's note preview opens the note beside the map.
    if (id && target?.closest('.map-topic-note') && !event.ctrlKey && !event.metaKey && !event.shiftKey) {
      this.host.emit({ kind: 'openNote', id });
      return;
    }
    if (id) {
      const kind = event.ctrlKey || event.metaKey ? 'toggleSelected' : event.shiftKey ? 'extendSelection' : 'select';
      this.host.emit({ kind, id });
      return;
    }
    const item = itemOf(target);
    this.host.emit(item ? { kind: 'selectItem', item } : { kind: 'clearSelection' });
  };

  private readonly onDoubleClick = (event: MouseEvent): void => {
    const target = event.target as Element | null;
    if (target?.closest(OWN_PRESS)) return;
    const id = topicOf(target);
    if (id) {
      this.host.emit({ kind: 'edit', id });
      return;
    }
    const item = itemOf(target);
    if (item) this.host.emit({ kind: 'editItem', item });
  };

  private readonly onContextMenu = (event: MouseEvent): void => {
    const target = event.target as Element | null;
    if (target?.closest('input, textarea')) return;
    event.preventDefault();
    this.end();
    const id = topicOf(target);
    const item = id ? null : itemOf(target);
    this.host.emit({
      kind: 'contextMenu',
      target: id ? { kind: 'topic', id } : item ? { kind: 'item', item } : { kind: 'canvas' },
      x: event.clientX,
      y: event.clientY,
    });
  };

  destroy(): void {
    this.end();
    const f = this.host.frame;
    f.removeEventListener('pointerdown', this.onDown);
    f.removeEventListener('pointermove', this.onMove);
    f.removeEventListener('pointerup', this.onUp);
    f.removeEventListener('pointercancel', this.onCancel);
    f.removeEventListener('lostpointercapture', this.onCancel);
    f.removeEventListener('click', this.onClick);
    f.removeEventListener('dblclick', this.onDoubleClick);
    f.removeEventListener('contextmenu', this.onContextMenu);
  }
}

/** The topics without a dragged ancestor among them: each moves with its branch. */
export function topTopics(model: CanvasModel, ids: readonly string[]): string[] {
  const chosen = new Set(ids);
  return ids.filter((id) => {
    const seen = new Set<string>();
    for (let p = model.byId.get(id)?.parentId ?? null; p !== null && !seen.has(p); p = model.byId.get(p)?.parentId ?? null) {
      if (chosen.has(p)) return false;
      seen.add(p);
    }
    return true;
  });
}
