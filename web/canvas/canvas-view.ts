// The interactive canvas: topic boxes as HTML elements over one SVG layer inside a scrolling
// frame, with zoom, fitting, centring, spatial navigation and culling for large maps. It draws
// the selection it is given and reports clicks as intents; keys are the editor's commands, which
// call the actions here.

import type { Rect } from '../layout/index';
import type { Point, RelationCurve } from '../model/index';
import type { CanvasModel, CanvasTopic } from './canvas-model';
import { CanvasPointer, itemOf, type PointerHost } from './canvas-pointer';
import { CurveHandles } from './curve-handles';
import { GroupEnds } from './group-ends';
import { CULLING_THRESHOLD, intersects, renderWindow, windowStale } from './culling';
import { neighbourInDirection, type NavigationDirection } from './navigation';
import { segmentsPath } from './svg-path';
import { createTopicElement, placeTopicElement, showPicture, topicDrawsAlike, type TopicElementOptions, type TopicElements } from './topic-element';
import { IdleTask } from './idle-task';
import { NO_INSETS, fitZoom, frameInsets, scrollToCentre, type StageSize } from './view-geometry';
import { ZOOM_COMMIT_DELAY_MS, clampZoom, wheelZoomFactor, zoomIn, zoomOut } from './zoom';

const SVG_NS = 'http://www.w3.org/2000/svg';
let nextMarker = 0;
/** Without this many topics the boxes keep their shadows. */
const SHADOW_LIMIT = 160;
/** Side, in pixels on screen, of the square patches of the stage whose connectors share one path. */
const CONNECTOR_PATCH = 512;

/** A relation, boundary or summary on the map, as the canvas reports it. */
export interface CanvasItem {
  kind: 'relation' | 'boundary' | 'summary';
  id: string;
}

/** What a click, drag or menu request on the map asks the editor to do. */
export type CanvasIntent =
  | { kind: 'select'; id: string }
  | { kind: 'toggleSelected'; id: string }
  /** Shift-click: the run of siblings from the selection's anchor. */
  | { kind: 'extendSelection'; id: string }
  /** A marquee: these topics, added to the selection with Ctrl/⌘ or Shift. */
  | { kind: 'selectMany'; ids: string[]; add: boolean }
  | { kind: 'clearSelection' }
  | { kind: 'selectItem'; item: CanvasItem }
  | { kind: 'editItem'; item: CanvasItem }
  | { kind: 'toggleCollapse'; id: string }
  | { kind: 'edit'; id: string }
  /** A click on a topic's note preview: the note opens for editing. */
  | { kind: 'openNote'; id: string }
  /** A right-click or long press, at window coordinates. */
  | { kind: 'contextMenu'; target: { kind: 'topic'; id: string } | { kind: 'item'; item: CanvasItem } | { kind: 'canvas' }; x: number; y: number }
  /** Dropped onto a topic: under `parentId` at child position `index`. */
  | { kind: 'moveTopics'; ids: string[]; parentId: string; index: number }
  /** Dropped on empty canvas: each dragged topic's new manual offset (null: back on its layout place). */
  | { kind: 'setOffsets'; offsets: { id: string; offset: Point | null }[] }
  /** A curve handle dragged or nudged. */
  | { kind: 'setCurve'; relationId: string; curve: RelationCurve }
  /** A boundary's or summary's end dragged onto another sibling. */
  | { kind: 'setGroupRange'; item: CanvasItem; startNodeId: string; endNodeId: string };

/** Callbacks and drawing options of a canvas view. */
export interface CanvasViewOptions extends TopicElementOptions {
  /** Told what the user asked for; the selection drawn changes only through `setSelection`. */
  onIntent?: (intent: CanvasIntent) => void;
  /** Told after every committed zoom. */
  onZoomChange?: (zoom: number) => void;
  /** Told when the view settles after scrolling or zooming (culling and overview refresh). */
  onSettle?: () => void;
}

interface Gesture {
  zoom: number;
  /** Stage point kept under the pointer, and the pointer in frame coordinates. */
  ax: number;
  ay: number;
  sx: number;
  sy: number;
  timer: number;
  frame: number;
  lastRefreshZoom: number;
  lastX: number;
  lastY: number;
}

/** The interactive map of one sheet; see the file comment. */
export class CanvasView {
  readonly element: HTMLDivElement;
  private readonly sizer: HTMLDivElement;
  private readonly world: HTMLDivElement;
  private readonly svg: SVGSVGElement;
  private readonly connectorGroup: SVGGElement;
  private readonly decorationGroup: SVGGElement;
  private readonly relationGroup: SVGGElement;
  private readonly boundaryGroup: SVGGElement;
  private readonly summaryGroup: SVGGElement;
  /** Ghost connectors and the drop mark of a topic drag. */
  private readonly previewGroup: SVGGElement;
  /** Invisible wide strokes that make relations, boundaries and summaries easy to hit. */
  private readonly hitSvg: SVGSVGElement;
  private readonly relationHits: SVGGElement;
  private readonly groupHits: SVGGElement;
  private readonly pointer: CanvasPointer;
  private propertyPanelOpen = false;
  private foundIds: readonly string[] = [];
  private foundSet: ReadonlySet<string> = new Set();
  private foundCurrent: string | null = null;
  private readonly handles: CurveHandles;
  private readonly groupEnds: GroupEnds;
  private item: CanvasItem | null = null;
  private hovered: CanvasItem | null = null;
  private readonly groupLayer: HTMLDivElement;
  private readonly labelLayer: HTMLDivElement;
  private readonly topicLayer: HTMLDivElement;
  private readonly markerId: string;
  private readonly doc: Document;
  private model: CanvasModel | null = null;
  private zoomValue = 1;
  private selected: string[] = [];
  private readonly drawn = new Map<string, TopicElements>();
  private window: Rect | null = null;
  private gesture: Gesture | null = null;
  private settleTimer = 0;
  private readonly idleCulling: IdleTask;
  /** The culling update waiting for idle time must replace the window even when it still covers the view. */
  private cullingForced = false;
  private readonly resizeObserver: ResizeObserver | null;
  private frameSize: StageSize = { width: 0, height: 0 };
  /**
   * The frame's scroll position as last read in a scroll event or set here. Reading the live one
   * after drawing forces style and layout of the whole drawn map, so nothing else reads it.
   */
  private scrollPos = { left: 0, top: 0 };
  private paletteSlots: string[] = [];

