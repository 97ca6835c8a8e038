// The shortcut help sheet for the current view and key preset.

import { useEffect, useRef } from 'preact/hooks';
import {
  DEFAULT_PRESET,
  GROUP_LABELS,
  PALETTE_GROUP_ORDER,
  STANDARD_PRESET,
  formatBinding,
  shortcutsFor,
  writeKeymapPreset,
} from '../../editing/index';
import type { EditorController } from './editor-controller';
import { localStorageOrUndefined } from './local-storage';

/** The shortcuts of the current view and key preset; closing it hands focus back to the view. */
export function ShortcutSheet({ controller }: { controller: EditorController }) {
  const dialog = useRef<HTMLDivElement>(null);
  const entries = shortcutsFor(controller.view.value, controller.preset);
  useEffect(() => dialog.current?.focus(), []);
  const close = () => {
    controller.sheetOpen.value = false;
    controller.focusViewSoon();
  };
  return (
    <div class="editing-modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && close()}>
      <div
        class="shortcut-sheet"
        role="dialog"
        aria-modal="true"
        aria-label="快捷键速查"
        tabIndex={-1}
        ref={dialog}
        onKeyDown={(e) => {
          if (e.key === 'Escape') {
            e.preventDefault();
            e.stopPropagation();
            close();
          }
        }}
      >
        <h2>快捷键速查</h2>
        <fieldset class="shortcut-presets">
          <legend>键位预设</legend>
          {[
            [DEFAULT_PRESET, '默认：Tab 新建子节点或降级'],
            [STANDARD_PRESET, '标准：Tab 移出编辑器'],
          ].map(([preset, label]) => (
            <label key={preset}>
              <input
                type="radio"
                name="keymap-preset"
                checked={controller.preset === preset}
                onChange={() => {
                  controller.presetName.value = preset!;
                  if (!writeKeymapPreset(localStorageOrUndefined(), preset!)) controller.say('键位预设未能保存，仅在本窗口生效');
                }}
              />
              {label}
            </label>
          ))}
        </fieldset>
        {PALETTE_GROUP_ORDER.map((group) => {
          const list = entries.filter((e) => e.group === group);
          if (list.length === 0) return null;
          return (
            <section key={group}>
              <h3>{GROUP_LABELS[group]}</h3>
              <dl>
                {list.map((entry) => (
                  <div key={`${entry.commandId}:${entry.binding.key}`} class="shortcut-entry">
                    <dt>{entry.title}</dt>
                    <dd>
                      <kbd>{formatBinding(entry.binding, controller.platform)}</kbd>
                    </dd>
                  </div>
                ))}
              </dl>
            </section>
          );
        })}
        <button type="button" onClick={close}>
          关闭
        </button>
      </div>
    </div>
  );
}
