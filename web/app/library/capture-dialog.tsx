// The quick-capture dialog ("快速记录"): a line of text, an optional web address and the target
// document (the inbox by default, the last choice remembered). The input stays in the dialog when
// the capture fails.

import { useEffect, useRef, useState } from 'preact/hooks';
import type { LibraryEntry } from '../../persistence/index';
import { DialogFooter, useEscape } from './library-dialog';
import { INBOX_TITLE, type CaptureInput } from './quick-capture';

const INBOX_VALUE = '';

/** The capture dialog; `capture` answers a refusal to show, or null to close. */
export function CaptureDialog({
  documents,
  target,
  capture,
  onClose,
}: {
  documents: readonly LibraryEntry[];
  target: string | null;
  capture: (input: CaptureInput, target: string | null) => Promise<string | null>;
  onClose: () => void;
}) {
  const [text, setText] = useState('');
  const [url, setUrl] = useState('');
  const [chosen, setChosen] = useState(target ?? INBOX_VALUE);
  const [refusal, setRefusal] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  useEscape(onClose);
  const submit = async (event: Event) => {
    event.preventDefault();
    const outcome = await capture({ text, url }, chosen === INBOX_VALUE ? null : chosen);
    if (outcome === null) onClose();
    else setRefusal(outcome);
  };
  return (
    <div class="library-dialog-backdrop" onClick={(event) => event.target === event.currentTarget && onClose()}>
      <form class="library-dialog" role="dialog" aria-modal="true" aria-label="快速记录" onSubmit={(event) => void submit(event)}>
        <h2>快速记录</h2>
        <p class="library-dialog-text">先记下来，稍后整理</p>
        <label class="library-dialog-field">
          内容
          <input ref={field} type="text" value={text} onInput={(event) => setText((event.target as HTMLInputElement).value)} />
        </label>
        <label class="library-dialog-field">
          网址（可选）
          <input type="url" value={url} onInput={(event) => setUrl((event.target as HTMLInputElement).value)} />
        </label>
        <label class="library-dialog-field">
          记录到
          <select value={chosen} onChange={(event) => setChosen((event.target as HTMLSelectElement).value)}>
            <option value={INBOX_VALUE}>{INBOX_TITLE}</option>
            {documents.map((entry) => (
              <option key={entry.documentId} value={entry.documentId}>
                {entry.title.trim() === '' ? '未命名文档' : entry.title}
              </option>
            ))}
          </select>
        </label>
        <DialogFooter refusal={refusal} onClose={onClose}>
          <button type="submit" class="library-primary">
            记下来
          </button>
        </DialogFooter>
      </form>
    </div>
  );
}
