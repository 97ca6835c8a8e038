// The context menu of the map and the outline: the catalogue commands that apply to what was
// pressed (a topic, several, a relation, a boundary, a summary or the empty canvas), grouped, with
// their keys. Arrow keys, Home and End move through it, Enter runs, Escape or a press outside closes.

import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { catalogueForPreset, contextMenu, formatBinding } from '../../editing/index';
import type { EditorController, OpenContextMenu } from './editor-controller';

/** The open context menu, placed at its point and kept inside the window. */
export function ContextMenu({ controller, menu }: { controller: EditorController; menu: OpenContextMenu }) {
  const sections = contextMenu(menu.target, catalogueForPreset(controller.preset));
  const list = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ left: menu.x, top: menu.y });

  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    const box = element.getBoundingClientRect();
    setPlace({
      left: Math.max(4, Math.min(menu.x, window.innerWidth - box.width - 4)),
      top: Math.max(4, Math.min(menu.y, window.innerHeight - box.height - 4)),
    });
    element.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, [menu]);

  const items = () => [...(list.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
  const run = (commandId: string) => {
    controller.closeContextMenu();
    queueMicrotask(() => controller.run(commandId));
  };

  return (
    <div class="context-menu-backdrop" onMouseDown={(e) => e.target === e.currentTarget && controller.closeContextMenu()} onContextMenu={(e) => e.preventDefault()}>
      <div
        ref={list}
        class="context-menu"
        role="menu"
        aria-label="上下文菜单"
        style={{ left: `${place.left}px`, top: `${place.top}px` }}
        onKeyDown={(e) => {
          const all = items();
          const at = all.indexOf(document.activeElement as HTMLElement);
          if (e.key === 'ArrowDown') all[(at + 1) % all.length]?.focus();
          else if (e.key === 'ArrowUp') all[(at - 1 + all.length) % all.length]?.focus();
          else if (e.key === 'Home') all[0]?.focus();
          else if (e.key === 'End') all[all.length - 1]?.focus();
          else if (e.key === 'Escape' || e.key === 'Tab') controller.closeContextMenu();
          else return;
          e.preventDefault();
          e.stopPropagation();
        }}
      >
        {sections.map((section) => (
          <div class="context-menu-section" role="group" aria-label={section.label} key={section.label}>
            {section.items.map((item) => (
              <button
                type="button"
                role="menuitem"
                tabIndex={-1}
                key={item.commandId}
                data-command-id={item.commandId}
                class={item.risk === 'medium' ? 'context-menu-item context-menu-item--risk' : 'context-menu-item'}
                onClick={() => run(item.commandId)}
              >
                <span>{item.label}</span>
                {item.binding && <kbd>{formatBinding(item.binding, controller.platform)}</kbd>}
              </button>
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}
