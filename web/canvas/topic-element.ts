// One topic box as an HTML element: rich title, note preview and pictures, sized to the box that
// layout measured.

import { jsonEqual, readImageLayout, type Node } from '../model/index';
import { hasMarkup, pictureOffset, type Rect } from '../layout/index';
import { renderTitle } from './render-rich-text';
import type { CanvasTopic } from './canvas-model';

/** What a topic element needs from its host: link opening and asset addresses. */
export interface TopicElementOptions {
  openLink?: (href: string) => void;
  /** Why a stored link is never opened (its address fails the link policy), or null when it may be. */
  linkRefusal?: (href: string) => string | null;
  /** A displayable address for an asset's bytes, when the host or store holds them. */
  assetUrl?: (assetId: string) => string | undefined;
}

const LEVEL_CLASS = ['map-topic--root', 'map-topic--level1'];

/** The DOM of one topic: its box and collapse button. */
export interface TopicElements {
  box: HTMLElement;
  /** The collapse button, drawn as the box's next sibling so that the box can clip its own content. */
  button?: HTMLButtonElement;
}

const sameSize = (a: Rect | undefined, b: Rect | undefined): boolean =>
  a === b || (!!a && !!b && a.width === b.width && a.height === b.height);

/**
 * Whether two versions of a topic draw the same element wherever it stands, so that the drawn one
 * can stay and at most move.
 */
export function topicDrawsAlike(a: CanvasTopic, b: CanvasTopic): boolean {
  return (
    a.id === b.id &&
    a.level === b.level &&
    a.childCount === b.childCount &&
    a.collapsed === b.collapsed &&
    a.hiddenCount === b.hiddenCount &&
    a.colour === b.colour &&
    a.buttonInside === b.buttonInside &&
    sameSize(a.rect, b.rect) &&
    sameSize(a.button, b.button) &&
    // Everything else the element shows comes from these.
    nodeDrawsAlike(a.node, b.node) &&
    jsonEqual(a.measurement, b.measurement) &&
    jsonEqual(a.meta, b.meta)
  );
}

/** The node as its box shows it: everything but the child list, which shows only as a count. */
function nodeDrawsAlike(a: Node, b: Node): boolean {
  if (a === b) return true;
  const keys = Object.keys(a) as (keyof Node)[];
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => key === 'children' || jsonEqual(a[key], b[key]));
}

function moveTo(el: HTMLElement, x: number, y: number): void {
  const left = `${x}px`;
  const top = `${y}px`;
  if (el.style.left !== left) el.style.left = left;
  if (el.style.top !== top) el.style.top = top;
}

/** Puts a drawn topic where the topic now stands; the rest of the element is left as drawn. */
export function placeTopicElement(el: TopicElements, topic: CanvasTopic): void {
  moveTo(el.box, topic.rect.x, topic.rect.y);
  if (el.button && topic.button) moveTo(el.button, topic.button.x, topic.button.y);
}

