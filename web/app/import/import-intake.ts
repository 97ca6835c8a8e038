// The intake of files to import: files picked, dropped or handed over by the host join one queue
// and are imported one at a time, whenever no import runs and none waits for review. Starting an
// import aborts any older one still running. Confirming stores the document and opens it.

import { signal } from '@preact/signals';
import { IMPORT_LIMITS, type ImportResult } from '../../formats/index';
import { confirmImport } from './confirm-import';
import { runImport, type ImportInput } from './run-import';

/** What the intake shows: nothing, a running import, a result to review, or a failure. */
export type IntakeState =
  | { kind: 'idle' }
  | { kind: 'running'; fileName: string; phase: string }
  | { kind: 'review'; fileName: string; input: ImportInput; result: ImportResult; busy: boolean; message: string | null }
  | { kind: 'failed'; fileName: string; message: string };

/** A queued file: its bytes, the file itself, or the Base64 text the host handed over. */
type QueuedFile = { fileName: string; input: ImportInput } | { fileName: string; base64: string };

const TOO_LARGE = '文件超过 50 MiB 导入上限，尚未读取';
const UNREADABLE = '无法读取外部传入的文件内容。';
const CONFIRM_FAILED = '未能完成导入，请重试。';

/** The decoded length of Base64 text: three quarters of its length without white space, less the padding. */
function decodedLength(text: string): number {
  const padding = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0;
  return Math.floor((text.length * 3) / 4) - padding;
}

/** The bytes of Base64 text from the host, or why they cannot be taken. */
export function hostFileBytes(bytesBase64: string): { ok: true; bytes: Uint8Array } | { ok: false; message: string } {
  const text = bytesBase64.replace(/\s+/g, '');
  if (decodedLength(text) > IMPORT_LIMITS.maxSourceBytes) return { ok: false, message: TOO_LARGE };
  try {
    return { ok: true, bytes: Uint8Array.from(atob(text), (c) => c.charCodeAt(0)) };
  } catch {
    return { ok: false, message: UNREADABLE };
  }
}

/** The import queue and dialog state of one window. */
export class ImportIntake {
  readonly state = signal<IntakeState>({ kind: 'idle' });
  /** A note left after an import (the report could not be kept); null when there is none. */
  readonly notice = signal<string | null>(null);
  private readonly queue: QueuedFile[] = [];
  private running: AbortController | null = null;

  constructor(
    /** Opens a stored document in this window, in the outline. */
    private readonly openDocument: (documentId: string) => void,
    /** The id of the document open in this window, if any. */
    private readonly openDocumentId: () => string | null,
  ) {}

  /** Adds files (picked or dropped) to the queue, in order. */
  add(files: readonly { fileName: string; input: ImportInput }[]): void {
    this.queue.push(...files);
    this.next();
  }

  /** Adds a file the host handed over as Base64. */
  addFromHost(fileName: string, base64: string): void {
    this.queue.push({ fileName, base64 });
    this.next();
  }

  /** Shows why a file could not be taken in at all. */
  refuse(fileName: string, message: string): void {
    this.state.value = { kind: 'failed', fileName, message };
  }

  /** Closes the dialog (cancelling a running import) and moves on to the next queued file. */
  close(): void {
    this.running?.abort();
    this.running = null;
    this.state.value = { kind: 'idle' };
    this.next();
  }

  /** Reads the reviewed file again, building Markdown by headings or by lists. */
  reparse(markdownMode: 'headings' | 'list'): void {
    const state = this.state.value;
    if (state.kind !== 'review') return;
    this.start(state.fileName, state.input, markdownMode, '正在重新解析…');
  }

  /** Confirms the reviewed import: stores it and opens it. */
  async confirm(): Promise<void> {
    const state = this.state.value;
    if (state.kind !== 'review' || !state.result.ok || state.busy) return;
    this.state.value = { ...state, busy: true, message: null };
    let outcome;
    try {
      outcome = await confirmImport(state.result, this.openDocumentId());
    } catch (error) {
      outcome = { ok: false as const, message: error instanceof Error && error.message !== '' ? error.message : CONFIRM_FAILED };
    }
    if (!outcome.ok) {
      this.state.value = { ...state, busy: false, message: outcome.message };
      return;
    }
    this.notice.value = outcome.notice;
    this.state.value = { kind: 'idle' };
    this.openDocument(outcome.documentId);
    this.next();
  }

  private next(): void {
    if (this.state.value.kind !== 'idle') return;
    const file = this.queue.shift();
    if (!file) return;
    if ('base64' in file) {
      const decoded = hostFileBytes(file.base64);
      if (!decoded.ok) {
        this.refuse(file.fileName, decoded.message);
        return;
      }
      this.start(file.fileName, decoded.bytes);
      return;
    }
    this.start(file.fileName, file.input);
  }

  private start(fileName: string, input: ImportInput, markdownMode?: 'headings' | 'list', firstPhase?: string): void {
    this.running?.abort();
    const controller = new AbortController();
    this.running = controller;
    this.state.value = { kind: 'running', fileName, phase: firstPhase ?? '正在准备导入…' };
    const onProgress = (phase: string) => {
      if (this.running === controller) this.state.value = { kind: 'running', fileName, phase };
    };
    void runImport(fileName, input, controller.signal, onProgress, markdownMode ? { markdownMode } : {}).then((outcome) => {
      if (this.running !== controller) return;
      this.running = null;
      this.state.value = outcome.ok
        ? { kind: 'review', fileName, input, result: outcome.result, busy: false, message: null }
        : { kind: 'failed', fileName, message: outcome.message };
    });
  }
}