  constructor(doc: Document, private readonly options: CanvasViewOptions = {}) {
    this.doc = doc;
    const frame = doc.createElement('div');
    frame.className = 'map-frame';
    frame.setAttribute('data-view', 'mindmap');
    frame.setAttribute('tabindex', '0');
    frame.setAttribute('role', 'tree');
    frame.setAttribute('aria-label', '思维导图');
    this.element = frame;
    this.sizer = doc.createElement('div');
    this.sizer.className = 'map-sizer';
    this.world = doc.createElement('div');
    this.world.className = 'map-stage';
    this.svg = doc.createElementNS(SVG_NS, 'svg');
    this.svg.setAttribute('class', 'map-svg');
    this.decorationGroup = doc.createElementNS(SVG_NS, 'g');
    this.decorationGroup.setAttribute('class', 'map-decorations');
    this.connectorGroup = doc.createElementNS(SVG_NS, 'g');
    this.connectorGroup.setAttribute('class', 'map-connectors');
    this.relationGroup = doc.createElementNS(SVG_NS, 'g');
    this.relationGroup.setAttribute('class', 'map-relations');
    this.markerId = `map-arrow-${nextMarker++}`;
    this.boundaryGroup = doc.createElementNS(SVG_NS, 'g');
    this.boundaryGroup.setAttribute('class', 'map-boundaries');
    this.summaryGroup = doc.createElementNS(SVG_NS, 'g');
    this.summaryGroup.setAttribute('class', 'map-summaries');
    this.previewGroup = doc.createElementNS(SVG_NS, 'g');
    this.previewGroup.setAttribute('class', 'map-drag-preview');
    this.svg.append(this.arrowMarker(), this.boundaryGroup, this.decorationGroup, this.connectorGroup, this.relationGroup, this.summaryGroup, this.previewGroup);
    this.hitSvg = doc.createElementNS(SVG_NS, 'svg');
    this.hitSvg.setAttribute('class', 'map-hits');
    this.groupHits = doc.createElementNS(SVG_NS, 'g');
    this.relationHits = doc.createElementNS(SVG_NS, 'g');
    this.hitSvg.append(this.groupHits, this.relationHits);
    this.groupLayer = doc.createElement('div');
    this.groupLayer.className = 'map-groups';
    this.labelLayer = doc.createElement('div');
    this.labelLayer.className = 'map-labels';
    this.topicLayer = doc.createElement('div');
    this.topicLayer.className = 'map-topics';
    const handleLayer = doc.createElement('div');
    handleLayer.className = 'map-handles';
    const guideGroup = doc.createElementNS(SVG_NS, 'g');
    this.svg.appendChild(guideGroup);
    this.world.append(this.svg, this.hitSvg, this.groupLayer, this.labelLayer, this.topicLayer, handleLayer);
    this.sizer.appendChild(this.world);
    frame.appendChild(this.sizer);

    frame.addEventListener('wheel', this.onWheel, { passive: false });
    frame.addEventListener('scroll', this.onScroll, { passive: true });
    this.pointer = new CanvasPointer(this.pointerHost());
    this.handles = new CurveHandles(
      {
        doc,
        toStage: (x, y) => this.clientToStage(x, y),
        setCurve: (relationId, curve) => this.options.onIntent?.({ kind: 'setCurve', relationId, curve }),
      },
      handleLayer,
      guideGroup,
    );
    this.groupEnds = new GroupEnds(
      {
        doc,
        toStage: (x, y) => this.clientToStage(x, y),
        setRange: (item, startNodeId, endNodeId) => this.options.onIntent?.({ kind: 'setGroupRange', item, startNodeId, endNodeId }),
      },
      handleLayer,
    );
    frame.addEventListener('pointerover', this.onHover);
    frame.addEventListener('pointerout', this.onHover);
    this.idleCulling = new IdleTask(doc.defaultView, () => {
      const force = this.cullingForced;
      this.cullingForced = false;
      this.refreshCulling(false, force);
    });
    const RO = doc.defaultView?.ResizeObserver;
    this.resizeObserver = RO
      ? new RO(() => {
          this.measureFrame();
          this.applyZoomLayout();
          this.refreshCulling(true);
        })
      : null;
    this.resizeObserver?.observe(frame);
  }

