// The one title editor of the window. It is moved over the topic being edited (a box on the map
// or a row of the outline) rather than recreated, and hands input-method composition over to the
// controller so that no command fires while a composition runs.

import { useLayoutEffect, useRef } from 'preact/hooks';
import type { EditorController } from './editor-controller';

/** The one title editor, placed over the topic being edited. */
export function TitleEditor({ controller, container }: { controller: EditorController; container: () => HTMLElement | null }) {
  const input = useRef<HTMLInputElement>(null);
  const editing = controller.editingNodeId;
  const draft = controller.draft.value;
  void controller.revision.value;

  // The stable element keeps its value in step with the draft without resetting the caret.
  useLayoutEffect(() => {
    const element = input.current;
    if (element && element.value !== draft) element.value = draft;
  }, [draft, editing]);

  useLayoutEffect(() => {
    const element = input.current;
    const host = container();
    if (!element || !host) return;
    if (!editing) {
      element.style.display = 'none';
      return;
    }
    const place = () => {
      const target = host.querySelector<HTMLElement>(
        `[data-view] [data-node-id="${CSS.escape(editing)}"] .outline-title, [data-view="mindmap"] [data-node-id="${CSS.escape(editing)}"]`,
      );
      const hostRect = host.getBoundingClientRect();
      const rect = target?.getBoundingClientRect();
      element.style.display = 'block';
      if (rect) {
        element.style.left = `${rect.left - hostRect.left}px`;
        element.style.top = `${rect.top - hostRect.top}px`;
        // The box on the map catches up when typing pauses; the editor grows with the text at once.
        element.style.width = `max(${Math.max(rect.width, 160)}px, ${element.value.length + 3}em)`;
        element.style.height = `${Math.max(rect.height, 26)}px`;
      }
    };
    place();
    const frame = requestAnimationFrame(place);
    if (document.activeElement !== element) element.focus({ preventScroll: true });
    return () => cancelAnimationFrame(frame);
  });

  return (
    <input
      ref={input}
      class="title-editor"
      type="text"
      role="textbox"
      aria-label="主题标题"
      aria-multiline="false"
      spellcheck={false}
      style={{ display: 'none' }}
      onInput={(event) => controller.input((event.currentTarget as HTMLInputElement).value)}
      onCompositionStart={() => controller.compositionStart(editing)}
      onCompositionUpdate={(event) => controller.compositionUpdate((event as CompositionEvent).data ?? '')}
      onCompositionEnd={(event) => {
        controller.compositionEnd((event as CompositionEvent).data ?? '');
        controller.input((event.currentTarget as HTMLInputElement).value);
      }}
      onBlur={() => {
        // Leaving the field ends its undo group; focus moving to a dialog of the editor keeps it.
        if (controller.editingNodeId && !controller.dialogOpen()) {
          setTimeout(() => {
            if (document.activeElement !== input.current) controller.commitEditing();
          }, 0);
        }
      }}
    />
  );
}
