// The sheet tabs: choose a sheet, add one, copy one, rename one in place (double-click its tab or
// F2 on it), move one by dragging its tab (or Alt+Shift+Left/Right on it) and delete one after a
// confirmation (never the last: the document keeps one sheet).

import { useState } from 'preact/hooks';
import type { Sheet } from '../../model/index';
import { NEW_SHEET_TITLE, type EditorSession } from '../../editing/index';

/** A sheet's name as tabs and lists show it. */
export function sheetName(sheet: Pick<Sheet, 'title'>): string {
  return sheet.title.trim() === '' ? '未命名图页' : sheet.title;
}

/** The title of a sheet's copy. */
export function copyTitle(sheet: Pick<Sheet, 'title'>): string {
  return `${sheetName(sheet)} 副本`;
}

/** The drag type of a sheet tab, so that a tab is told apart from files or topics dragged over the tabs. */
const SHEET_DRAG = 'application/x-nodera-sheet';

/** Asks before a sheet goes; undo brings it back. */
export function confirmSheetDelete(sheet: Pick<Sheet, 'title'>): boolean {
  return window.confirm(`删除图页「${sheetName(sheet)}」及其全部节点？可以撤销。`);
}

/** The tabs of a document's sheets; every change goes through the session as one undo step. */
export function SheetTabs({
  session,
  sheets,
  activeId,
  onOpen,
  say,
}: {
  session: EditorSession;
  sheets: readonly Sheet[];
  activeId: string;
  onOpen: (sheetId: string) => void;
  say: (message: string | null) => void;
}) {
  const [renaming, setRenaming] = useState<{ id: string; title: string } | null>(null);
  const commit = () => {
    if (!renaming) return;
    setRenaming(null);
    const sheet = sheets.find((s) => s.id === renaming.id);
    if (!sheet || renaming.title === sheet.title) return;
    const result = session.renameSheet(renaming.id, renaming.title);
    say(result.ok ? null : result.message);
  };
  const remove = (sheet: Sheet) => {
    if (!confirmSheetDelete(sheet)) return;
    const result = session.deleteSheet(sheet.id);
    say(result.ok ? null : result.message);
    if (result.ok) onOpen(session.sheetId);
  };
  const duplicate = (sheet: Sheet) => {
    const result = session.duplicateSheet(sheet.id, copyTitle(sheet));
    say(result.ok ? null : result.message);
    if (result.ok) onOpen(session.sheetId);
  };
  const move = (sheetId: string, index: number) => {
    const result = session.moveSheet(sheetId, index);
    say(result.ok ? null : result.message);
  };
  /** Where a tab dropped on `target` goes: before it over its left half, after it over its right half. */
  const dropOn = (event: DragEvent, target: Sheet) => {
    const dragged = event.dataTransfer?.getData(SHEET_DRAG);
    if (!dragged || dragged === target.id) return;
    event.preventDefault();
    const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
    const others = sheets.filter((s) => s.id !== dragged);
    const at = others.findIndex((s) => s.id === target.id) + (event.clientX > box.left + box.width / 2 ? 1 : 0);
    move(dragged, at);
  };
  const create = () => {
    const result = session.createSheet(NEW_SHEET_TITLE);
    say(result.ok ? null : result.message);
    if (result.ok) onOpen(session.sheetId);
  };
  return (
    <div class="workspace-tabs" role="tablist" aria-label="图页">
      {sheets.map((s) =>
        renaming?.id === s.id ? (
          <input
            key={s.id}
            class="workspace-tab-rename"
            aria-label="图页名称"
            value={renaming.title}
            ref={(el) => el?.focus()}
            onInput={(e) => setRenaming({ id: s.id, title: e.currentTarget.value })}
            onKeyDown={(e) => {
              e.stopPropagation();
              if (e.key === 'Enter') commit();
              if (e.key === 'Escape') setRenaming(null);
            }}
            onBlur={commit}
          />
        ) : (
          <span
            key={s.id}
            class="workspace-tab-wrap"
            onDragOver={(e) => {
              if (e.dataTransfer?.types.includes(SHEET_DRAG)) e.preventDefault();
            }}
            onDrop={(e) => dropOn(e, s)}
          >
            <button
              type="button"
              role="tab"
              class="workspace-tab"
              aria-selected={s.id === activeId ? 'true' : 'false'}
              data-sheet-id={s.id}
              title="双击或按 F2 重命名，拖动或按 Alt+Shift+←/→ 调整顺序"
              draggable
              onDragStart={(e) => {
                e.dataTransfer?.setData(SHEET_DRAG, s.id);
                if (e.dataTransfer) e.dataTransfer.effectAllowed = 'move';
              }}
              onClick={() => onOpen(s.id)}
              onDblClick={() => setRenaming({ id: s.id, title: s.title })}
              onKeyDown={(e) => {
                if (e.key === 'F2') {
                  e.preventDefault();
                  e.stopPropagation();
                  setRenaming({ id: s.id, title: s.title });
                }
                if (e.altKey && e.shiftKey && (e.key === 'ArrowLeft' || e.key === 'ArrowRight')) {
                  e.preventDefault();
                  e.stopPropagation();
                  const at = sheets.findIndex((t) => t.id === s.id) + (e.key === 'ArrowLeft' ? -1 : 1);
                  if (at >= 0 && at < sheets.length) move(s.id, at);
                }
              }}
            >
              {sheetName(s)}
            </button>
            {s.id === activeId && (
              <button type="button" class="workspace-tab-delete" aria-label={`复制图页 ${sheetName(s)}`} title="复制图页" onClick={() => duplicate(s)}>
                复制
              </button>
            )}
            {s.id === activeId && sheets.length > 1 && (
              <button type="button" class="workspace-tab-delete" aria-label={`删除图页 ${sheetName(s)}`} onClick={() => remove(s)}>
                ×
              </button>
            )}
          </span>
        ),
      )}
      <button type="button" class="workspace-tab-add" aria-label="新建图页" title="新建图页" onClick={create}>
        +
      </button>
    </div>
  );
}