  get zoom(): number {
    return this.zoomValue;
  }

  get selection(): readonly string[] {
    return this.selected;
  }

  get currentModel(): CanvasModel | null {
    return this.model;
  }

  /** Stage size as drawn; fitting and the overview use it. */
  get stage(): StageSize {
    return this.model?.stage ?? { width: 320, height: 200 };
  }

  /** Topic elements currently in the DOM. */
  get drawnCount(): number {
    return this.drawn.size;
  }

  destroy(): void {
    this.pointer.destroy();
    this.resizeObserver?.disconnect();
    this.cancelGesture();
    this.idleCulling.cancel();
    this.doc.defaultView?.clearTimeout(this.settleTimer);
    this.element.remove();
  }

  /**
   * Draws a new model. `keep` keeps the zoom and view position (the same sheet changed); `fit`
   * shows the whole map first, so that only what the fitted view needs is drawn.
   */
  setModel(model: CanvasModel, placement: 'keep' | 'fit' = 'keep'): void {
    const previous = this.model;
    this.model = model;
    this.selected = this.selected.filter((id) => model.byId.has(id));
    if (this.frameSize.width === 0) this.measureFrame();
    this.element.classList.toggle('map-frame--many', model.topics.length >= SHADOW_LIMIT);
    this.applyPalette(model);
    this.svg.setAttribute('width', String(model.stage.width));
    this.svg.setAttribute('height', String(model.stage.height));
    this.hitSvg.setAttribute('width', String(model.stage.width));
    this.hitSvg.setAttribute('height', String(model.stage.height));
    this.world.style.width = `${model.stage.width}px`;
    this.world.style.height = `${model.stage.height}px`;
    // Boxes that draw the same as before stay, moved where their topics moved; an edit on a large
    // map then creates only the few boxes it changed.
    for (const [id, el] of this.drawn) {
      const before = previous?.byId.get(id);
      const after = model.byId.get(id);
      if (before && after && topicDrawsAlike(before, after)) {
        placeTopicElement(el, after);
        continue;
      }
      el.box.remove();
      el.button?.remove();
      this.drawn.delete(id);
    }
    this.window = null;
    this.drawDecorations();
    this.drawRelations();
    this.drawGroups();
    this.markItem();
    if (placement === 'fit') {
      this.fit();
      return;
    }
    this.applyZoomLayout();
    this.refreshCulling(true);
  }

  /** The document theme's palette slots override the style sheet's defaults. */
  private applyPalette(model: CanvasModel): void {
    const style = this.element.style;
    // Only slots that change are touched: each change restyles every drawn box.
    for (const slot of this.paletteSlots) if (!(slot in model.palette)) style.removeProperty(slot);
    this.paletteSlots = Object.keys(model.palette);
    for (const slot of this.paletteSlots) {
      const value = model.palette[slot]!;
      if (style.getPropertyValue(slot) !== value) style.setProperty(slot, value);
    }
  }

  /** Marks the given topics as selected (drawing them when culled); the editor's view state decides which. */
  setSelection(ids: readonly string[]): void {
    const known = this.model ? ids.filter((id) => this.model!.byId.has(id)) : [...ids];
    // Connector widths follow the selection; an unchanged one keeps the connectors just drawn.
    const changed = known.length !== this.selected.length || known.some((id, i) => id !== this.selected[i]);
    for (const id of this.selected) this.drawn.get(id)?.box.setAttribute('aria-selected', 'false');
    this.selected = known;
    for (const id of known) {
      if (!this.drawn.has(id)) this.drawTopic(id);
      this.drawn.get(id)?.box.setAttribute('aria-selected', 'true');
    }
    this.element.classList.toggle('map-frame--multi', this.selected.length > 1);
    if (changed) this.drawConnectors();
  }

  /** The topics a find marks, in order. */
  get found(): readonly string[] {
    return this.foundIds;
  }

  /** Marks the topics a find matched, the current one more strongly (drawing it when culled). */
  setFound(ids: readonly string[], current: string | null): void {
    for (const id of this.foundIds) this.drawn.get(id)?.box.classList.remove('map-topic--found', 'map-topic--found-current');
    this.foundIds = ids;
    this.foundSet = new Set(ids);
    this.foundCurrent = current;
    if (current !== null && !this.drawn.has(current)) this.drawTopic(current);
    for (const id of ids) this.markFound(id);
  }

  private markFound(id: string): void {
    const box = this.drawn.get(id)?.box;
    if (!box || !this.foundSet.has(id)) return;
    box.classList.add('map-topic--found');
    box.classList.toggle('map-topic--found-current', id === this.foundCurrent);
  }

  /** Redraws the drawn frames of a picture whose address became available or changed. */
  showPicture(assetId: string, src: string): void {
    showPicture(this.element, assetId, src);
  }

  // ---- zoom ----

  /** Sets the zoom, keeping a frame point fixed (default: the selected topic's centre when visible, else the frame centre). */
  setZoom(z: number, anchor?: { x: number; y: number }): void {
    this.cancelGesture();
    const next = clampZoom(z);
    const point = anchor ?? this.defaultAnchor();
    const stagePoint = this.frameToStage(point.x, point.y);
    this.zoomValue = next;
    this.applyZoomLayout();
    this.keepStagePointAt(stagePoint.x, stagePoint.y, point.x, point.y);
    this.options.onZoomChange?.(next);
    this.refreshCulling(true);
    this.options.onSettle?.();
  }

