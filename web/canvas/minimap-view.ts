// The overview minimap: the whole sheet in miniature with a lens for the viewport. Pressing
// moves the view; keys pan, fit and close.

import type { CanvasModel } from './canvas-model';
import { minimapGeometry, minimapLens, minimapToContent, type MinimapGeometry } from './minimap-geometry';
import { minimapTitle } from './minimap-title';
import type { CanvasView } from './canvas-view';
import { IdleTask } from './idle-task';

/** Header title changes are throttled to one per this many milliseconds. */
const TITLE_THROTTLE_MS = 90;

/** Callbacks of the minimap. */
export interface MinimapOptions {
  onClose?: () => void;
}

/** The minimap panel: the map in small, with the viewport's lens to drag. */
export class MinimapView {
  readonly element: HTMLDivElement;
  private readonly header: HTMLDivElement;
  private readonly canvas: HTMLCanvasElement;
  private readonly lens: HTMLDivElement;
  private geometry: MinimapGeometry | null = null;
  private grab: { dx: number; dy: number } | null = null;
  private lastTitleAt = 0;
  private titleTimer = 0;
  private pendingTitle = '';
  private readonly redrawTask: IdleTask;

  constructor(
    private readonly doc: Document,
    private readonly view: CanvasView,
    private readonly options: MinimapOptions = {},
  ) {
    const el = doc.createElement('div');
    el.className = 'map-minimap';
    el.setAttribute('tabindex', '0');
    el.setAttribute('role', 'region');
    el.setAttribute('aria-label', '导航地图');
    this.element = el;
    this.header = doc.createElement('div');
    this.header.className = 'map-minimap-title';
    const body = doc.createElement('div');
    body.className = 'map-minimap-body';
    this.canvas = doc.createElement('canvas');
    this.lens = doc.createElement('div');
    this.lens.className = 'map-minimap-lens';
    body.append(this.canvas, this.lens);
    el.append(this.header, body);
    body.addEventListener('pointerdown', this.onPointerDown);
    body.addEventListener('pointermove', this.onPointerMove);
    body.addEventListener('pointerup', this.onPointerUp);
    body.addEventListener('pointercancel', this.onPointerUp);
    el.addEventListener('keydown', this.onKeyDown);
    this.redrawTask = new IdleTask(doc.defaultView, () => this.redraw());
  }

  destroy(): void {
    const win = this.doc.defaultView;
    win?.clearTimeout(this.titleTimer);
    this.redrawTask.cancel();
    this.element.remove();
  }

  /**
   * Redraws in idle time, after the frame that shows the map's change: the miniature repaints the
   * whole sheet, which on a large map would otherwise delay the edit it follows or the next key.
   * Several requests before then make one redraw.
   */
  redrawSoon(): void {
    this.redrawTask.request();
  }

  /** Redraws the miniature for the view's current model. */
  redraw(): void {
    const model = this.view.currentModel;
    if (!model) return;
    const g = minimapGeometry(model.stage.width, model.stage.height, false);
    this.geometry = g;
    const ratio = Math.min(3, this.doc.defaultView?.devicePixelRatio ?? 1);
    this.canvas.width = Math.round(g.width * ratio);
    this.canvas.height = Math.round(g.height * ratio);
    this.canvas.style.width = `${g.width}px`;
    this.canvas.style.height = `${g.height}px`;
    const ctx = this.canvas.getContext('2d');
    if (ctx) paintMinimap(ctx, ratio, g, model, new Set(this.view.selection), this.accent(), this.view.found);
    this.updateLens();
  }

