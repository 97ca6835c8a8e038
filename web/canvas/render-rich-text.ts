// Shows parsed titles and notes in the DOM. Every piece of user text goes in as a text node or
// an attribute; the only markup ever parsed is KaTeX's own output for a formula.

import {
  inlinePlainText,
  parseInlineText,
  parseMarkdown,
  toggleTaskAt,
  typesetMath,
  type BlockNode,
  type InlineNode,
  type ListBlock,
} from '../layout/index';

/** Shown for a blank title. */
export const EMPTY_TITLE_PLACEHOLDER = '无标题';
/** Shown for an empty note in a read-only view. */
export const EMPTY_NOTE_TEXT = '暂无备注内容。';
/** Shown for an empty note in an editable view; a click starts editing. */
export const EMPTY_NOTE_BUTTON = '暂无备注，点击此处或切换到「编辑」撰写…';
/** Prefix of a formula's accessible label. */
export const MATH_LABEL_PREFIX = '数学公式：';
/** Prefix of a task box's accessible label. */
export const TASK_LABEL_PREFIX = '待办事项：';
/** Accessible label of a table. */
export const TABLE_LABEL = '表格内容';
/** Alternative text of an image that has none. */
export const IMAGE_ALT_FALLBACK = '图片';

/** How rich text is shown and which interactions it offers. */
export interface RichTextViewOptions {
  /** Compact views (topic boxes) keep display formulas in the line. */
  compact?: boolean;
  /** Editable views let task boxes be ticked, and offer to start an empty note. */
  editable?: boolean;
  /** Read-only previews show links as plain styled text and never start editing. */
  readOnly?: boolean;
  /** Opens a link outside the application; without it the browser opens a new, referrer-free context. */
  openLink?: (href: string) => void;
  /** Receives the note text after a task box was toggled. */
  onNoteChange?: (text: string) => void;
  /** Starts editing the note. */
  onStartEditing?: () => void;
}

function openInNewContext(href: string): void {
  window.open(href, '_blank', 'noopener,noreferrer');
}

/** Events that would select or drag the topic under a link stay with the link. */
function keepLinkEventsLocal(element: HTMLElement): void {
  for (const type of ['pointerdown', 'mousedown', 'dblclick']) {
    element.addEventListener(type, (event) => event.stopPropagation());
  }
}

function appendKatex(doc: Document, parent: Element, markup: string): void {
  // KaTeX runs with trust off, so its markup holds no links, scripts or raw user HTML; it is
  // parsed in an inert document and the resulting nodes are moved over.
  const parsed = new DOMParser().parseFromString(`<!doctype html><body>${markup}`, 'text/html');
  for (const node of Array.from(parsed.body.childNodes)) parent.appendChild(doc.importNode(node, true));
}

function mathElement(doc: Document, source: string, display: boolean, compact: boolean): HTMLElement {
  const block = display && !compact;
  const element = doc.createElement('span');
  const markup = typesetMath(source, block);
  if (block) {
    element.className = 'nodera-math-block';
    element.tabIndex = 0;
    element.setAttribute('role', 'group');
    element.setAttribute('aria-label', MATH_LABEL_PREFIX + source);
  } else {
    element.className = 'nodera-math-inline';
  }
  if (markup === null) {
    const code = doc.createElement('code');
    code.className = 'nodera-math-source';
    code.textContent = source;
    element.appendChild(code);
  } else {
    appendKatex(doc, element, markup);
  }
  return element;
}

function linkElement(doc: Document, href: string, options: RichTextViewOptions): HTMLElement {
  if (options.readOnly) {
    const span = doc.createElement('span');
    span.className = 'nodera-link';
    return span;
  }
  const a = doc.createElement('a');
  a.className = 'nodera-link';
  a.href = href;
  a.target = '_blank';
  a.rel = 'noopener noreferrer';
  a.referrerPolicy = 'no-referrer';
  keepLinkEventsLocal(a);
  a.addEventListener('click', (event) => {
    event.preventDefault();
    event.stopPropagation();
    (options.openLink ?? openInNewContext)(href);
  });
  return a;
}