  zoomIn(): void {
    this.setZoom(zoomIn(this.zoomValue));
  }

  zoomOut(): void {
    this.setZoom(zoomOut(this.zoomValue));
  }

  /** Back to 100%. */
  zoomReset(): void {
    this.setZoom(1);
  }

  /** Whether the property panel covers the frame's right edge; fitting and centring keep clear of it. */
  setPropertyPanelOpen(open: boolean): void {
    this.propertyPanelOpen = open;
  }

  /** Shows the whole stage, never above 100%, centred in the free part of the frame. */
  fit(propertyPanelOpen = this.propertyPanelOpen): void {
    if (this.frameSize.width === 0) this.measureFrame();
    const insets = frameInsets(this.frameSize.width, propertyPanelOpen);
    const z = fitZoom(this.frameSize.width - insets.left - insets.right, this.frameSize.height - insets.top - insets.bottom, this.stage);
    this.cancelGesture();
    this.zoomValue = clampZoom(z);
    this.applyZoomLayout();
    this.scrollStagePointToCentre(this.stage.width / 2, this.stage.height / 2, propertyPanelOpen);
    this.options.onZoomChange?.(this.zoomValue);
    this.refreshCulling(true);
    this.options.onSettle?.();
  }

  /** Scrolls the selected topic (or the root) to the centre without changing the zoom. */
  centreOnSelection(propertyPanelOpen = this.propertyPanelOpen): void {
    const model = this.model;
    if (!model) return;
    const topic = model.byId.get(this.selected[this.selected.length - 1] ?? '') ?? model.byId.get(model.rootId);
    if (!topic) return;
    this.scrollStagePointToCentre(topic.rect.x + topic.rect.width / 2, topic.rect.y + topic.rect.height / 2, propertyPanelOpen);
    this.refreshCulling(false);
  }

  /** Scrolls just enough to bring a topic into view. */
  revealTopic(id: string): void {
    const topic = this.model?.byId.get(id);
    if (!topic) return;
    const z = this.zoomValue;
    const { originX, originY } = this.origin();
    const { width, height } = this.frameSize;
    let { left: scrollLeft, top: scrollTop } = this.scrollPos;
    const left = originX + topic.rect.x * z - 24;
    const top = originY + topic.rect.y * z - 24;
    const right = originX + (topic.rect.x + topic.rect.width) * z + 24;
    const bottom = originY + (topic.rect.y + topic.rect.height) * z + 24;
    if (left < scrollLeft) scrollLeft = left;
    else if (right > scrollLeft + width) scrollLeft = right - width;
    if (top < scrollTop) scrollTop = top;
    else if (bottom > scrollTop + height) scrollTop = bottom - height;
    if (scrollLeft !== this.scrollPos.left || scrollTop !== this.scrollPos.top) this.scrollTo(scrollLeft, scrollTop);
    this.refreshCulling(false);
  }

  /** The viewport in stage coordinates; from the kept frame size and scroll position, so it never forces layout. */
  viewport(): Rect {
    const { width, height } = this.frameSize;
    const g = this.gesture;
    // During a gesture the stage is only transformed, keeping the anchor under the pointer.
    if (g) return { x: g.ax - g.sx / g.zoom, y: g.ay - g.sy / g.zoom, width: width / g.zoom, height: height / g.zoom };
    const { originX, originY } = this.origin();
    const z = this.zoomValue;
    return { x: (this.scrollPos.left - originX) / z, y: (this.scrollPos.top - originY) / z, width: width / z, height: height / z };
  }

  /** Pans so that the stage point (x, y) is in the middle of the frame. */
  panTo(x: number, y: number): void {
    const p = scrollToCentre(x, y, this.zoomValue, this.frameSize, NO_INSETS);
    const { originX, originY } = this.origin();
    this.scrollTo(p.left + originX, p.top + originY);
    this.refreshCulling(false);
  }

  /**
   * The topic to select when moving from `fromId` in a direction: the nearest one that way, the
   * root when `fromId` has no box (nothing selected, or hidden), null when nothing lies that way.
   */
  neighbour(direction: NavigationDirection, fromId: string | null): string | null {
    const model = this.model;
    if (!model) return null;
    const current = fromId !== null ? model.byId.get(fromId) : undefined;
    if (!current) return model.rootId;
    const entries = model.topics.map((t): [string, Rect] => [t.id, t.rect]);
    return neighbourInDirection(entries, current.id, current.rect, direction);
  }

  // ---- pointer ----

  /** Ends a running topic drag or marquee with no change; answers whether one was running. */
  cancelDrag(): boolean {
    return this.pointer.cancel();
  }

  /** What the pointer handling sees of this view. */
  private pointerHost(): PointerHost {
    const model = (): CanvasModel | null => this.model;
    const selection = (): readonly string[] => this.selected;
    return {
      doc: this.doc,
      frame: this.element,
      overlay: this.topicLayer,
      preview: this.previewGroup,
      get model() {
        return model()!;
      },
      get hasModel() {
        return model() !== null;
      },
      get selection() {
        return selection();
      },
      elementsOf: (id) => this.drawn.get(id),
      toStage: (clientX, clientY) => this.clientToStage(clientX, clientY),
      emit: (intent) => this.options.onIntent?.(intent),
    };
  }