  /** Moves the lens and the header title after the view moved. */
  updateLens(): void {
    const g = this.geometry;
    const model = this.view.currentModel;
    if (!g || !model) return;
    const lens = minimapLens(g, this.view.viewport());
    const r = lens.rect;
    this.lens.style.left = `${r.x}px`;
    this.lens.style.top = `${r.y}px`;
    this.lens.style.width = `${r.width}px`;
    this.lens.style.height = `${r.height}px`;
    this.lens.classList.toggle('map-minimap-lens--micro', lens.micro);
    this.lens.classList.toggle('map-minimap-lens--offscreen', lens.offScreen);
    const vp = this.view.viewport();
    const root = model.byId.get(model.rootId);
    this.setTitle(
      minimapTitle(vp.x + vp.width / 2, vp.y + vp.height / 2, lens.fullView, root ? { rect: root.rect, title: root.node.title } : undefined, model.regions),
    );
  }

  private setTitle(title: string): void {
    const win = this.doc.defaultView;
    const now = win?.performance.now() ?? 0;
    this.pendingTitle = title;
    if (this.header.textContent === title) return;
    const wait = this.lastTitleAt + TITLE_THROTTLE_MS - now;
    if (wait <= 0 || !win) {
      this.header.textContent = title;
      this.lastTitleAt = now;
      return;
    }
    if (!this.titleTimer) {
      this.titleTimer = win.setTimeout(() => {
        this.titleTimer = 0;
        this.header.textContent = this.pendingTitle;
        this.lastTitleAt = win.performance.now();
      }, wait);
    }
  }

  private accent(): string {
    const style = this.doc.defaultView?.getComputedStyle(this.view.element);
    return style?.getPropertyValue('--map-node-selected-border').trim() || '#3f7d4e';
  }

  private pointInContent(event: PointerEvent): { x: number; y: number } | null {
    const g = this.geometry;
    if (!g) return null;
    const box = this.canvas.getBoundingClientRect();
    return minimapToContent(g, event.clientX - box.left, event.clientY - box.top);
  }

  private readonly onPointerDown = (event: PointerEvent): void => {
    const p = this.pointInContent(event);
    if (!p) return;
    event.preventDefault();
    (event.currentTarget as HTMLElement).setPointerCapture?.(event.pointerId);
    const vp = this.view.viewport();
    const onLens = p.x >= vp.x && p.x <= vp.x + vp.width && p.y >= vp.y && p.y <= vp.y + vp.height;
    // Pressing on the lens grabs it where it was pressed; elsewhere the pressed point becomes the centre.
    this.grab = onLens ? { dx: vp.x + vp.width / 2 - p.x, dy: vp.y + vp.height / 2 - p.y } : { dx: 0, dy: 0 };
    this.view.panTo(p.x + this.grab.dx, p.y + this.grab.dy);
    this.updateLens();
  };

  private readonly onPointerMove = (event: PointerEvent): void => {
    if (!this.grab) return;
    const p = this.pointInContent(event);
    if (!p) return;
    this.view.panTo(p.x + this.grab.dx, p.y + this.grab.dy);
    this.updateLens();
  };

  private readonly onPointerUp = (): void => {
    this.grab = null;
  };

  private readonly onKeyDown = (event: KeyboardEvent): void => {
    const vp = this.view.viewport();
    const cx = vp.x + vp.width / 2;
    const cy = vp.y + vp.height / 2;
    const share = event.shiftKey ? 0.6 : 0.25;
    switch (event.key) {
      case 'Escape':
        this.options.onClose?.();
        break;
      case '0':
        this.view.fit();
        break;
      case 'Home': {
        const root = this.view.currentModel?.byId.get(this.view.currentModel.rootId);
        if (root) this.view.panTo(root.rect.x + root.rect.width / 2, root.rect.y + root.rect.height / 2);
        break;
      }
      case 'ArrowLeft':
        this.view.panTo(cx - vp.width * share, cy);
        break;
      case 'ArrowRight':
        this.view.panTo(cx + vp.width * share, cy);
        break;
      case 'ArrowUp':
        this.view.panTo(cx, cy - vp.height * share);
        break;
      case 'ArrowDown':
        this.view.panTo(cx, cy + vp.height * share);
        break;
      default:
        return;
    }
    event.preventDefault();
    event.stopPropagation();
    this.updateLens();
  };
}