/** Appends inline nodes under `parent`, walking nested formatting with an explicit stack. */
export function appendInline(doc: Document, parent: Node, nodes: readonly InlineNode[], options: RichTextViewOptions = {}): void {
  const stack: Array<{ node: InlineNode; parent: Node }> = [];
  for (let i = nodes.length - 1; i >= 0; i--) stack.push({ node: nodes[i] as InlineNode, parent });
  for (let entry = stack.pop(); entry !== undefined; entry = stack.pop()) {
    const { node, parent: into } = entry;
    let container: HTMLElement | null = null;
    switch (node.type) {
      case 'text':
        into.appendChild(doc.createTextNode(node.value));
        break;
      case 'break':
        into.appendChild(doc.createElement('br'));
        break;
      case 'code': {
        const code = doc.createElement('code');
        code.textContent = node.value;
        into.appendChild(code);
        break;
      }
      case 'math':
        into.appendChild(mathElement(doc, node.value, node.display, options.compact === true));
        break;
      case 'image': {
        const img = doc.createElement('img');
        img.loading = 'lazy';
        img.referrerPolicy = 'no-referrer';
        img.alt = node.alt === '' ? IMAGE_ALT_FALLBACK : node.alt;
        img.src = node.src;
        into.appendChild(img);
        break;
      }
      case 'link':
        container = linkElement(doc, node.href, options);
        break;
      case 'strong':
        container = doc.createElement('strong');
        break;
      case 'em':
        container = doc.createElement('em');
        break;
      case 'del':
        container = doc.createElement('del');
        break;
    }
    if (container !== null && 'children' in node) {
      into.appendChild(container);
      for (let i = node.children.length - 1; i >= 0; i--) stack.push({ node: node.children[i] as InlineNode, parent: container });
    }
  }
}

/** A topic title: inline rich text, or the placeholder when empty. */
export function renderTitle(doc: Document, title: string, options: RichTextViewOptions = {}): HTMLElement {
  const element = doc.createElement('span');
  element.className = 'nodera-title';
  if (title.trim() === '') {
    element.classList.add('nodera-title-placeholder');
    element.textContent = EMPTY_TITLE_PLACEHOLDER;
    return element;
  }
  appendInline(doc, element, parseInlineText(title), options);
  return element;
}

function listElement(doc: Document, list: ListBlock): HTMLElement {
  const element = doc.createElement(list.ordered ? 'ol' : 'ul');
  if (list.ordered && list.start !== 1) (element as HTMLOListElement).start = list.start;
  return element;
}

function listItemElement(doc: Document, item: ListBlock['items'][number], source: string, options: RichTextViewOptions): HTMLElement {
  const li = doc.createElement('li');
  if (item.checked !== null) {
    li.className = 'nodera-task';
    const box = doc.createElement('input');
    box.type = 'checkbox';
    box.checked = item.checked;
    const text = inlinePlainText(item.children).trim();
    box.setAttribute('aria-label', TASK_LABEL_PREFIX + (text !== '' ? text : `第 ${item.lineIndex + 1} 行`));
    box.dataset.line = String(item.lineIndex);
    const canToggle = options.editable === true && !options.readOnly && options.onNoteChange !== undefined;
    box.disabled = !canToggle;
    if (canToggle) {
      box.addEventListener('change', () => options.onNoteChange?.(toggleTaskAt(source, item.lineIndex)));
    }
    li.appendChild(box);
    const label = doc.createElement('span');
    appendInline(doc, label, item.children, options);
    li.appendChild(label);
  } else {
    appendInline(doc, li, item.children, options);
  }
  return li;
}

function tableElement(doc: Document, block: Extract<BlockNode, { type: 'table' }>, options: RichTextViewOptions): HTMLElement {
  const region = doc.createElement('div');
  region.className = 'nodera-table';
  region.setAttribute('role', 'region');
  region.setAttribute('aria-label', TABLE_LABEL);
  region.tabIndex = 0;
  const table = doc.createElement('table');
  const head = doc.createElement('thead');
  const headRow = doc.createElement('tr');
  block.headers.forEach((cell, c) => {
    const th = doc.createElement('th');
    const align = block.alignments[c];
    if (align) th.style.textAlign = align;
    appendInline(doc, th, cell, options);
    headRow.appendChild(th);
  });
  head.appendChild(headRow);
  table.appendChild(head);
  const body = doc.createElement('tbody');
  for (const row of block.rows) {
    const tr = doc.createElement('tr');
    row.forEach((cell, c) => {
      const td = doc.createElement('td');
      const align = block.alignments[c];
      if (align) td.style.textAlign = align;
      appendInline(doc, td, cell, options);
      tr.appendChild(td);
    });
    body.appendChild(tr);
  }
  table.appendChild(body);
  region.appendChild(table);
  return region;
}