  /** A point of the window in stage coordinates. */
  private clientToStage(clientX: number, clientY: number): { x: number; y: number } {
    const box = this.element.getBoundingClientRect();
    return this.frameToStage(clientX - box.left - this.element.clientLeft, clientY - box.top - this.element.clientTop);
  }

  /** Marks the selected relation, boundary or summary (null: none). */
  setItemSelection(item: CanvasItem | null): void {
    if (item?.kind === this.item?.kind && item?.id === this.item?.id) return;
    this.item = item;
    this.markItem();
  }

  /** Hovering a relation, boundary or summary raises its look (the halo of a relation). */
  private readonly onHover = (event: PointerEvent): void => {
    const item = event.type === 'pointerover' ? itemOf(event.target as Element | null) : null;
    if (item?.kind === this.hovered?.kind && item?.id === this.hovered?.id) return;
    this.hovered = item;
    for (const el of this.world.querySelectorAll('.map-item--hover')) el.classList.remove('map-item--hover');
    if (item) for (const el of this.world.querySelectorAll(`[data-${item.kind}-id="${CSS.escape(item.id)}"]`)) el.classList.add('map-item--hover');
  };

  private markItem(): void {
    const item = this.item;
    this.handles.show(this.model, item?.kind === 'relation' ? item.id : null);
    this.groupEnds.show(this.model, item);
    for (const el of this.world.querySelectorAll('.map-item--selected')) el.classList.remove('map-item--selected');
    if (!item) return;
    for (const el of this.world.querySelectorAll(`[data-${item.kind}-id="${CSS.escape(item.id)}"]`)) el.classList.add('map-item--selected');
  }

  // ---- events ----

  private readonly onWheel = (event: WheelEvent): void => {
    if (!(event.ctrlKey || event.metaKey)) return;
    event.preventDefault();
    const factor = wheelZoomFactor(event.deltaY, event.deltaMode);
    if (factor === 1) return;
    const win = this.doc.defaultView!;
    let g = this.gesture;
    if (!g) {
      // The one layout read of the gesture; the anchor stays where it started.
      const box = this.element.getBoundingClientRect();
      const sx = event.clientX - box.left;
      const sy = event.clientY - box.top;
      const a = this.frameToStage(sx, sy);
      const vp = this.viewport();
      g = { zoom: this.zoomValue, ax: a.x, ay: a.y, sx, sy, timer: 0, frame: 0, lastRefreshZoom: this.zoomValue, lastX: vp.x, lastY: vp.y };
      this.gesture = g;
    }
    g.zoom = clampZoom(g.zoom * factor);
    win.clearTimeout(g.timer);
    g.timer = win.setTimeout(() => this.commitGesture(), ZOOM_COMMIT_DELAY_MS);
    if (!g.frame) g.frame = win.requestAnimationFrame(() => this.paintGesture());
  };

  private readonly onScroll = (): void => {
    // Scroll events come before the frame's drawing, when reading the position is cheap.
    this.scrollPos = { left: this.element.scrollLeft, top: this.element.scrollTop };
    const win = this.doc.defaultView;
    if (!win) return;
    this.idleCulling.request();
    win.clearTimeout(this.settleTimer);
    this.settleTimer = win.setTimeout(() => {
      this.refreshCulling(true);
      this.options.onSettle?.();
    }, ZOOM_COMMIT_DELAY_MS);
  };

  private paintGesture(): void {
    const g = this.gesture;
    if (!g) return;
    g.frame = 0;
    const { originX, originY } = this.origin();
    const tx = g.sx - originX + this.scrollPos.left - g.ax * g.zoom;
    const ty = g.sy - originY + this.scrollPos.top - g.ay * g.zoom;
    // Not promoted to a layer of its own (will-change): such a layer keeps rastering at the scale
    // it was first drawn at, so zooming out rasters the whole widened view at full size, several
    // times the work of redrawing the few culled boxes at each step.
    this.world.style.transform = `translate(${tx}px, ${ty}px) scale(${g.zoom})`;
    // While transforming, the drawn set is refreshed only when zooming out uncovers much more of
    // the map or the view has moved far, and then in idle time, off the frames of the gesture.
    const vp = this.viewport();
    if (g.zoom < 0.9 * g.lastRefreshZoom || Math.hypot(vp.x - g.lastX, vp.y - g.lastY) * g.zoom > 160) {
      g.lastRefreshZoom = g.zoom;
      g.lastX = vp.x;
      g.lastY = vp.y;
      this.cullingForced = true;
      this.idleCulling.request();
    }
  }

  private commitGesture(): void {
    const g = this.gesture;
    if (!g) return;
    this.cancelGesture();
    this.zoomValue = clampZoom(g.zoom);
    this.applyZoomLayout();
    this.keepStagePointAt(g.ax, g.ay, g.sx, g.sy);
    this.options.onZoomChange?.(this.zoomValue);
    this.refreshCulling(true);
    this.options.onSettle?.();
  }

  private cancelGesture(): void {
    const g = this.gesture;
    if (!g) return;
    const win = this.doc.defaultView;
    win?.clearTimeout(g.timer);
    if (g.frame) win?.cancelAnimationFrame(g.frame);
    this.gesture = null;
  }

  // ---- geometry ----

