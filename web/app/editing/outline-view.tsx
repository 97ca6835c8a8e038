// The outline: an indented list of topic rows over the same document, selection and collapsed
// topics as the map. Only the rows in and near the visible band are in the DOM.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { renderTitle } from '../../canvas/index';
import type { OutlineRow } from '../../editing/index';
import type { EditorController } from './editor-controller';
import { useRowDrag } from './outline-row-drag';

/** The height of an outline row in pixels; the visible band is counted in rows. */
export const OUTLINE_ROW_HEIGHT = 30;
const OVERSCAN = 12;

function RowTitle({ title }: { title: string }) {
  const host = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const element = host.current;
    if (!element) return;
    element.replaceChildren(renderTitle(document, title));
  }, [title]);
  return <span class="outline-title" ref={host} />;
}

/** The outline of the current sheet, drawing the controller's view state. */
export function OutlineView({ controller, rows }: { controller: EditorController; rows: OutlineRow[] }) {
  const frame = useRef<HTMLDivElement>(null);
  const [band, setBand] = useState({ top: 0, height: 600 });
  const selection = new Set(controller.selection());
  const primary = controller.primary();
  const editing = controller.editingNodeId;
  const drag = useRowDrag(controller, frame, rows, OUTLINE_ROW_HEIGHT);
  const dropAt = drag.drop && drag.drop.place !== 'inside' ? rows.findIndex((r) => r.id === drag.drop!.overId) : -1;

  useEffect(() => {
    const element = frame.current;
    if (!element) return;
    const update = () => setBand({ top: element.scrollTop, height: element.clientHeight || 600 });
    update();
    element.addEventListener('scroll', update, { passive: true });
    const observer = new ResizeObserver(update);
    observer.observe(element);
    return () => {
      element.removeEventListener('scroll', update);
      observer.disconnect();
    };
  }, []);

  // Keep the primary row in view as the cursor moves.
  useLayoutEffect(() => {
    const element = frame.current;
    if (!element || primary === null) return;
    const index = rows.findIndex((r) => r.id === primary);
    if (index < 0) return;
    const top = index * OUTLINE_ROW_HEIGHT;
    if (top < element.scrollTop) element.scrollTop = top;
    else if (top + OUTLINE_ROW_HEIGHT > element.scrollTop + element.clientHeight) {
      element.scrollTop = top + OUTLINE_ROW_HEIGHT - element.clientHeight;
    }
  }, [primary, rows]);

  const first = Math.max(0, Math.floor(band.top / OUTLINE_ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(rows.length, Math.ceil((band.top + band.height) / OUTLINE_ROW_HEIGHT) + OVERSCAN);
  const visible = rows.slice(first, last);
  const found = controller.found.value;

  return (
    <div class="outline-frame" data-view="outline" role="tree" aria-label="大纲" tabIndex={0} ref={frame}>
      <div class="outline-sizer" style={{ height: `${rows.length * OUTLINE_ROW_HEIGHT}px` }}>
        {visible.map((row, i) => (
          <div
            key={row.id}
            class={`outline-row${editing === row.id ? ' outline-row--editing' : ''}${drag.dragging?.has(row.id) ? ' outline-row--dragging' : ''}${
              drag.drop?.place === 'inside' && drag.drop.overId === row.id ? ' outline-row--drop-target' : ''
            }${found?.set.has(row.id) ? (found.current === row.id ? ' outline-row--found outline-row--found-current' : ' outline-row--found') : ''}`}
            role="treeitem"
            data-node-id={row.id}
            aria-level={row.depth + 1}
            aria-selected={selection.has(row.id) ? 'true' : 'false'}
            aria-expanded={row.hasChildren ? (row.collapsed ? 'false' : 'true') : undefined}
            style={{ top: `${(first + i) * OUTLINE_ROW_HEIGHT}px`, paddingLeft: `${8 + row.depth * 22}px` }}
            onMouseDown={(event) => {
              if ((event.target as Element).closest('.outline-toggle')) return;
              event.preventDefault();
              frame.current?.focus({ preventScroll: true });
              if (event.shiftKey || event.ctrlKey || event.metaKey) controller.toggleSelected(row.id);
              // A press on a row of a multi-selection may start dragging all of it; a plain click narrows it.
              else if (!(selection.has(row.id) && selection.size > 1)) controller.select([row.id], false);
            }}
            onClick={(event) => {
              if (!drag.dragged() && !event.shiftKey && !event.ctrlKey && !event.metaKey && selection.size > 1) controller.select([row.id], false);
            }}
            onPointerDown={(event) => {
              if (!(event.target as Element).closest('.outline-toggle')) drag.onPointerDown(event, row);
            }}
            onContextMenu={(event) => {
              event.preventDefault();
              controller.openContextMenu({ kind: 'topic', id: row.id }, event.clientX, event.clientY);
            }}
            onDblClick={() => controller.startEditing(row.id)}
          >
            <button
              type="button"
              class="outline-toggle"
              tabIndex={-1}
              aria-label={row.collapsed ? '展开' : '折叠'}
              hidden={!row.hasChildren}
              onClick={() => controller.toggleCollapse(row.id)}
            >
              {row.collapsed ? '▸' : '▾'}
            </button>
            <RowTitle title={row.title} />
          </div>
        ))}
        {dropAt >= 0 && (
          <div
            class="outline-drop-mark"
            style={{
              top: `${(dropAt + (drag.drop!.place === 'after' ? 1 : 0)) * OUTLINE_ROW_HEIGHT - 1}px`,
              left: `${8 + rows[dropAt]!.depth * 22}px`,
            }}
          />
        )}
      </div>
    </div>
  );
}
