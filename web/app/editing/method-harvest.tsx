// Saving the shown sheet's structure as a personal thinking method: the user names it (the
// document's title is offered), and it is kept in this device's storage.

import { useEffect, useRef, useState } from 'preact/hooks';
import { defaultMethodTitle, harvestSkeleton, makePersonalMethod, savePersonalMethod, type EditorSession } from '../../editing/index';
import { localStorageOrUndefined } from './local-storage';
import { useEscape } from './use-escape';

/** The harvest prompt for the session's sheet; `onDone` hears the outcome once a method is kept. */
export function MethodHarvest({ session, onClose, onDone }: { session: EditorSession; onClose: () => void; onDone: (message: string) => void }) {
  const [name, setName] = useState(() => defaultMethodTitle(session.document, session.sheetId));
  useEscape(onClose);
  const [problem, setProblem] = useState<string | null>(null);
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);

  const keep = () => {
    const document = session.document;
    const harvested = harvestSkeleton(document, session.sheetId);
    if (!harvested.ok) return setProblem(harvested.reason);
    const made = makePersonalMethod({ title: name, skeleton: harvested.skeleton, sourceDocumentTitle: document.title });
    if (!made.ok) return setProblem(made.reason);
    const saved = savePersonalMethod(localStorageOrUndefined(), made.method);
    if (!saved.ok) return setProblem(saved.reason);
    onDone(`已收成思考方法「${made.method.title}」，可在「从思考方法开始」里找到。`);
    onClose();
  };

  return (
    <div class="editing-modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <form
        class="method-harvest"
        role="dialog"
        aria-modal="true"
        aria-label="收成思考方法"
        onSubmit={(e) => {
          e.preventDefault();
          keep();
        }}
      >
        <h2>收成思考方法</h2>
        <p>把这张图页的中心主题和前两级分支留作方法，下次用它开新文档。</p>
        <label>
          方法名称
          <input ref={input} value={name} maxLength={200} onInput={(e) => setName((e.target as HTMLInputElement).value)} />
        </label>
        {problem && (
          <p class="method-harvest-problem" role="alert">
            {problem}
          </p>
        )}
        <div class="method-harvest-actions">
          <button type="button" onClick={onClose}>
            取消
          </button>
          <button type="submit">收成</button>
        </div>
      </form>
    </div>
  );
}