  /**
   * Reads the frame's size and scroll position: when it is resized (layout is fresh then) or first
   * drawn. A frame hidden and shown again may have lost its position without a scroll event.
   */
  private measureFrame(): void {
    const f = this.element;
    this.frameSize = { width: f.clientWidth, height: f.clientHeight };
    this.scrollPos = { left: f.scrollLeft, top: f.scrollTop };
  }

  /** Keeps the scroll position inside the scroll range, as the browser does when the range shrinks. */
  private clampScroll(): void {
    const stage = this.stage;
    const z = this.zoomValue;
    const maxLeft = Math.max(0, stage.width * z - this.frameSize.width);
    const maxTop = Math.max(0, stage.height * z - this.frameSize.height);
    const { left, top } = this.scrollPos;
    if (left > maxLeft || top > maxTop) this.scrollPos = { left: Math.min(left, maxLeft), top: Math.min(top, maxTop) };
  }

  /** Scrolls the frame and keeps the position, clamped to the scroll range as the browser clamps it. */
  private scrollTo(left: number, top: number): void {
    this.element.scrollLeft = left;
    this.element.scrollTop = top;
    this.scrollPos = { left: Math.max(0, left), top: Math.max(0, top) };
    this.clampScroll();
  }

  /** Where the stage starts inside the scrolled area: centred when smaller than the frame. */
  private origin(): { originX: number; originY: number } {
    const stage = this.stage;
    const z = this.zoomValue;
    return {
      originX: Math.max(0, (this.frameSize.width - stage.width * z) / 2),
      originY: Math.max(0, (this.frameSize.height - stage.height * z) / 2),
    };
  }

  private applyZoomLayout(): void {
    const stage = this.stage;
    const z = this.zoomValue;
    const { originX, originY } = this.origin();
    this.sizer.style.width = `${Math.max(stage.width * z, this.frameSize.width)}px`;
    this.sizer.style.height = `${Math.max(stage.height * z, this.frameSize.height)}px`;
    this.world.style.left = `${originX}px`;
    this.world.style.top = `${originY}px`;
    this.world.style.transform = `scale(${z})`;
    // Only the hit strokes follow the zoom; set on the frame, it would restyle every drawn box.
    this.hitSvg.style.setProperty('--map-zoom', String(z));
    this.clampScroll();
  }

  private frameToStage(sx: number, sy: number): { x: number; y: number } {
    const { originX, originY } = this.origin();
    const z = this.zoomValue;
    return { x: (this.scrollPos.left + sx - originX) / z, y: (this.scrollPos.top + sy - originY) / z };
  }

  private keepStagePointAt(x: number, y: number, sx: number, sy: number): void {
    const { originX, originY } = this.origin();
    const z = this.zoomValue;
    this.scrollTo(x * z + originX - sx, y * z + originY - sy);
  }

  private scrollStagePointToCentre(x: number, y: number, propertyPanelOpen: boolean): void {
    const insets = frameInsets(this.frameSize.width, propertyPanelOpen);
    const p = scrollToCentre(x, y, this.zoomValue, this.frameSize, insets);
    const { originX, originY } = this.origin();
    this.scrollTo(p.left + originX, p.top + originY);
  }

  private defaultAnchor(): { x: number; y: number } {
    const id = this.selected[this.selected.length - 1];
    const topic = id !== undefined ? this.model?.byId.get(id) : undefined;
    if (topic) {
      const { originX, originY } = this.origin();
      const z = this.zoomValue;
      const x = originX + (topic.rect.x + topic.rect.width / 2) * z - this.scrollPos.left;
      const y = originY + (topic.rect.y + topic.rect.height / 2) * z - this.scrollPos.top;
      if (x >= 0 && y >= 0 && x <= this.frameSize.width && y <= this.frameSize.height) return { x, y };
    }
    return { x: this.frameSize.width / 2, y: this.frameSize.height / 2 };
  }

  // ---- drawing ----

  private culling(): boolean {
    return (this.model?.topics.length ?? 0) > CULLING_THRESHOLD;
  }

  /** Brings the drawn set up to date with the viewport (at the gesture's scale while one runs). */
  private refreshCulling(settled: boolean, force = false): void {
    const scale = this.gesture?.zoom ?? this.zoomValue;
    const model = this.model;
    if (!model) return;
    if (!this.culling()) {
      if (this.window === null) {
        this.window = { x: 0, y: 0, width: model.stage.width, height: model.stage.height };
        for (const t of model.topics) if (!this.drawn.has(t.id)) this.drawTopic(t.id);
        this.drawConnectors();
      }
      return;
    }
    const viewport = this.viewport();
    if (!force && this.window !== null && !windowStale(this.window, viewport, scale, model.stage, settled)) return;
    this.window = renderWindow(viewport, scale, model.stage);
    const keep = new Set(this.selected);
    for (const t of model.topics) if (intersects(t.rect, this.window)) keep.add(t.id);
    for (const [id, el] of this.drawn) {
      if (!keep.has(id)) {
        el.box.remove();
        el.button?.remove();
        this.drawn.delete(id);
      }
    }
    for (const id of keep) if (!this.drawn.has(id)) this.drawTopic(id);
    this.drawConnectors();
  }

  private drawTopic(id: string): void {
    const topic = this.model?.byId.get(id);
    if (!topic) return;
    const el = createTopicElement(this.doc, topic, this.options);
    if (this.selected.includes(id)) el.box.setAttribute('aria-selected', 'true');
    this.drawn.set(id, el);
    if (this.foundSet.has(id)) this.markFound(id);
    this.topicLayer.appendChild(el.box);
    if (el.button) this.topicLayer.appendChild(el.button);
  }

