// The library's one dialog: a title, an explanation, optionally a name field or a list of choices,
// and a confirm button. Enter confirms, Esc cancels; a refusal is shown inside it so the user can
// correct the name, and the dialog stays open.

import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

/** What a library dialog asks. */
export interface DialogRequest {
  title: string;
  text?: string;
  /** A name field with this label and starting value. */
  field?: { label: string; value: string };
  /** Choices to pick one of (value and label). */
  choices?: ReadonlyArray<{ value: string; label: string }>;
  confirmLabel: string;
  danger?: boolean;
  /** A second way forward that keeps the dialog open, such as a backup before a delete; answers the line to show. */
  aside?: { label: string; run: () => Promise<string> };
  /** Carries the request out; answers a refusal to show, or null to close. */
  confirm: (value: string) => Promise<string | null>;
}

/** Esc closes a dialog wherever focus is (a clicked button may have been disabled meanwhile). */
export function useEscape(onClose: () => void): void {
  useEffect(() => {
    const onEscape = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      onClose();
    };
    window.addEventListener('keydown', onEscape);
    return () => window.removeEventListener('keydown', onEscape);
  }, [onClose]);
}

/** A dialog's refusal line, its cancel button and its confirm button. */
export function DialogFooter({ refusal, onClose, children }: { refusal: string | null; onClose: () => void; children: ComponentChildren }) {
  return (
    <>
      {refusal && (
        <p class="library-dialog-refusal" role="alert">
          {refusal}
        </p>
      )}
      <div class="library-dialog-buttons">
        <button type="button" onClick={onClose}>
          取消
        </button>
        {children}
      </div>
    </>
  );
}

/** The modal dialog of the library. */
export function LibraryDialog({ request, onClose }: { request: DialogRequest; onClose: () => void }) {
  const [value, setValue] = useState(request.field?.value ?? request.choices?.[0]?.value ?? '');
  const [refusal, setRefusal] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [asideLine, setAsideLine] = useState<string | null>(null);
  const first = useRef<HTMLInputElement & HTMLButtonElement>(null);
  useEffect(() => first.current?.focus(), []);
  useEscape(onClose);

  const confirm = async () => {
    if (busy) return;
    setBusy(true);
    const outcome = await request.confirm(value);
    setBusy(false);
    if (outcome === null) onClose();
    else {
      setRefusal(outcome);
      first.current?.focus();
    }
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && !(event.target instanceof HTMLButtonElement)) {
      event.preventDefault();
      void confirm();
    }
  };

  return (
    <div class="library-dialog-backdrop" onClick={(event) => event.target === event.currentTarget && onClose()}>
      <div class="library-dialog" role="dialog" aria-modal="true" aria-label={request.title} onKeyDown={onKeyDown}>
        <h2>{request.title}</h2>
        {request.text && <p class="library-dialog-text">{request.text}</p>}
        {request.field && (
          <label class="library-dialog-field">
            {request.field.label}
            <input ref={first} type="text" value={value} onInput={(event) => setValue((event.target as HTMLInputElement).value)} />
          </label>
        )}
        {request.choices && (
          <div class="library-dialog-choices" role="radiogroup" aria-label={request.title}>
            {request.choices.map((choice, i) => (
              <label key={choice.value}>
                <input
                  ref={i === 0 && !request.field ? first : undefined}
                  type="radio"
                  name="library-choice"
                  checked={value === choice.value}
                  onChange={() => setValue(choice.value)}
                />
                {choice.label}
              </label>
            ))}
          </div>
        )}
        {asideLine && (
          <p class="library-dialog-text" role="status">
            {asideLine}
          </p>
        )}
        <DialogFooter refusal={refusal} onClose={onClose}>
          {request.aside && (
            <button
              type="button"
              disabled={busy}
              onClick={() => {
                const aside = request.aside!;
                setBusy(true);
                setAsideLine(null);
                void aside.run().then((line) => {
                  setBusy(false);
                  setAsideLine(line);
                });
              }}
            >
              {request.aside.label}
            </button>
          )}
          <button
            ref={!request.field && !request.choices ? first : undefined}
            type="button"
            class={request.danger ? 'library-danger' : 'library-primary'}
            disabled={busy}
            onClick={() => void confirm()}
          >
            {request.confirmLabel}
          </button>
        </DialogFooter>
      </div>
    </div>
  );
}
