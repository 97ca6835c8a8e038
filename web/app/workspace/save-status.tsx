// The save status at the right end of the workspace toolbar: the phase icon and the label, a live
// region that reads changes out (at once for an alarm), a badge for an alarm, and a popover with
// the local detail, the action line and the ways out (retry, the text recovery copy, the full copy). It redraws
// on its own signals only, so that a save never redraws the workspace.

import { useSignal } from '@preact/signals';
import { useEffect, useRef } from 'preact/hooks';
import { saveLabel, savePhase } from '../../persistence/index';
import type { SaveStatusModel } from './save-status-model';

const PHASE_ICON = { problem: '!', syncing: '↻', done: '✓' } as const;

/** What the status offers besides showing itself. */
export interface SaveStatusActions {
  /** Flushes the saves, which retries a failed one. */
  retry(): void;
  /** Exports the text recovery copy; answers the message to show. */
  exportText(): Promise<string>;
  /** Exports the full copy with the attachments; answers the message to show. */
  exportPackage(): Promise<string>;
}

/** The save status button with its popover; see the file comment. */
export function SaveStatus({ model, actions }: { model: SaveStatusModel; actions: SaveStatusActions }) {
  const open = useSignal(false);
  const message = useSignal<string | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const status = model.status.value;
  const label = saveLabel(status);
  const phase = savePhase(label);
  const alarm = label.tone === 'alarm';
  const show = (pending: Promise<string>) => {
    message.value = '正在导出…';
    void pending.then((text) => (message.value = text));
  };

  useEffect(() => {
    if (!open.value) return;
    const onPointer = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) open.value = false;
    };
    document.addEventListener('pointerdown', onPointer, true);
    return () => document.removeEventListener('pointerdown', onPointer, true);
  }, [open.value]);

  const close = () => {
    open.value = false;
    button.current?.focus();
  };

  return (
    <div
      class="save-status"
      ref={root}
      data-save-kind={status.kind}
      data-tone={label.tone}
      data-phase={phase.phase}
      data-flashing={model.flashing.value ? 'true' : undefined}
      onKeyDown={(event) => {
        if (event.key === 'Escape' && open.value) {
          event.stopPropagation();
          close();
        }
      }}
    >
      <button
        type="button"
        class="save-status-button"
        ref={button}
        aria-haspopup="dialog"
        aria-expanded={open.value ? 'true' : 'false'}
        title={label.action ?? label.text}
        onClick={() => {
          message.value = null;
          open.value = !open.value;
        }}
      >
        <span class="save-status-icon" aria-hidden="true" data-cloud={phase.cloud ? 'true' : undefined} title={phase.text}>
          {PHASE_ICON[phase.phase]}
        </span>
        <span class="save-status-text">{label.text}</span>
      </button>
      {alarm && (
        <span class="save-status-badge" aria-hidden="true">
          {label.text}
        </span>
      )}
      <span class="save-status-live" aria-live={alarm ? 'assertive' : 'polite'}>
        {label.text}
      </span>
      {open.value && (
        <div class="save-status-popover" role="dialog" aria-label="保存状态">
          <p>本机：{model.detail.value}</p>
          {label.action && <p class="save-status-action">{label.action}</p>}
          {alarm && (
            <button type="button" onClick={() => actions.retry()}>
              重试本机保存
            </button>
          )}
          {alarm && (
            <button type="button" onClick={() => show(actions.exportText())}>
              正文恢复 JSON（不含附件）
            </button>
          )}
          <button type="button" onClick={() => show(actions.exportPackage())}>
            导出脑图副本（含附件，不含演说）
          </button>
          {message.value && (
            <p class="save-status-message" role="status">
              {message.value}
            </p>
          )}
        </div>
      )}
    </div>
  );
}
