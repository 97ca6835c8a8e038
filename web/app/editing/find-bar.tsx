// The find bar over the map and the outline (Mod+F): matches as the user types, the count,
// next and previous (Enter, Shift+Enter), the matches marked on the map, in the minimap and in the
// outline, the current one revealed; Escape closes it and gives focus back to the view.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { noteSummary } from '../../layout/index';
import { findInSheet, revealFound } from '../../editing/index';
import type { Note } from '../../model/index';
import type { EditorController } from './editor-controller';

/** Plain note texts by note record: a note is read again only after it changed. */
const noteTexts = new WeakMap<Note, string>();

function notePlainText(note: Note): string {
  let text = noteTexts.get(note);
  if (text === undefined) {
    text = note.format === 'plain' ? note.text : noteSummary(note.text);
    noteTexts.set(note, text);
  }
  return text;
}

/** The find bar while it is shown; see the file comment. */
export function FindBar({ controller }: { controller: EditorController }) {
  const field = useRef<HTMLInputElement>(null);
  const [query, setQuery] = useState('');
  const [index, setIndex] = useState(0);
  const revision = controller.revision.value;
  const sheet = controller.sheet;
  const matches = useMemo(() => findInSheet(sheet, query, notePlainText), [query, revision, sheet.id]);
  const current = matches.length === 0 ? null : matches[Math.min(index, matches.length - 1)]!;

  // Before the next key press: what the user types after Mod+F is the query.
  useLayoutEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, [controller.findFocus.value]);
  useEffect(() => {
    controller.found.value = { ids: matches, set: new Set(matches), current };
  }, [matches, current]);
  useEffect(() => () => void (controller.found.value = null), []);
  // Typing shows the first match at once.
  useEffect(() => {
    if (matches[0] !== undefined) revealFound(controller, matches[0]);
  }, [query]);

  const go = (step: number) => {
    if (matches.length === 0) return;
    const next = (Math.min(index, matches.length - 1) + step + matches.length) % matches.length;
    setIndex(next);
    revealFound(controller, matches[next]!);
  };
  const close = () => {
    controller.findOpen.value = false;
    controller.focusViewSoon();
  };
  const count = query.trim() === '' ? '' : matches.length === 0 ? '无匹配' : `${Math.min(index, matches.length - 1) + 1} / ${matches.length}`;
  return (
    <div class="find-bar" role="search" aria-label="文档内查找">
      <input
        ref={field}
        type="search"
        aria-label="在文档中查找"
        placeholder="查找标题和备注"
        value={query}
        onInput={(e) => {
          setQuery(e.currentTarget.value);
          setIndex(0);
        }}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            go(e.shiftKey ? -1 : 1);
          } else if (e.key === 'Escape') {
            e.preventDefault();
            close();
          }
        }}
      />
      <span class="find-bar-count" aria-live="polite">
        {count}
      </span>
      <button type="button" aria-label="上一个匹配" disabled={matches.length === 0} onClick={() => go(-1)}>
        ↑
      </button>
      <button type="button" aria-label="下一个匹配" disabled={matches.length === 0} onClick={() => go(1)}>
        ↓
      </button>
      <button type="button" aria-label="关闭查找" onClick={close}>
        ×
      </button>
    </div>
  );
}