type BlockWork = { kind: 'block'; block: BlockNode; parent: Node } | { kind: 'items'; list: ListBlock; element: HTMLElement; at: number };

/** Appends note blocks under `parent`; quotes and nested lists are walked with an explicit stack. */
export function appendBlocks(doc: Document, parent: Node, blocks: readonly BlockNode[], source: string, options: RichTextViewOptions = {}): void {
  const stack: BlockWork[] = [];
  const pushBlocks = (list: readonly BlockNode[], into: Node): void => {
    for (let i = list.length - 1; i >= 0; i--) stack.push({ kind: 'block', block: list[i] as BlockNode, parent: into });
  };
  pushBlocks(blocks, parent);
  while (stack.length > 0) {
    const work = stack[stack.length - 1] as BlockWork;
    if (work.kind === 'items') {
      const item = work.list.items[work.at];
      if (item === undefined) {
        stack.pop();
        continue;
      }
      work.at++;
      const li = listItemElement(doc, item, source, options);
      work.element.appendChild(li);
      for (let i = item.subLists.length - 1; i >= 0; i--) stack.push({ kind: 'block', block: item.subLists[i] as ListBlock, parent: li });
      continue;
    }
    stack.pop();
    const { block, parent: into } = work;
    switch (block.type) {
      case 'paragraph': {
        const p = doc.createElement('p');
        appendInline(doc, p, block.children, options);
        into.appendChild(p);
        break;
      }
      case 'heading': {
        const h = doc.createElement(`h${Math.min(6, Math.max(1, block.level))}`);
        appendInline(doc, h, block.children, options);
        into.appendChild(h);
        break;
      }
      case 'code': {
        const pre = doc.createElement('pre');
        const code = doc.createElement('code');
        if (block.lang !== '') code.dataset.lang = block.lang;
        code.textContent = block.value;
        pre.appendChild(code);
        into.appendChild(pre);
        break;
      }
      case 'math':
        into.appendChild(mathElement(doc, block.value, true, options.compact === true));
        break;
      case 'hr':
        into.appendChild(doc.createElement('hr'));
        break;
      case 'blockquote': {
        const quote = doc.createElement('blockquote');
        into.appendChild(quote);
        pushBlocks(block.blocks, quote);
        break;
      }
      case 'list': {
        const element = listElement(doc, block);
        into.appendChild(element);
        stack.push({ kind: 'items', list: block, element, at: 0 });
        break;
      }
      case 'table':
        into.appendChild(tableElement(doc, block, options));
        break;
    }
  }
}

/** A topic note: Markdown blocks, plain text, or the empty-note prompt. */
export function renderNote(doc: Document, note: { format: 'plain' | 'markdown'; text: string }, options: RichTextViewOptions = {}): HTMLElement {
  const element = doc.createElement('div');
  element.className = 'nodera-note';
  const canEdit = options.editable === true && !options.readOnly;
  if (note.text.replace(/\r\n?|\n/g, ' ').trim() === '') {
    if (canEdit) {
      const button = doc.createElement('button');
      button.type = 'button';
      button.className = 'nodera-note-empty';
      button.textContent = EMPTY_NOTE_BUTTON;
      button.addEventListener('click', () => options.onStartEditing?.());
      element.appendChild(button);
    } else {
      const p = doc.createElement('p');
      p.className = 'nodera-note-empty';
      p.textContent = EMPTY_NOTE_TEXT;
      element.appendChild(p);
    }
    return element;
  }
  if (note.format === 'plain') {
    element.classList.add('nodera-note-plain');
    element.textContent = note.text;
    if (!options.readOnly) element.addEventListener('dblclick', () => options.onStartEditing?.());
    return element;
  }
  appendBlocks(doc, element, parseMarkdown(note.text), note.text, options);
  return element;
}
