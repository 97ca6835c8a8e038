// Running one import in its own worker: the size check before reading, cancellation, the time
// limit, and every way the worker can fail, each with the text the user sees.

import { IMPORT_LIMITS, type ImportResult } from '../../formats/index';
import type { ImportMessage, ImportRequest } from './import-worker';

/** How long a worker may take before it is stopped. */
export const IMPORT_TIMEOUT_MS = 60_000;

/** The text shown before the worker reports its first phase. */
export const PREPARING = '正在准备导入…';

/** The worker's result, or why there is none. */
export type RunImportOutcome = { ok: true; result: ImportResult } | { ok: false; message: string };

/** A file's bytes or the file itself. */
export type ImportInput = Uint8Array | Blob;

function sizeOf(input: ImportInput): number {
  return input instanceof Blob ? input.size : input.byteLength;
}

function startWorker(): Worker {
  return new Worker(new URL('./import-worker.ts', import.meta.url), { type: 'module', name: 'nodera-import' });
}

/** Imports one file in a fresh worker; the signal aborts it, and it stops by itself after a minute. */
export function runImport(
  fileName: string,
  input: ImportInput,
  signal: AbortSignal,
  onProgress: (phase: string) => void,
  options: { markdownMode?: 'headings' | 'list' } = {},
): Promise<RunImportOutcome> {
  if (sizeOf(input) > IMPORT_LIMITS.maxSourceBytes) return Promise.resolve({ ok: false, message: '文件超过 50 MiB 导入上限，尚未读取或创建文档' });
  if (signal.aborted) return Promise.resolve({ ok: false, message: '导入已取消' });
  let worker: Worker;
  try {
    worker = startWorker();
  } catch {
    return Promise.resolve({ ok: false, message: '当前环境无法启动安全导入，请刷新或换用支持 Worker 的浏览器' });
  }
  onProgress(PREPARING);
  return new Promise<RunImportOutcome>((resolve) => {
    const finish = (outcome: RunImportOutcome) => {
      clearTimeout(timer);
      signal.removeEventListener('abort', onAbort);
      worker.terminate();
      resolve(outcome);
    };
    const onAbort = () => finish({ ok: false, message: '导入已取消，未创建文档' });
    const timer = setTimeout(() => finish({ ok: false, message: '导入处理超时，未创建文档，请缩小文件后重试' }), IMPORT_TIMEOUT_MS);
    signal.addEventListener('abort', onAbort);
    worker.onerror = (event) => {
      event.preventDefault();
      finish({ ok: false, message: '导入进程未能完成，未创建文档，请重试' });
    };
    worker.onmessageerror = () => finish({ ok: false, message: '导入进程未能完成，未创建文档，请重试' });
    worker.onmessage = (event: MessageEvent<ImportMessage>) => {
      const message = event.data;
      if (message.type === 'progress') onProgress(message.phase || '正在检查文件…');
      else if (message.type === 'result') finish({ ok: true, result: message.result });
      else finish({ ok: false, message: message.message || '文件解析失败，未创建文档' });
    };
    try {
      const request: ImportRequest = { fileName, input, ...(options.markdownMode ? { markdownMode: options.markdownMode } : {}) };
      worker.postMessage(request);
    } catch {
      finish({ ok: false, message: '文件无法交给导入进程，未创建文档' });
    }
  });
}
