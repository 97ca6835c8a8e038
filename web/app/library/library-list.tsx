// The library's rows as a list or a grid of cards, drawing only the rows in view (thousands of rows
// scroll as cheaply as a screenful). Each row opens its document on click or Enter and has a menu
// of actions; Up and Down move between rows, also to ones not yet drawn.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { LibraryViewMode } from '../../persistence/index';
import type { LibraryRow } from './library-rows';
import { shownTitle } from './library-rows';
import { visibleWindow } from './visible-window';

/** One action of a row's menu. */
export interface RowAction {
  label: string;
  run: () => void;
  danger?: boolean;
}

/** What a row shows besides its title. */
export interface RowDecoration {
  pinned: boolean;
  groupName?: string;
  /** Content hits under the row: a path and the topic, each opening the document on it. */
  hits?: ReadonlyArray<{ key: string; text: string; open: () => void }>;
}

const LINE_HEIGHT = { list: 52, grid: 132 } as const;
const CARD_WIDTH = 220;

function formatUpdated(updatedAt: string): string {
  const time = Date.parse(updatedAt);
  if (Number.isNaN(time)) return '';
  const date = new Date(time);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** The rows of the library; see the file comment. */
export function LibraryList({
  rows,
  mode,
  decorate,
  actionsOf,
  onOpen,
}: {
  rows: readonly LibraryRow[];
  mode: LibraryViewMode;
  decorate: (row: LibraryRow) => RowDecoration;
  actionsOf: (row: LibraryRow) => RowAction[];
  onOpen: (row: LibraryRow) => void;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const [viewport, setViewport] = useState({ top: 0, height: 600, width: 800 });
  const [menuFor, setMenuFor] = useState<string | null>(null);
  const [active, setActive] = useState(0);
  const hasHits = rows.some((row) => (decorate(row).hits?.length ?? 0) > 0);
  // Rows with content hits vary in height, and there are few of them: those lists are drawn whole.
  const lineHeight = LINE_HEIGHT[mode];
  const perLine = mode === 'grid' ? Math.max(1, Math.floor(viewport.width / CARD_WIDTH)) : 1;

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const measure = () => setViewport({ top: element.scrollTop, height: element.clientHeight, width: element.clientWidth });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    element.addEventListener('scroll', measure, { passive: true });
    return () => {
      observer.disconnect();
      element.removeEventListener('scroll', measure);
    };
  }, []);
  useEffect(() => setActive((index) => Math.min(index, Math.max(0, rows.length - 1))), [rows.length]);

  const window = hasHits ? { start: 0, end: rows.length } : visibleWindow(viewport.top, viewport.height, lineHeight, rows.length, perLine);
  const lines = Math.ceil(rows.length / perLine);

  const focusRow = (index: number) => {
    const element = scroller.current;
    if (!element || rows.length === 0) return;
    const next = Math.max(0, Math.min(rows.length - 1, index));
    setActive(next);
    if (!hasHits) {
      const top = Math.floor(next / perLine) * lineHeight;
      if (top < element.scrollTop) element.scrollTop = top;
      else if (top + lineHeight > element.scrollTop + element.clientHeight) element.scrollTop = top + lineHeight - element.clientHeight;
    }
    requestAnimationFrame(() => element.querySelector<HTMLElement>(`[data-row-index="${next}"] .library-row-open`)?.focus());
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (menuFor !== null || !(event.target instanceof HTMLElement) || !event.target.classList.contains('library-row-open')) return;
    const step = { ArrowDown: perLine, ArrowUp: -perLine, ArrowRight: mode === 'grid' ? 1 : 0, ArrowLeft: mode === 'grid' ? -1 : 0, Home: -rows.length, End: rows.length }[event.key];
    if (!step) return;
    event.preventDefault();
    focusRow(active + step);
  };

  const drawn: preact.JSX.Element[] = [];
  for (let index = window.start; index < window.end; index += 1) {
    const row = rows[index]!;
    const decoration = decorate(row);
    const line = Math.floor(index / perLine);
    const style = hasHits ? undefined : { top: `${line * lineHeight}px`, left: mode === 'grid' ? `${(index % perLine) * CARD_WIDTH}px` : '0', height: `${lineHeight}px` };
    drawn.push(
      <div
        key={row.id}
        class={`library-row library-row--${mode}${hasHits ? ' library-row--flow' : ''}`}
        role="listitem"
        data-document-id={row.id}
        data-row-index={index}
        data-pinned={decoration.pinned ? 'true' : undefined}
        style={style}
      >
        <button type="button" class="library-row-open" tabIndex={index === active ? 0 : -1} onFocus={() => setActive(index)} onClick={() => onOpen(row)}>
          <span class="library-row-title">{shownTitle(row.title)}</span>
          <span class="library-row-meta">
            {decoration.pinned && <span class="library-badge">已置顶</span>}
            {row.isBuiltinExample && <span class="library-badge">示例</span>}
            {decoration.groupName && <span class="library-badge">{decoration.groupName}</span>}
            <span>{formatUpdated(row.updatedAt)}</span>
          </span>
        </button>
        <button
          type="button"
          class="library-row-menu-button"
          aria-label={`${shownTitle(row.title)} 的更多操作`}
          aria-haspopup="menu"
          aria-expanded={menuFor === row.id ? 'true' : 'false'}
          onClick={() => setMenuFor(menuFor === row.id ? null : row.id)}
        >
          ⋯
        </button>
        {menuFor === row.id && <RowMenu actions={actionsOf(row)} onClose={() => setMenuFor(null)} />}
        {decoration.hits && decoration.hits.length > 0 && (
          <ul class="library-hits" aria-label="正文匹配">
            {decoration.hits.map((hit) => (
              <li key={hit.key}>
                <button type="button" class="library-hit" onClick={hit.open}>
                  {hit.text}
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>,
    );
  }

  return (
    <div class="library-scroller" ref={scroller} onKeyDown={onKeyDown}>
      <div class="library-rows" role="list" aria-label="文档" style={hasHits ? undefined : { height: `${lines * lineHeight}px` }}>
        {drawn}
      </div>
    </div>
  );
}

function RowMenu({ actions, onClose }: { actions: RowAction[]; onClose: () => void }) {
  const menu = useRef<HTMLDivElement>(null);
  useEffect(() => {
    menu.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    const away = (event: PointerEvent) => {
      if (!menu.current?.parentElement?.contains(event.target as Node)) onClose();
    };
    document.addEventListener('pointerdown', away);
    return () => document.removeEventListener('pointerdown', away);
  }, []);
  const onKeyDown = (event: KeyboardEvent) => {
    const items = [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
    const at = items.indexOf(document.activeElement as HTMLElement);
    if (event.key === 'Escape') onClose();
    else if (event.key === 'ArrowDown') items[(at + 1) % items.length]?.focus();
    else if (event.key === 'ArrowUp') items[(at - 1 + items.length) % items.length]?.focus();
    else return;
    event.preventDefault();
    event.stopPropagation();
  };
  return (
    <div class="library-row-menu" role="menu" ref={menu} onKeyDown={onKeyDown}>
      {actions.map((action) => (
        <button
          key={action.label}
          type="button"
          role="menuitem"
          class={action.danger ? 'library-danger' : undefined}
          onClick={() => {
            onClose();
            action.run();
          }}
        >
          {action.label}
        </button>
      ))}
    </div>
  );
}
