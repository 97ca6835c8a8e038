// Dragging rows in the outline: a press on a row that moves past a small threshold drags that
// row (or the selection it belongs to); the place of the drop is marked as the pointer moves, and
// letting go moves the branches there in one undo step. Escape or a lost pointer capture ends the
// drag with no change.

import { useEffect, useRef, useState } from 'preact/hooks';
import type { RefObject } from 'preact';
import { draggedRows, rowDropTarget, type OutlineRow, type RowDrop } from '../../editing/index';
import type { EditorController } from './editor-controller';

/** How far (in screen pixels) a press must move before it drags. */
const THRESHOLD = 4;

interface RowPress {
  pointerId: number;
  x: number;
  y: number;
  id: string;
  ids: string[] | null;
  excluded: Set<string>;
}

/** What the outline shows of a running drag, and the handler that starts one. */
export interface RowDrag {
  /** Where the dragged rows would land, while a drag runs. */
  drop: RowDrop | null;
  /** The dragged rows and everything under them, while a drag runs. */
  dragging: ReadonlySet<string> | null;
  onPointerDown(event: PointerEvent, row: OutlineRow): void;
  /** Whether the last press ended as a drag (its click is then not a selection). */
  dragged(): boolean;
}

/** Row dragging for the outline frame; `rowHeight` places the pointer on a row. */
export function useRowDrag(controller: EditorController, frame: RefObject<HTMLDivElement>, rows: OutlineRow[], rowHeight: number): RowDrag {
  const press = useRef<RowPress | null>(null);
  const [drop, setDrop] = useState<RowDrop | null>(null);
  const [dragging, setDragging] = useState<ReadonlySet<string> | null>(null);
  const lastWasDrag = useRef(false);
  const rowsRef = useRef(rows);
  rowsRef.current = rows;

  useEffect(() => {
    const element = frame.current;
    if (!element) return;
    const end = () => {
      const p = press.current;
      press.current = null;
      setDrop(null);
      setDragging(null);
      if (p && element.hasPointerCapture(p.pointerId)) element.releasePointerCapture(p.pointerId);
      return p !== null && p.ids !== null;
    };
    const target = (event: PointerEvent, p: RowPress): RowDrop | null => {
      const box = element.getBoundingClientRect();
      const y = event.clientY - box.top + element.scrollTop;
      const at = Math.floor(y / rowHeight);
      return rowDropTarget(rowsRef.current, at, y / rowHeight - at, p.excluded);
    };
    const onMove = (event: PointerEvent) => {
      const p = press.current;
      if (!p || event.pointerId !== p.pointerId) return;
      if (p.ids === null) {
        if (Math.hypot(event.clientX - p.x, event.clientY - p.y) < THRESHOLD) return;
        const selection = controller.selection();
        p.ids = selection.includes(p.id) ? [...selection] : [p.id];
        p.excluded = draggedRows(rowsRef.current, p.ids);
        setDragging(p.excluded);
        element.setPointerCapture(p.pointerId);
      }
      setDrop(target(event, p));
    };
    const onUp = (event: PointerEvent) => {
      const p = press.current;
      if (!p || event.pointerId !== p.pointerId) return;
      const landing = p.ids ? target(event, p) : null;
      lastWasDrag.current = p.ids !== null;
      end();
      if (p.ids && landing) controller.moveTopics(p.ids, landing.parentId, landing.index);
    };
    const onCancel = (event: PointerEvent) => {
      if (press.current && event.pointerId === press.current.pointerId) end();
    };
    element.addEventListener('pointermove', onMove);
    element.addEventListener('pointerup', onUp);
    element.addEventListener('pointercancel', onCancel);
    element.addEventListener('lostpointercapture', onCancel);
    const stop = controller.onCancelGesture(end);
    return () => {
      stop();
      element.removeEventListener('pointermove', onMove);
      element.removeEventListener('pointerup', onUp);
      element.removeEventListener('pointercancel', onCancel);
      element.removeEventListener('lostpointercapture', onCancel);
    };
  }, [controller]);

  return {
    drop,
    dragging,
    dragged: () => lastWasDrag.current,
    onPointerDown(event, row) {
      lastWasDrag.current = false;
      if (event.button !== 0 || (row.depth === 0 && row.parentId === null)) return;
      press.current = { pointerId: event.pointerId, x: event.clientX, y: event.clientY, id: row.id, ids: null, excluded: new Set() };
    },
  };
}