/** The warning colour find matches are marked in. */
const FOUND_COLOUR = '#d97706';

function paintMinimap(
  ctx: CanvasRenderingContext2D,
  ratio: number,
  g: MinimapGeometry,
  model: CanvasModel,
  selected: ReadonlySet<string>,
  accent: string,
  found: readonly string[],
): void {
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  ctx.fillStyle = model.colours.canvas;
  ctx.fillRect(0, 0, g.width, g.height);
  const many = model.topics.length > 800;
  const map = (x: number, y: number) => [g.offsetX + x * g.scale, g.offsetY + y * g.scale] as const;

  // Parent–child links as straight lines between centres, grouped by branch colour.
  const byColour = new Map<string, [number, number, number, number][]>();
  for (const t of model.topics) {
    if (t.parentId === null) continue;
    const p = model.byId.get(t.parentId);
    if (!p) continue;
    const list = byColour.get(t.colour) ?? [];
    const [x1, y1] = map(p.rect.x + p.rect.width / 2, p.rect.y + p.rect.height / 2);
    const [x2, y2] = map(t.rect.x + t.rect.width / 2, t.rect.y + t.rect.height / 2);
    list.push([x1, y1, x2, y2]);
    byColour.set(t.colour, list);
  }
  ctx.lineWidth = many ? 0.8 : 0.95;
  ctx.globalAlpha = many ? 0.5 : 0.65;
  for (const [colour, lines] of byColour) {
    ctx.strokeStyle = colour;
    ctx.beginPath();
    for (const [x1, y1, x2, y2] of lines) {
      ctx.moveTo(x1, y1);
      ctx.lineTo(x2, y2);
    }
    ctx.stroke();
  }

  for (const t of model.topics) {
    if (t.level === 0) continue;
    const [x, y] = map(t.rect.x, t.rect.y);
    const level1 = t.level === 1;
    const w = Math.max(level1 ? 4.5 : 2.5, t.rect.width * g.scale);
    const h = Math.max(level1 ? 2.5 : 1.5, t.rect.height * g.scale);
    ctx.globalAlpha = level1 ? 0.92 : many ? 0.64 : 0.72;
    ctx.fillStyle = t.colour;
    ctx.fillRect(x, y, w, h);
  }
  const root = model.byId.get(model.rootId);
  if (root) {
    const [x, y] = map(root.rect.x, root.rect.y);
    const w = Math.max(10, root.rect.width * g.scale);
    const h = Math.max(5, root.rect.height * g.scale);
    ctx.globalAlpha = 1;
    ctx.fillStyle = model.colours.rootSurface ?? model.colours.nodeSurface;
    ctx.fillRect(x, y, w, h);
    ctx.lineWidth = 1.5;
    ctx.strokeStyle = accent;
    ctx.strokeRect(x, y, w, h);
  }
  // Find matches in the warning colour, under the selection.
  ctx.globalAlpha = 1;
  ctx.fillStyle = FOUND_COLOUR;
  for (const id of found) {
    const t = model.byId.get(id);
    if (!t) continue;
    const [x, y] = map(t.rect.x, t.rect.y);
    ctx.fillRect(x, y, Math.max(5, t.rect.width * g.scale), Math.max(3, t.rect.height * g.scale));
  }
  for (const id of selected) {
    const t = model.byId.get(id);
    if (!t) continue;
    const [x, y] = map(t.rect.x, t.rect.y);
    const w = Math.max(6, t.rect.width * g.scale);
    const h = Math.max(3.5, t.rect.height * g.scale);
    ctx.globalAlpha = 0.28;
    ctx.fillStyle = accent;
    ctx.fillRect(x - 2.5, y - 2.5, w + 5, h + 5);
    ctx.globalAlpha = 1;
    ctx.fillRect(x, y, w, h);
    ctx.lineWidth = 0.9;
    ctx.strokeStyle = model.colours.canvas;
    ctx.strokeRect(x, y, w, h);
  }
  ctx.globalAlpha = 1;
}
