// The note of the primary topic in the side panel: its source as plain text, and the note drawn in
// full below it (formulas, links, task boxes that tick the right source line, tables, pictures).
// Typing goes into the document when it pauses and at the latest when the field is left or a
// command runs; everything typed while the field has focus is one undo step, as titles are.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { renderNote } from '../../canvas/index';
import { noteUndoGroup } from '../../editing/index';
import type { Note } from '../../model/index';
import type { EditorController } from './editor-controller';
import { TITLE_PAUSE_MS } from './editor-controller';
import { openTopicLink } from './open-link';

/** The note a text makes: none for blank text, else the format chosen. */
function noteOf(text: string, format: Note['format']): Note | null {
  return text.trim() === '' ? null : { format, text };
}

/** The note editor and preview of one topic; see the file comment. */
export function NotePanel({ controller, nodeId }: { controller: EditorController; nodeId: string }) {
  void controller.revision.value;
  const session = controller.session;
  const stored = session.kernel.getNode(session.sheetId, nodeId)?.note;
  const field = useRef<HTMLTextAreaElement>(null);
  const preview = useRef<HTMLDivElement>(null);
  const [draft, setDraft] = useState(stored?.text ?? '');
  const [format, setFormat] = useState<Note['format']>(stored?.format ?? 'markdown');
  const typed = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const latest = useRef({ draft, format, nodeId });
  latest.current = { draft, format, nodeId };

  // Typing not yet in the document goes in now; nothing is written when nothing was typed.
  const flush = () => {
    clearTimeout(timer.current);
    if (!typed.current) return;
    typed.current = false;
    const { draft: text, format: kind, nodeId: id } = latest.current;
    const node = session.kernel.getNode(session.sheetId, id);
    if (!node) return;
    const next = noteOf(text, kind);
    if ((node.note?.text ?? '') === (next?.text ?? '') && (node.note?.format ?? kind) === kind) return;
    const result = session.setNote(id, next);
    controller.say(result.ok ? null : result.message);
  };

  useEffect(() => controller.onFlush(flush), [controller]);
  // Another topic: what was typed for the last one is kept, and the field shows the new one's note.
  useEffect(() => {
    const note = session.kernel.getNode(session.sheetId, nodeId)?.note;
    setDraft(note?.text ?? '');
    setFormat(note?.format ?? 'markdown');
    return () => {
      flush();
      session.endFieldUndoGroup(noteUndoGroup(nodeId));
    };
  }, [nodeId]);
  // Undo, redo and other windows change the note under the field while nothing is pending.
  useEffect(() => {
    if (typed.current) return;
    if ((stored?.text ?? '') !== draft) setDraft(stored?.text ?? '');
    if (stored && stored.format !== format) setFormat(stored.format);
  }, [stored]);
  // Before the next key press: what the user types after Shift+Enter belongs in the note.
  useLayoutEffect(() => {
    if (controller.takePanelFocus()) field.current?.focus();
  }, [controller.panelFocus.value]);

  const input = (text: string) => {
    setDraft(text);
    latest.current = { ...latest.current, draft: text };
    typed.current = true;
    session.beginFieldUndoGroup(noteUndoGroup(nodeId));
    clearTimeout(timer.current);
    timer.current = setTimeout(flush, TITLE_PAUSE_MS);
  };

  const changeFormat = (kind: Note['format']) => {
    setFormat(kind);
    latest.current = { ...latest.current, format: kind };
    typed.current = true;
    flush();
  };

  // A task box ticked in the preview changes its source line: one undo step of its own.
  const toggled = (text: string) => {
    flush();
    session.endFieldUndoGroup(noteUndoGroup(nodeId));
    setDraft(text);
    latest.current = { ...latest.current, draft: text };
    typed.current = true;
    flush();
  };

  useLayoutEffect(() => {
    const host = preview.current;
    if (!host) return;
    host.replaceChildren(
      renderNote(document, { format, text: draft }, {
        editable: !session.readOnly,
        onNoteChange: toggled,
        onStartEditing: () => field.current?.focus(),
        openLink: (href) => void openTopicLink(href).then((refusal) => refusal !== null && controller.say(refusal)),
      }),
    );
  }, [draft, format, nodeId]);

  return (
    <section class="note-panel" aria-label="备注">
      <div class="note-panel-format" role="radiogroup" aria-label="备注格式">
        {(
          [
            ['markdown', 'Markdown'],
            ['plain', '纯文本'],
          ] as const
        ).map(([kind, label]) => (
          <label key={kind}>
            <input type="radio" name="note-format" checked={format === kind} onChange={() => changeFormat(kind)} />
            {label}
          </label>
        ))}
      </div>
      <textarea
        ref={field}
        class="note-panel-source"
        aria-label="备注内容"
        placeholder="在这里写备注：支持 Markdown、$公式$、- [ ] 待办"
        value={draft}
        readOnly={session.readOnly}
        onInput={(e) => input(e.currentTarget.value)}
        onBlur={() => {
          flush();
          session.endFieldUndoGroup(noteUndoGroup(nodeId));
        }}
      />
      <div class="note-panel-preview" ref={preview} aria-label="备注预览" />
    </section>
  );
}