/** Builds the DOM of one topic. */
export function createTopicElement(doc: Document, topic: CanvasTopic, options: TopicElementOptions): TopicElements {
  const el = doc.createElement('div');
  el.className = `map-topic ${LEVEL_CLASS[topic.level] ?? 'map-topic--deep'}`;
  if (topic.meta?.tableCell) el.classList.add('map-topic--cell');
  if (topic.meta?.tableHeader) el.classList.add('map-topic--header');
  el.setAttribute('data-node-id', topic.id);
  el.setAttribute('role', 'treeitem');
  el.setAttribute('aria-level', String(topic.level + 1));
  el.setAttribute('aria-selected', 'false');
  if (topic.childCount > 0) el.setAttribute('aria-expanded', topic.collapsed ? 'false' : 'true');
  const { rect } = topic;
  el.style.left = `${rect.x}px`;
  el.style.top = `${rect.y}px`;
  el.style.width = `${rect.width}px`;
  el.style.height = `${rect.height}px`;
  el.style.setProperty('--branch', topic.colour);

  const style = topic.node.style;
  if (style?.color) {
    el.style.color = style.color;
    el.style.borderColor = style.color;
    el.classList.add('map-topic--custom-colour');
  }
  if (style?.backgroundColor) {
    el.style.background = style.backgroundColor;
    el.classList.add('map-topic--custom-fill');
  }
  if (style?.fontWeight === 'bold') el.classList.add('map-topic--bold');
  // Table cells stay square whatever the topic's shape.
  if (topic.meta?.tableCell) el.style.borderRadius = '0';
  else if (style?.shape === 'pill') el.style.borderRadius = `${Math.min(rect.width, rect.height) / 2}px`;
  else if (style?.shape === 'rect') el.style.borderRadius = '3px';

  const body = doc.createElement('div');
  body.className = 'map-topic-body';
  const title = topic.node.title;
  if (title.trim() === '') {
    const placeholder = doc.createElement('span');
    placeholder.className = 'map-topic-placeholder';
    placeholder.textContent = '无标题';
    body.appendChild(placeholder);
  } else if (!hasMarkup(title)) {
    // Plain titles, the common case on large maps, skip the rich-text parser.
    const titleEl = doc.createElement('span');
    titleEl.className = 'nodera-title map-topic-title';
    titleEl.textContent = title;
    body.appendChild(titleEl);
  } else {
    const titleEl = renderTitle(doc, title, { compact: true, openLink: options.openLink });
    titleEl.classList.add('map-topic-title');
    body.appendChild(titleEl);
  }
  const note = topic.measurement.annotation.note;
  if (note) {
    const row = doc.createElement('div');
    row.className = 'map-topic-note';
    row.textContent = note;
    const detail = topic.measurement.annotation.noteDetail;
    if (detail) row.title = detail;
    body.appendChild(row);
  }

  const images = topic.measurement.images;
  if (images && images.length > 0) {
    const layout = topic.measurement.imageLayout ?? readImageLayout(topic.node.extensions) ?? { position: 'bottom', size: 80 };
    const strip = doc.createElement('div');
    strip.className = 'map-topic-images';
    for (const image of images) {
      const src = options.assetUrl?.(image.id);
      const frame = pictureFrame(doc, image.id, image.name, layout.size, src);
      movePicture(frame, pictureOffset(layout, image.id));
      strip.appendChild(frame);
    }
    el.classList.add(`map-topic--images-${layout.position}`);
    if (layout.position === 'top' || layout.position === 'left') el.append(strip, body);
    else el.append(body, strip);
  } else {
    el.appendChild(body);
  }

  const links = topic.node.links;
  if (links && links.length > 0) el.appendChild(linkMark(doc, links, options));

  if (!topic.button) return { box: el };
  {
    const button = doc.createElement('button');
    button.type = 'button';
    button.className = 'map-collapse';
    button.setAttribute('data-collapse-for', topic.id);
    button.style.left = `${topic.button.x}px`;
    button.style.top = `${topic.button.y}px`;
    if (topic.collapsed) {
      button.classList.add('map-collapse--collapsed');
      button.textContent = String(topic.hiddenCount);
      button.setAttribute('aria-label', `展开（${topic.hiddenCount} 个隐藏主题）`);
    } else {
      button.textContent = '−';
      button.setAttribute('aria-label', '折叠');
    }
    return { box: el, button };
  }
}

/**
 * The mark of a topic's links at its corner: activating it opens the first link. A link the policy
 * refuses is never opened, and the mark says why.
 */
function linkMark(doc: Document, links: readonly { href: string; label?: string }[], options: TopicElementOptions): HTMLElement {
  const mark = doc.createElement('button');
  mark.type = 'button';
  mark.className = 'map-topic-link';
  mark.textContent = '🔗';
  const first = links[0]!;
  const refusal = options.linkRefusal?.(first.href) ?? null;
  const names = links.map((link) => (link.label ? `${link.label}（${link.href}）` : link.href)).join('\n');
  mark.title = refusal ?? names;
  mark.setAttribute('aria-label', refusal !== null ? `链接不可打开：${refusal}` : `打开链接：${first.label ?? first.href}`);
  if (refusal !== null) mark.classList.add('map-topic-link--refused');
  for (const type of ['pointerdown', 'mousedown', 'dblclick']) mark.addEventListener(type, (event) => event.stopPropagation());
  mark.addEventListener('click', (event) => {
    event.preventDefault();
    event.stopPropagation();
    options.openLink?.(first.href);
  });
  return mark;
}

/** A picture drawn from its address, or its name in a box of the same size while there is none. */
function pictureFrame(doc: Document, assetId: string, name: string, size: number, src: string | undefined): HTMLElement {
  const frame = doc.createElement(src ? 'img' : 'div');
  frame.className = 'map-topic-image';
  frame.dataset.assetId = assetId;
  frame.style.width = `${size}px`;
  frame.style.height = `${size}px`;
  if (src) {
    (frame as HTMLImageElement).src = src;
    (frame as HTMLImageElement).alt = name;
    (frame as HTMLImageElement).draggable = false;
  } else {
    frame.setAttribute('role', 'img');
    frame.setAttribute('aria-label', name);
    frame.textContent = name;
  }
  return frame;
}

/**
 * Shifts a picture by its offset without moving the title or the topic's box: the box keeps the
 * size it was measured at, and the picture may reach outside it.
 */
function movePicture(frame: HTMLElement, offset: { x: number; y: number }): void {
  frame.style.transform = offset.x === 0 && offset.y === 0 ? '' : `translate(${offset.x}px, ${offset.y}px)`;
}

/** Redraws the drawn frames of one picture from its new address. */
export function showPicture(container: ParentNode, assetId: string, src: string): void {
  for (const frame of container.querySelectorAll<HTMLElement>('.map-topic-image')) {
    if (frame.dataset.assetId !== assetId) continue;
    const name = frame.tagName === 'IMG' ? (frame as HTMLImageElement).alt : frame.getAttribute('aria-label') ?? '';
    const drawn = pictureFrame(frame.ownerDocument, assetId, name, parseFloat(frame.style.width), src);
    drawn.style.transform = frame.style.transform;
    frame.replaceWith(drawn);
  }
}
