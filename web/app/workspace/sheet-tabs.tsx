// The sheet tabs: choose a sheet, add one, copy one, rename one in place (double-click its tab or
// F2 on it) and delete one after a confirmation (never the last: the document keeps one sheet).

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
          <span key={s.id} class="workspace-tab-wrap">
            <button
              type="button"
              role="tab"
              class="workspace-tab"
              aria-selected={s.id === activeId ? 'true' : 'false'}
              data-sheet-id={s.id}
              title="双击或按 F2 重命名"
              onClick={() => onOpen(s.id)}
              onDblClick={() => setRenaming({ id: s.id, title: s.title })}
              onKeyDown={(e) => {
                if (e.key === 'F2') {
                  e.preventDefault();
                  e.stopPropagation();
                  setRenaming({ id: s.id, title: s.title });
                }
              }}
            >
              {sheetName(s)}
            </button>
            {s.id === activeId && (
              <button type="button" class="workspace-tab-delete" aria-label={`复制图页 ${sheetName(s)}`} title="复制图页" onClick={() => duplicate(s)}>
                ⧉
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
