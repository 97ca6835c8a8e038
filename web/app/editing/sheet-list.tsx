// The list of sheets for the keyboard ("管理图页"): Up and Down move, Alt+Up and Alt+Down move the
// sheet itself one place, Enter shows the sheet, F2 renames it in place, Delete removes it after a
// confirmation (never the last), Escape closes;
// the buttons below also add and copy sheets.

import { useEffect, useRef, useState } from 'preact/hooks';
import type { JSX } from 'preact';
import { confirmSheetDelete, copyTitle, sheetName } from '../workspace/sheet-tabs';
import type { EditorController } from './editor-controller';
import { useEscape } from './use-escape';

/** The sheet list dialog; see the file comment. */
export function SheetList({ controller }: { controller: EditorController }) {
  void controller.revision.value;
  const session = controller.session;
  const sheets = session.document.sheets;
  const [active, setActive] = useState(Math.max(0, sheets.findIndex((s) => s.id === session.sheetId)));
  const [renaming, setRenaming] = useState<string | null>(null);
  const list = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  // Focus on the list, or on the name being typed.
  useEffect(() => (renaming === null ? list.current : field.current)?.focus(), [renaming === null]);
  const close = () => {
    if (renaming !== null) {
      setRenaming(null);
      return;
    }
    controller.sheetsOpen.value = false;
    controller.focusViewSoon();
  };
  useEscape(close);
  const at = Math.min(active, sheets.length - 1);
  const sheet = sheets[at]!;
  const open = (id: string) => {
    controller.sheetsOpen.value = false;
    controller.openSheet(id);
    controller.focusViewSoon();
  };
  const remove = () => {
    if (sheets.length < 2 || !confirmSheetDelete(sheet)) return;
    const result = session.deleteSheet(sheet.id);
    controller.say(result.ok ? null : result.message);
    if (result.ok) controller.openSheet(session.sheetId);
  };
  const duplicate = () => {
    const result = session.duplicateSheet(sheet.id, copyTitle(sheet));
    controller.say(result.ok ? null : result.message);
    if (result.ok) open(session.sheetId);
  };
  const rename = (title: string) => {
    setRenaming(null);
    if (title === sheet.title) return;
    const result = session.renameSheet(sheet.id, title);
    controller.say(result.ok ? null : result.message);
  };
  const shift = (by: number) => {
    const to = at + by;
    if (to < 0 || to >= sheets.length) return;
    const result = session.moveSheet(sheet.id, to);
    controller.say(result.ok ? null : result.message);
    if (result.ok) setActive(to);
  };
  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLElement>) => {
    if (renaming !== null) return;
    if (event.altKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
      event.preventDefault();
      shift(event.key === 'ArrowUp' ? -1 : 1);
      return;
    }
    const keys: Record<string, () => void> = {
      ArrowUp: () => setActive(Math.max(0, at - 1)),
      ArrowDown: () => setActive(Math.min(sheets.length - 1, at + 1)),
      Enter: () => open(sheet.id),
      F2: () => setRenaming(sheet.title),
      Delete: remove,
    };
    const act = keys[event.key];
    if (!act) return;
    event.preventDefault();
    act();
  };
  return (
    <div class="editing-modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && close()}>
      <div class="command-palette sheet-list" role="dialog" aria-modal="true" aria-label="管理图页">
        <div
          class="command-palette-list"
          role="listbox"
          aria-label="图页"
          tabIndex={0}
          aria-activedescendant={`sheet-${at}`}
          ref={list}
          onKeyDown={onKeyDown}
        >
          {sheets.map((s, i) =>
            renaming !== null && i === at ? (
              <input
                key={s.id}
                class="sheet-list-rename"
                aria-label="图页名称"
                value={renaming}
                ref={field}
                onInput={(e) => setRenaming(e.currentTarget.value)}
                onKeyDown={(e) => {
                  // The list around the field must not take the same Enter as "open".
                  e.stopPropagation();
                  if (e.key === 'Enter') rename(renaming);
                }}
                onBlur={() => rename(renaming)}
              />
            ) : (
              <div
                key={s.id}
                id={`sheet-${i}`}
                role="option"
                class="command-palette-item"
                aria-selected={i === at ? 'true' : 'false'}
                onMouseEnter={() => setActive(i)}
                onClick={() => open(s.id)}
              >
                <span>{sheetName(s)}</span>
                {s.id === session.sheetId && <small>当前</small>}
              </div>
            ),
          )}
        </div>
        <p class="sheet-list-help">↑↓ 选择 · Alt+↑↓ 移动 · Enter 打开 · F2 重命名 · Delete 删除 · Esc 关闭</p>
        <div class="sheet-list-actions">
          <button type="button" onClick={() => controller.run('sheet.create') && close()}>
            新建图页
          </button>
          <button type="button" onClick={duplicate}>
            复制
          </button>
          <button type="button" onClick={() => setRenaming(sheet.title)}>
            重命名
          </button>
          <button type="button" disabled={sheets.length < 2} onClick={remove}>
            删除
          </button>
        </div>
      </div>
    </div>
  );
}
