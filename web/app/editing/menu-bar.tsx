// The editor's menus, derived from the catalogue.

import { useState } from 'preact/hooks';
import { buildMenus, catalogueForPreset, formatBinding } from '../../editing/index';
import type { EditorController } from './editor-controller';

/** The editor's menu bar; each item runs its command through the controller. */
export function MenuBar({ controller }: { controller: EditorController }) {
  const [open, setOpen] = useState<string | null>(null);
  const menus = buildMenus(catalogueForPreset(controller.preset));
  return (
    <div class="editing-menubar" role="menubar" aria-label="编辑菜单">
      {menus.map((menu) => (
        <div class="editing-menu" key={menu.id}>
          <button
            type="button"
            role="menuitem"
            aria-haspopup="menu"
            aria-expanded={open === menu.id ? 'true' : 'false'}
            onMouseDown={(e) => e.preventDefault()}
            onClick={() => setOpen(open === menu.id ? null : menu.id)}
          >
            {menu.label}
          </button>
          {open === menu.id && (
            <div class="editing-menu-list" role="menu" aria-label={menu.label}>
              {menu.items.map((item) => (
                <button
                  type="button"
                  role="menuitem"
                  key={item.commandId}
                  data-command-id={item.commandId}
                  onMouseDown={(e) => e.preventDefault()}
                  onClick={() => {
                    setOpen(null);
                    controller.run(item.commandId);
                  }}
                >
                  <span>{item.label}</span>
                  {item.binding && <kbd>{formatBinding(item.binding, controller.platform)}</kbd>}
                </button>
              ))}
            </div>
          )}
        </div>
      ))}
    </div>
  );
}
