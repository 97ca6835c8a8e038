// The in-place editor of a relation's label or a boundary's or summary's title, placed over what
// the map shows of it. Enter or leaving the field applies the text (one undo step); Escape drops it.

import { useLayoutEffect, useRef } from 'preact/hooks';
import type { EditorController } from './editor-controller';

/** Where the map shows an item: its label or title box when drawn, else its shape. */
function itemElement(host: HTMLElement, kind: string, id: string): Element | null {
  const attr = `data-${kind}-id="${CSS.escape(id)}"`;
  return host.querySelector(`.map-relation-label[${attr}], .map-boundary-title[${attr}], .map-summary[${attr}]`) ?? host.querySelector(`.map-svg [${attr}]`);
}

/** The in-place editor; shown only while `controller.itemEditing` is set. */
export function ItemTitleEditor({ controller, container }: { controller: EditorController; container: () => HTMLElement | null }) {
  const input = useRef<HTMLInputElement>(null);
  const editing = controller.itemEditing.value;
  const key = editing ? `${editing.item.kind}:${editing.item.id}` : null;

  useLayoutEffect(() => {
    const element = input.current;
    const host = container();
    if (!element || !host || !editing) return;
    element.value = editing.draft;
    const target = itemElement(host, editing.item.kind, editing.item.id);
    const box = target?.getBoundingClientRect();
    const hostBox = host.getBoundingClientRect();
    if (box) {
      // A relation without a label is edited at its middle; a group at its top-left corner.
      const centred = editing.item.kind === 'relation';
      element.style.left = `${(centred ? box.left + box.width / 2 - 72 : box.left) - hostBox.left}px`;
      element.style.top = `${(centred ? box.top + box.height / 2 - 13 : box.top) - hostBox.top}px`;
    }
    element.focus({ preventScroll: true });
    element.select();
  }, [key]);

  if (!editing) return null;
  return (
    <input
      ref={input}
      class="item-title-editor"
      type="text"
      role="textbox"
      aria-label={editing.item.kind === 'relation' ? '关系标签' : editing.item.kind === 'boundary' ? '外框标题' : '概要标题'}
      placeholder={editing.item.kind === 'relation' ? '标签' : editing.item.kind === 'summary' ? '概要' : '外框标题'}
      spellcheck={false}
      onInput={(e) => {
        const current = controller.itemEditing.value;
        if (current) controller.itemEditing.value = { ...current, draft: (e.currentTarget as HTMLInputElement).value };
      }}
      onKeyDown={(e) => {
        if (e.isComposing || e.keyCode === 229) return;
        if (e.key === 'Enter') controller.endItemEditing(true);
        else if (e.key === 'Escape') controller.endItemEditing(false);
        else return;
        e.preventDefault();
        e.stopPropagation();
      }}
      onBlur={() => controller.endItemEditing(true)}
    />
  );
}