  /**
   * Connectors near the drawn window, one path per colour, width and patch of the stage. A path
   * is rastered whole wherever its bounds reach, so one path per colour across the window would
   * be walked again for every tile the view scrolls onto.
   */
  private drawConnectors(): void {
    const model = this.model;
    if (!model) return;
    const window = this.window;
    const selected = new Set(this.selected);
    const base = model.colours.lineWidth;
    // In stage units: patches as large on screen at every zoom, so their number follows the view.
    const patch = CONNECTOR_PATCH / this.zoomValue;
    const paths = new Map<string, { colour: string; width: number; d: string[] }>();
    for (const c of model.connectors) {
      if (window && this.culling() && !intersects(c.box, window)) continue;
      let width = base;
      if (c.level === 1) width += 0.5;
      if (c.spine || (selected.has(c.parentId) && selected.has(c.childId))) width += 1;
      const patchX = Math.floor((c.box.x + c.box.width / 2) / patch);
      const patchY = Math.floor((c.box.y + c.box.height / 2) / patch);
      const key = `${c.colour}|${width}|${patchX}|${patchY}`;
      let entry = paths.get(key);
      if (!entry) {
        entry = { colour: c.colour, width, d: [] };
        paths.set(key, entry);
      }
      entry.d.push(c.path);
    }
    const group = this.connectorGroup;
    const dash = model.colours.lineDash.length > 0 ? model.colours.lineDash.join(' ') : null;
    const children: SVGPathElement[] = [];
    for (const entry of paths.values()) {
      const path = this.doc.createElementNS(SVG_NS, 'path');
      path.setAttribute('d', entry.d.join(''));
      path.setAttribute('stroke', entry.colour);
      path.setAttribute('stroke-width', String(entry.width));
      if (dash) path.setAttribute('stroke-dasharray', dash);
      children.push(path);
    }
    group.replaceChildren(...children);
  }

  /** The relation arrowhead: drawn 6.5 × 6.5, pointing along the curve's end. */
  private arrowMarker(): SVGDefsElement {
    const defs = this.doc.createElementNS(SVG_NS, 'defs');
    const marker = this.doc.createElementNS(SVG_NS, 'marker');
    marker.setAttribute('id', this.markerId);
    marker.setAttribute('viewBox', '0 0 10 10');
    marker.setAttribute('refX', '8.2');
    marker.setAttribute('refY', '5');
    marker.setAttribute('markerWidth', '6.5');
    marker.setAttribute('markerHeight', '6.5');
    marker.setAttribute('markerUnits', 'userSpaceOnUse');
    marker.setAttribute('orient', 'auto');
    const head = this.doc.createElementNS(SVG_NS, 'path');
    head.setAttribute('d', 'M 0.5 1.5 L 8.5 5 L 0.5 8.5 L 2.3 5 z');
    head.setAttribute('class', 'map-arrowhead');
    marker.appendChild(head);
    defs.appendChild(marker);
    return defs;
  }

  /** Relation lines with arrowheads, and their labels as HTML under the topics. */
  private drawRelations(): void {
    const model = this.model;
    if (!model) return;
    const lines: SVGElement[] = [];
    const labels: HTMLElement[] = [];
    const hits: SVGElement[] = [];
    const dash = model.colours.relationDash.length > 0 ? model.colours.relationDash.join(' ') : null;
    for (const r of model.relations) {
      // The halo shows only while the relation is hovered or selected.
      const halo = this.doc.createElementNS(SVG_NS, 'path');
      halo.setAttribute('d', r.path);
      halo.setAttribute('class', 'map-relation-halo');
      halo.setAttribute('data-relation-id', r.id);
      lines.push(halo);
      hits.push(this.hitPath(r.path, 'map-hit map-hit--relation', 'relation', r.id));
      const path = this.doc.createElementNS(SVG_NS, 'path');
      path.setAttribute('d', r.path);
      path.setAttribute('class', 'map-relation');
      path.setAttribute('data-relation-id', r.id);
      path.setAttribute('stroke-width', String(model.colours.relationWidth));
      this.relationGroup.style.setProperty('--map-relation-width', `${model.colours.relationWidth}px`);
      if (dash) path.setAttribute('stroke-dasharray', dash);
      path.setAttribute('marker-end', `url(#${this.markerId})`);
      lines.push(path);
      if (r.label !== undefined && r.labelFrame) {
        const label = this.doc.createElement('div');
        label.className = 'map-relation-label';
        label.setAttribute('data-relation-id', r.id);
        label.style.left = `${r.labelFrame.x + r.labelFrame.width / 2}px`;
        label.style.top = `${r.labelFrame.y + r.labelFrame.height / 2}px`;
        label.textContent = r.label;
        label.title = r.label;
        labels.push(label);
      }
    }
    this.relationGroup.replaceChildren(...lines);
    this.labelLayer.replaceChildren(...labels);
    this.relationHits.replaceChildren(...hits);
  }

  /** Boundary frames and summary braces in SVG; their titles and boxes as HTML under the topics. */
  private drawGroups(): void {
    const model = this.model;
    if (!model) return;
    const frames: SVGElement[] = [];
    const braces: SVGElement[] = [];
    const html: HTMLElement[] = [];
    const hits: SVGElement[] = [];
    for (const b of model.boundaries) {
      const r = b.rect;
      hits.push(this.hitPath(`M${r.x} ${r.y}H${r.x + r.width}V${r.y + r.height}H${r.x}Z`, 'map-hit map-hit--boundary', 'boundary', b.id));
      const rect = this.doc.createElementNS(SVG_NS, 'rect');
      rect.setAttribute('x', String(b.rect.x));
      rect.setAttribute('y', String(b.rect.y));
      rect.setAttribute('width', String(b.rect.width));
      rect.setAttribute('height', String(b.rect.height));
      rect.setAttribute('class', `map-boundary map-boundary--${b.shape}`);
      rect.setAttribute('data-boundary-id', b.id);
      rect.style.setProperty('--group', b.colour);
      frames.push(rect);
      if (b.shape === 'brackets') frames.push(this.bracketPath(b.rect, b.colour));
      if (b.title !== undefined && b.titleRect) {
        const plate = this.doc.createElement('div');
        plate.className = 'map-boundary-title';
        plate.setAttribute('data-boundary-id', b.id);
        plate.style.left = `${b.titleRect.x}px`;
        plate.style.top = `${b.titleRect.y}px`;
        plate.style.setProperty('--group', b.colour);
        plate.textContent = b.title;
        plate.title = b.title;
        html.push(plate);
      }
    }
    for (const g of model.summaries) {
      const path = this.doc.createElementNS(SVG_NS, 'path');
      path.setAttribute('d', g.path);
      path.setAttribute('class', 'map-summary-brace');
      path.setAttribute('data-summary-id', g.id);
      path.setAttribute('stroke', g.colour);
      braces.push(path);
      hits.push(this.hitPath(g.path, 'map-hit map-hit--summary', 'summary', g.id));
      const box = this.doc.createElement('div');
      box.className = 'map-summary';
      box.setAttribute('data-summary-id', g.id);
      box.style.left = `${g.boxRect.x}px`;
      box.style.top = `${g.boxRect.y}px`;
      box.style.width = `${g.boxRect.width}px`;
      box.style.minHeight = `${g.boxRect.height}px`;
      box.style.setProperty('--group', g.colour);
      if (g.title.trim() === '') {
        box.classList.add('map-summary--placeholder');
        box.textContent = '概要';
      } else {
        box.textContent = g.title;
      }
      html.push(box);
    }
    this.boundaryGroup.replaceChildren(...frames);
    this.summaryGroup.replaceChildren(...braces);
    this.groupLayer.replaceChildren(...html);
    this.groupHits.replaceChildren(...hits);
  }

  /** An invisible wide stroke along a relation, boundary or summary that takes its clicks. */
  private hitPath(d: string, className: string, kind: CanvasItem['kind'], id: string): SVGPathElement {
    const path = this.doc.createElementNS(SVG_NS, 'path');
    path.setAttribute('d', d);
    path.setAttribute('class', className);
    path.setAttribute(`data-${kind}-id`, id);
    return path;
  }

  /** The two square brackets of a bracket-shaped boundary, at its left and right edges. */
  private bracketPath(r: Rect, colour: string): SVGPathElement {
    const arm = Math.min(14, r.width / 4);
    const x0 = r.x;
    const x1 = r.x + r.width;
    const y0 = r.y;
    const y1 = r.y + r.height;
    const path = this.doc.createElementNS(SVG_NS, 'path');
    path.setAttribute(
      'd',
      `M${x0 + arm} ${y0}H${x0}V${y1}H${x0 + arm}M${x1 - arm} ${y0}H${x1}V${y1}H${x1 - arm}`,
    );
    path.setAttribute('class', 'map-boundary-brackets');
    path.setAttribute('stroke', colour);
    return path;
  }

  private drawDecorations(): void {
    const model = this.model;
    if (!model) return;
    const out: SVGElement[] = [];
    for (const d of model.decorations) {
      if (d.kind === 'table-frame' && d.rect) {
        const r = this.doc.createElementNS(SVG_NS, 'rect');
        r.setAttribute('x', String(d.rect.x));
        r.setAttribute('y', String(d.rect.y));
        r.setAttribute('width', String(d.rect.width));
        r.setAttribute('height', String(d.rect.height));
        r.setAttribute('fill', 'none');
        r.setAttribute('stroke', d.colour);
        r.setAttribute('stroke-width', '1.25');
        out.push(r);
        continue;
      }
      if (d.segments.length === 0) continue;
      const path = this.doc.createElementNS(SVG_NS, 'path');
      path.setAttribute('d', segmentsPath(d.segments) + (d.kind === 'fishbone-tail' ? 'Z' : ''));
      path.setAttribute('stroke', d.colour);
      path.setAttribute('class', `map-decoration map-decoration--${d.kind}`);
      if (d.kind === 'fishbone-tail') {
        path.setAttribute('fill', d.colour);
        path.setAttribute('fill-opacity', '0.14');
        path.setAttribute('stroke-width', '2');
      } else {
        path.setAttribute('fill', 'none');
        path.setAttribute('stroke-width', d.kind === 'fishbone-spine' || d.kind === 'timeline-axis' ? '2.25' : '1.75');
      }
      out.push(path);
    }
    this.decorationGroup.replaceChildren(...out);
  }
}

export type { CanvasTopic };
